// One observatory's day-record file of a month, read record by record, and
// the days of it that can be used: a record holding the day its place stands
// for, with elements the volume knows. A month file holds at most as many
// records as its month has days: one of another size is damaged and not
// read at all (a huge file costs nothing).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "data/day_record.h"
#include "varno/dates.h"
#include "varno/volume.h"

namespace varno {

struct MonthFile {
    int year = 0, month = 1;            // month 1-12
    std::string obs;
    std::string name;                   // as stored, or as it would be named
    std::string place;                  // "MAG1989/BOU/BOU89MAR.bin"
    bool present = false;
    std::string read_error;             // set when present but unreadable
    std::string damage;                 // set when its size is none a month file has; nothing read
    long long bytes = 0;
    std::vector<tellux::DayRecord> records;   // the whole records the file holds, day 1 first

    // The record of a day of this month when it is there, holds that day
    // and names its elements HDZF or XYZF; else nullptr and *why says what is
    // wrong (for the report).
    const tellux::DayRecord* day(int day_of_month, std::string* why) const;
};

MonthFile read_month_file(Volume& volume, int year, const std::string& obs, int month);

// What is wrong with the size of a month's file, "" when nothing.
std::string month_file_size_damage(long long bytes, int year, int month);

// Reads month files as a range of days walks through them, keeping the one
// in use.
class MonthCache {
public:
    explicit MonthCache(Volume& volume) : volume_(volume) {}
    const MonthFile& get(const std::string& obs, int year, int month);

private:
    Volume& volume_;
    std::optional<MonthFile> file_;
};

} // namespace varno
