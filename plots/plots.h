#pragma once
#include "core/tellux.h"

namespace tellux {

void show_graphics_missing(Tellux& t);   // text-mode message, waits for a key
int view_map(Tellux& t, int flag);       // 1 shown, -1 no graphics
int run_minute_plot_module(Tellux& t);   // mode 1
int run_hourly_plot_module(Tellux& t);   // mode 2
// The built-in pictures on a graphics page (the start-up picture, the
// observatory map); each also loads the picture's own palette.
void show_startup_picture(Tellux& t, int page);
void show_map_picture(Tellux& t, int page);

} // namespace tellux
