#pragma once
#include "core/tellux.h"

namespace tellux {

int flow_diagram(Tellux& t, int location);  // last key word (ESC)

} // namespace tellux
