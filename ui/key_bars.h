#pragma once
#include "core/tellux.h"

namespace tellux {

void draw_text_key_bars(Tellux& t, int mode);
void show_range_message(Tellux& t, int which);   // 0 start, 1 end of range

} // namespace tellux
