#pragma once
#include "core/tellux.h"

namespace tellux {

// 1: call again (after P or V); 0: execute the mode now in mode.
int home_screen(Tellux& t, int& mode);

} // namespace tellux
