#pragma once
#include "core/tellux.h"

namespace tellux {

void show_graphics_missing(Tellux& t);   // text-mode message, waits for a key
int view_map(Tellux& t, int flag);       // 1 shown, -1 no graphics; flag unused
// The plots' OBSERVATORY menu over the active graphics page: 1 a new
// observatory was chosen (its files are open), -1 left with ESC or HOME (the
// page is as it was). It opens on ui.graphic_obs_index. page is unused.
int graphic_observatory_menu(Tellux& t, int page);
// The built-in pictures on a graphics page (the start-up picture, the
// observatory map), each loading its own palette; the page is expected
// cleared, as a mode set leaves it.
void show_startup_picture(Tellux& t, int page);
void show_map_picture(Tellux& t, int page);

} // namespace tellux
