#pragma once
#include "core/tellux.h"

namespace tellux {

void show_graphics_missing(Tellux& t);   // text-mode message, waits for a key
int view_map(Tellux& t, int flag);       // 1 shown (a blank page for now), -1 no graphics
// Not built yet: both return -1 (towards HOME) at once.
int run_minute_plot_module(Tellux& t);   // mode 1
int run_hourly_plot_module(Tellux& t);   // mode 2
// The built-in pictures on a graphics page (the start-up picture, the
// observatory map), each with its own palette. Not built yet: both leave
// the page and the palette as they are.
void show_startup_picture(Tellux& t, int page);
void show_map_picture(Tellux& t, int page);

} // namespace tellux
