#pragma once
#include "core/tellux.h"

namespace tellux {

void show_graphics_missing(Tellux& t);   // text-mode message, waits for a key
int view_map(Tellux& t, int flag);       // 1 shown, -1 no graphics
int run_minute_plot_module(Tellux& t);   // mode 1
int run_hourly_plot_module(Tellux& t);   // mode 2

} // namespace tellux
