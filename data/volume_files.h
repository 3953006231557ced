// Names and paths of the data volume's files, and the lines of a K-index file.
#pragma once
#include <string>
#include <vector>

namespace tellux {

extern const char* const kMonthCodes[12];      // "JAN" ... "DEC", month 0-11
// Days of month 0-11; February has 29 in a year divisible by 4.
int days_in_month(int year, int month);
// A day record file holds one record per day of its month: its size.
long day_file_bytes(int year, int month);

// The two digits of the year in the volume's file names: the last two, so
// 1989 gives "89" and 2001 "01".
int year_in_file_name(int year);
// "BOU89JAN.bin" and "BOU89K.dka".
std::string day_file_name(const char* obs_id, int year, const char* month_code);
std::string kindex_file_name(const char* obs_id, int year);
// "L:\mag1989\BOU\" + file name, for the drive text "L:".
std::string volume_path(const char* drive, int year, const char* obs_id, const std::string& file_name);

// K-index file lines. Readers take the first 78 characters of a line; the day
// of the year is the number that begins at offset 14 (leading blanks
// allowed); 0 when there is none.
constexpr int kKindexLineChars = 78;
constexpr int kKindexDayOffset = 14;
int kindex_day_number(const char* line);
// The line of day d: the first at or after line d (the first line counting as
// 0) whose day number is d; -1 when there is none.
int find_kindex_line(const std::vector<std::string>& lines, int day_of_year);

} // namespace tellux
