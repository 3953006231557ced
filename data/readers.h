// Reading days and ranges of the data volume.
#pragma once
#include <cstdint>

#include "core/tellux.h"
#include "data/day_record.h"

namespace tellux {

int open_range_files(Tellux& t);   // 0, or -1 when a data file does not exist
int open_kindex_file(Tellux& t);   // 0, or -1 when the file does not exist
// direction 1 or 0 next, -1 back, -2 back two; flag -6 initialises, else 0/1.
int32_t read_day(Tellux& t, int direction, int flag, DayRecord& buffer);
// mode 1 from a plot, else from a text page. Returns (start_day - 1) * 24.
int read_hourly_range(Tellux& t, int mode, int32_t* daily, int32_t* hourly);

} // namespace tellux
