#pragma once
#include "core/tellux.h"

namespace tellux {

int flow_diagram(Tellux& t, int location);  // last key word (ESC)
// The caller's way back from the flow diagram's 43 rows: 80 x 25 colour, or
// the 43/50-line mode when screen_rows is above 25.
void text_mode_back(Tellux& t);

} // namespace tellux
