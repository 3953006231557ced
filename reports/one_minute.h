// The one-minute values text (output mode 4): its screen page, its printout
// and its disk file, and the fixed-column layout of that file.
#pragma once
#include <cstdint>
#include <string>

#include "core/tellux.h"
#include "data/day_record.h"

namespace tellux {

// Element names: in the screen's title row, and in printed and saved output.
extern const char* const kMinuteTitleNames[4];
extern const char* const kMinuteLabels[4];

// The elements a choice shows (0 = all four, 1-4 = that one); returns the count.
int minute_elements_shown(int element_choice, int elements[4]);

// Colour of values that are missing (999999) on the text pages.
int missing_value_colour(const Tellux& t);

// "%s %s day %ld": observatory name, long date and day of the year of a day.
std::string minute_day_heading(Tellux& t, int32_t day_code);

// Writes one hour (six lines of ten values) at the cursor; advances minute by
// 60 and values by 60 slots. No line end after a line that ends on last_row.
void show_minute_hour(Tellux& t, int& minute, int heading_colour, int missing_colour, int text_colour,
                      const int32_t* hourly_mean, const int32_t*& values, int last_row);

// Prints the whole range on the printer. 0 done, -1 stopped by ESC.
int print_minute_range(Tellux& t, int element_choice, int box_type, DayRecord& buffer);

// Saves the whole range to a file named through the output-file dialog.
// 0 done (or no file given), -1 stopped by the user or a full disk, 0x4700
// the user asked for the HOME screen in the dialog. *saved, when given, is
// set when the whole range is in the file.
int save_minute_range(Tellux& t, int element_choice, DayRecord& buffer, bool* saved = nullptr);

// The saved file's layout, before the text-mode line-end translation.
constexpr int kMinuteDayLineBytes = 80;
constexpr int kMinuteBlockBytes = 10496;
std::string minute_day_line(const DayRecord& day);
// Bytes a day takes on the disk with `elements` blocks, every "\n" written as "\r\n".
uint32_t minute_day_disk_bytes(int elements);

} // namespace tellux
