// A small data volume on drive L: for the text modules: hand-built day
// records of BOU in 1989 and a date range chosen as the date-range dialog
// would leave it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/day_record.h"
#include "tellux_test.h"

namespace rangetest {

constexpr int kYear = 1989;
constexpr const char* kMonthCodes[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
inline int month_days(int month0) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month0 == 1 && kYear % 4 == 0 ? 29 : days[month0];
}
inline int day_of_year(int month0, int day) {
    int doy = day;
    for (int m = 0; m < month0; ++m) doy += month_days(m);
    return doy;
}

inline int32_t text_word(const char* four) {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= uint32_t(uint8_t(four[i])) << (8 * i);
    return int32_t(w);
}

// Minute value of element e at minute m of day `doy`: distinct everywhere,
// negative for D.
inline int32_t minute_value(int doy, int e, int m) {
    const int32_t base[4] = {200000, -1000, 480000, 530000};
    return base[e] + (e == 1 ? -1 : 1) * (doy * 1500 + m);
}
inline int32_t hourly_value(int doy, int e, int h) { return minute_value(doy, e, h * 60 + 30); }

// The record of a day. Values to be shown as missing are set by the caller.
inline tellux::DayRecord make_day(int doy) {
    using namespace tellux;
    DayRecord d;
    d.w[word::station_id] = text_word(" BOU");
    d.w[word::day_code] = kYear * 1000 + doy;
    d.w[word::colatitude] = 49867;
    d.w[word::longitude] = 254763;
    d.w[word::elevation] = 1682;
    d.w[word::orientation] = text_word("HDZF");
    d.w[word::origination] = text_word("CGS\0");
    d.w[word::d_conversion] = 29000;
    for (int e = 0; e < 4; ++e) {
        for (int m = 0; m < 1440; ++m) d.w[word::minutes + e * 1440 + m] = minute_value(doy, e, m);
        for (int h = 0; h < 24; ++h) d.w[word::hourly + e * 24 + h] = hourly_value(doy, e, h);
    }
    return d;
}

// Writes the month file of BOU with every day of the month; `edit` may
// change a day before it is written.
template <class Edit>
void write_month(const std::filesystem::path& volume, int month0, Edit edit) {
    const auto dir = volume / "MAG1989" / "BOU";
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / ("BOU89" + std::string(kMonthCodes[month0]) + ".bin"), std::ios::binary);
    for (int day = 1; day <= month_days(month0); ++day) {
        tellux::DayRecord d = make_day(day_of_year(month0, day));
        edit(d);
        out.write(reinterpret_cast<const char*>(d.w), sizeof d.w);
    }
}
inline void write_month(const std::filesystem::path& volume, int month0) {
    write_month(volume, month0, [](tellux::DayRecord&) {});
}

// The range of days d1 of month m1 to d2 of month m2 (m2 = m1 or m1 + 1).
inline void set_range(tellux::Tellux& t, int m1, int d1, int m2, int d2) {
    tellux::Selection& s = t.sel;
    s.year = kYear;
    s.start_month = int16_t(m1);
    s.end_month = int16_t(m2);
    s.days_of_start = int16_t(month_days(m1));
    s.days_of_end = int16_t(month_days(m2));
    s.start_day = int16_t(d1);
    s.end_of_file = kYear * 1000 + day_of_year(m1, month_days(m1));
    s.start = s.end_of_file - s.days_of_start + d1;
    s.end = m2 == m1 ? s.end_of_file - s.days_of_start + d2 : s.end_of_file + d2;
    std::strcpy(s.start_month_name, kMonthCodes[m1]);
    std::strcpy(s.end_month_name, kMonthCodes[m2]);
    std::strcpy(s.obs_id, "BOU");
    std::strcpy(s.obs_name, "Boulder, CO       ");
    std::snprintf(t.home_range_text, sizeof t.home_range_text, " %s %02d  to  %s %02d", kMonthCodes[m1], d1,
                  kMonthCodes[m2], d2);
    std::strcpy(t.home_obs_text, " BOU Boulder, CO       ");
    t.wind.left = 20;
    t.wind.top = 2;
}

// The long date of a day of 1989, as the reports write it.
inline std::string long_date(int doy) {
    static const char* names[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                    "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    int m = 0, d = doy;
    while (d > month_days(m)) d -= month_days(m++);
    char text[40];
    std::snprintf(text, sizeof text, "%s %02d, %d", names[m], d, kYear);
    return text;
}

// Text as a file opened in text mode gets it: every "\n" as "\r\n".
inline std::string dos_text(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Printer bytes with the "Printed On" time of every footer replaced by "<time>".
inline std::string without_print_times(std::string bytes) {
    const std::string mark = "Printed On  ";
    for (size_t at = bytes.find(mark); at != std::string::npos; at = bytes.find(mark, at + 1))
        bytes.replace(at + mark.size(), 24, "<time>");
    return bytes;
}

} // namespace rangetest
