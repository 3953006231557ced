#pragma once
#include "core/tellux.h"

namespace tellux {

int year_menu(Tellux& t, char* home_year_text);
int observatory_menu(Tellux& t, char* home_obs_text);   // -1 ESC/HOME, else a non-negative mask
int mode_menu(Tellux& t, char* home_mode_text);         // mode 1-6
// Whether the HOME year text holds a year ("1989") rather than the empty or
// blank text from before one was chosen.
bool holds_year(const char* home_year_text);

} // namespace tellux
