// Reading days and ranges of the data volume.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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
// Every record read is checked against the day its place in the file stands
// for. One that holds another day code is damaged: it is noted in
// t.data.damaged (which is empty after a call otherwise), its values are all
// missing and its day code is set to its place's, so the walk goes on in
// step; the caller tells the user (show_damaged_records) and decides.
// A file that ends inside a record ends the program with 104, and the file
// and the day are named on standard error after the exit line.
int32_t read_day(Tellux& t, int direction, int flag, DayRecord& buffer);
// mode 1 from a plot, else from a text page. Returns (start_day - 1) * 24.
// hourly: 6100 slots, daily: 248 slots. When a file of the range is missing
// (the user was told) nothing is read and every slot stays 999999. A damaged
// record's day (noted in t.data.damaged, in day order) keeps every slot
// missing; a file that ends inside a record ends the program with 115, the
// file and day named on standard error.
constexpr int kHourlySlots = 6100, kDailySlots = 248;
constexpr int kEndMonthSlot = 2992, kStartAkSlot = 6000, kEndAkSlot = 6030, kMonthElementSlots = 744;
int read_hourly_range(Tellux& t, int mode, int32_t* daily, int32_t* hourly);

// The pop-up of a range whose file is not on the volume (used by the two
// open operations): framed, in the error colour, with the bell, naming the
// full path; returns after a key. ALT-E ends the program as on HOME.
void show_missing_file(Tellux& t, const char* path, bool kindex);

// "FEBRUARY 12, 1989 (day 43)": the day of a record's place in file 0 or 1 of
// the range; a place past the month's last day is "record 32 of a 31-day
// month".
std::string record_place_text(Tellux& t, int file, int32_t day);
// Days of the year as runs: "12 - 14, 20, 31". Cut to at most max_chars,
// ending in "..." when cut.
std::string day_runs_text(const std::vector<int>& days, size_t max_chars);

// How the damaged-record pop-up is answered.
enum class DamageAnswer {
    any_key,   // any key closes it
    go_on_or_stop,   // ENTER goes on, ESC or HOME stops; other keys are ignored
};
// The pop-up of the damaged records in t.data.damaged, in the style of the
// missing-file pop-up: framed, in the error colour, with the bell; it names
// each file (its DOS path) and day, what the record holds, then what the
// caller does about it (`consequence`: lines of at most 44 characters
// joined by "\r\n"). ALT-E ends the program with alt_e_code. Returns the key.
uint16_t show_damaged_records(Tellux& t, const char* consequence, DamageAnswer answer, int alt_e_code);

} // namespace tellux
