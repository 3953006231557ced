// varno check: every record and K-index line against the volume's format.
#pragma once
#include <string>
#include <vector>

#include "varno/io.h"
#include "varno/month_file.h"
#include "varno/volume.h"

namespace varno {

struct Problem {
    std::string place;   // the file, "MAG1989/BOU/BOU89MAR.bin"
    int day = 0;         // day of the month (day files) or of the year (K-index files); 0 the whole file
    std::string what;
    std::string line() const;   // "MAG1989/BOU/BOU89MAR.bin day 13: ..."
};

// What is wrong with one month's day-record file.
void check_month_file(const MonthFile& f, std::vector<Problem>& out);
// What is wrong with an observatory-year's K-index file (its lines).
void check_kindex_lines(const std::string& place, int year, const std::vector<std::string>& lines,
                        std::vector<Problem>& out);

// Physically possible values, in the records' units (tenths of nT, of a
// minute of arc for D).
bool value_possible(char element, int32_t v);

// 0 clean, 1 problems found, 2 a file could not be read.
int run_check(Volume& volume, Io& io);

} // namespace varno
