#pragma once
#include <cstdint>

#include "core/tellux.h"
#include "ui/toolkit.h"

namespace tellux {

// 0 accepted; 1 left the day box with ESC; -1 left the month list with ESC.
int select_date_range(Tellux& t, char* home_range_text);
// The same choice in a box drawn over a plot on the graphics screen: 0
// accepted (the caller draws its plot anew), -1 left with ESC or HOME.
int select_date_range_graphic(Tellux& t, char* home_range_text);
// select_date_range on home_range_text until it is accepted (0) or left from
// the month list (-1): ESC in the day box puts the screen `beneath` back and
// shows the month list again.
int choose_date_range(Tellux& t, const ScreenSave& beneath);
// mode -2: length of the month whose code stands in text[1..3] (" JAN");
// mode 0: day code of the last day of month value (1-12); mode 1: text :=
// "FEBRUARY 05, 1989" for the day code value (text holds 32 characters) and
// date_yy, date_mm, date_dd set, result 0; other modes: day of the year.
int32_t date_convert(Tellux& t, int mode, char* text, int32_t value, int year);
void rebase_range_year(Tellux& t, char* home_range_text);

} // namespace tellux
