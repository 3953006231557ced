#pragma once
#include "core/tellux.h"

namespace tellux {

int year_menu(Tellux& t, char* home_year_text);
int observatory_menu(Tellux& t, char* home_obs_text);   // -1 ESC/HOME, else a non-negative mask
int mode_menu(Tellux& t, char* home_mode_text);         // mode 1-6
// On the graphics screen of the plots: the elements of the orientation
// ("X": X, Y, Z, F; else H, D, Z, F); entry 0-4 (4 = all four) or -1.
int component_menu(Tellux& t, char orientation_letter);
// Whether the HOME year text holds a year ("1989") rather than the empty or
// blank text from before one was chosen.
bool holds_year(const char* home_year_text);

} // namespace tellux
