#include "data/volume_files.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "data/day_record.h"

namespace tellux {

const char* const kMonthCodes[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

int days_in_month(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 0 || month > 11) return 0;
    return month == 1 && year % 4 == 0 ? 29 : days[month];
}

long day_file_bytes(int year, int month) { return long(days_in_month(year, month)) * kDayBytes; }

int year_in_file_name(int year) { return ((year % 100) + 100) % 100; }

std::string day_file_name(const char* obs_id, int year, const char* month_code) {
    char name[40];
    std::snprintf(name, sizeof name, "%.3s%02d%.3s.bin", obs_id, year_in_file_name(year), month_code);
    return name;
}

std::string kindex_file_name(const char* obs_id, int year) {
    char name[40];
    std::snprintf(name, sizeof name, "%.3s%02dK.dka", obs_id, year_in_file_name(year));
    return name;
}

std::string volume_path(const char* drive, int year, const char* obs_id, const std::string& file_name) {
    char path[120];
    std::snprintf(path, sizeof path, "%s\\mag%d\\%.3s\\%s", drive, year, obs_id, file_name.c_str());
    return path;
}

int kindex_day_number(const char* line) {
    if (std::strlen(line) <= size_t(kKindexDayOffset)) return 0;
    const char* p = line + kKindexDayOffset;
    while (*p == ' ') ++p;
    int n = 0;
    for (int digits = 0; digits < 6 && std::isdigit(static_cast<unsigned char>(*p)); ++digits, ++p)
        n = n * 10 + (*p - '0');
    return n;
}

int find_kindex_line(const std::vector<std::string>& lines, int day_of_year) {
    for (size_t i = day_of_year < 0 ? 0 : size_t(day_of_year); i < lines.size(); ++i)
        if (kindex_day_number(lines[i].c_str()) == day_of_year) return int(i);
    return -1;
}

} // namespace tellux
