// The two pictures built into TELLUX, drawn on a page of the EGA surface.
#pragma once
#include <string>

#include "make_pictures/raster.h"

namespace pictures {

class Dcw;

// The start-up picture (its palette: the standard one with entry 4 dark red).
void draw_startup(Canvas& c);
constexpr int kStartupDarkRed = 0x20;   // palette entry 4: (85, 0, 0)
// The observatory map (standard palette) from the boundary data and the
// lakes of the coastline file at gshhs; false with *error when either lacks
// what the map needs.
bool draw_map(Canvas& c, const Dcw& dcw, const std::string& gshhs, std::string* error);
// The program's emblem: the Earth with the lines of its dipole field inside a
// ring, centred at (cx, cy), radius r pixels across.
void draw_emblem(Canvas& c, double cx, double cy, double r, int colour, int accent);

} // namespace pictures
