#pragma once
#include "core/tellux.h"

namespace tellux {

int load_preferences(Tellux& t);      // 1 file read, -1 defaults set
int preferences_dialog(Tellux& t);    // 1 left with ENTER, 0 with ESC
void title_screen(Tellux& t, int full);

} // namespace tellux
