// Reading days and ranges of the data volume.
#pragma once
#include <cstdint>

#include "core/tellux.h"
#include "data/day_record.h"

namespace tellux {

// Both open the range's input and return 0, or -1 when a file of it does not
// exist on the volume. On -1 they have already told the user (a pop-up naming
// the missing file, answered with a key) and opened nothing that could be
// read: the caller (run_text_mode / run_plot_mode) goes back to the HOME
// screen without running its module. A module that reads anyway ends with
// the exit line of the first positioning that fails (108 from read_day).
int open_range_files(Tellux& t);   // 0, or -1 when a data file does not exist
int open_kindex_file(Tellux& t);   // 0, or -1 when the file does not exist
// direction 1 or 0 next, -1 back, -2 back two; flag -6 initialises, else 0/1.
// Back one returns the day code held before the call; the others the day
// code now in the buffer.
int32_t read_day(Tellux& t, int direction, int flag, DayRecord& buffer);
// mode 1 from a plot, else from a text page. Returns (start_day - 1) * 24.
// hourly: 6100 slots, daily: 248 slots. When a file of the range is missing
// (the user was told) nothing is read and every slot stays 999999.
constexpr int kHourlySlots = 6100, kDailySlots = 248;
constexpr int kEndMonthSlot = 2992, kStartAkSlot = 6000, kEndAkSlot = 6030, kMonthElementSlots = 744;
int read_hourly_range(Tellux& t, int mode, int32_t* daily, int32_t* hourly);

// The pop-up of a range whose file is not on the volume (used by the two
// open operations): framed, in the error colour, with the bell, naming the
// full path; returns after a key. ALT-E ends the program as on HOME.
void show_missing_file(Tellux& t, const char* path, bool kindex);

} // namespace tellux
