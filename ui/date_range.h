#pragma once
#include <cstdint>

#include "core/tellux.h"

namespace tellux {

// 0 accepted; 1 left the day box with ESC; -1 left the month list with ESC.
int select_date_range(Tellux& t, char* home_range_text);
int32_t date_convert(Tellux& t, int mode, char* text, int32_t value, int year);
void rebase_range_year(Tellux& t, char* home_range_text);

} // namespace tellux
