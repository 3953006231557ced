#include "varno/hapi_time.h"

#include <cstdio>

namespace varno::hapi {

namespace {

bool leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int64_t y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// Reads exactly n digits at *p.
bool digits(std::string_view s, size_t& at, size_t n, int& value) {
    if (s.size() < at + n) return false;
    value = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = s[at + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    at += n;
    return true;
}

bool digit_at(std::string_view s, size_t at) { return at < s.size() && s[at] >= '0' && s[at] <= '9'; }

} // namespace

// Howard Hinnant's algorithms for the proleptic Gregorian calendar.
int64_t days_from_civil(int year, int month, int day) {
    const int64_t y = int64_t(year) - (month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Date civil_from_days(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return Date{int(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

std::optional<Instant> parse_time(std::string_view s) {
    size_t at = 0;
    int year = 0, month = 1, day = 1;
    if (!digits(s, at, 4, year)) return std::nullopt;
    if (at < s.size() && s[at] == '-') {
        ++at;
        // Three digits: the day of the year; two: the month.
        if (digit_at(s, at) && digit_at(s, at + 1) && digit_at(s, at + 2)) {
            int doy = 0;
            digits(s, at, 3, doy);
            if (doy < 1 || doy > (leap(year) ? 366 : 365)) return std::nullopt;
            for (day = doy; day > days_in_month(year, month); ++month) day -= days_in_month(year, month);
        } else {
            if (!digits(s, at, 2, month) || month < 1 || month > 12) return std::nullopt;
            if (at < s.size() && s[at] == '-') {
                ++at;
                if (!digits(s, at, 2, day) || day < 1 || day > days_in_month(year, month)) return std::nullopt;
            }
        }
    }
    int hour = 0, minute = 0, second = 0, nanos = 0;
    bool fraction_nonzero = false;
    if (at < s.size() && s[at] == 'T') {
        ++at;
        if (!digits(s, at, 2, hour) || hour > 24) return std::nullopt;
        if (at < s.size() && s[at] == ':') {
            ++at;
            if (!digits(s, at, 2, minute) || minute > 59) return std::nullopt;
            if (at < s.size() && s[at] == ':') {
                ++at;
                if (!digits(s, at, 2, second) || second > 60) return std::nullopt;
                if (at < s.size() && s[at] == '.') {
                    ++at;
                    int scale = 100000000;
                    size_t n = 0;
                    for (; digit_at(s, at); ++at, ++n) {
                        if (n == 9) return std::nullopt;
                        nanos += (s[at] - '0') * scale;
                        scale /= 10;
                    }
                    fraction_nonzero = nanos != 0;
                }
            }
        }
    }
    if (at < s.size() && s[at] == 'Z') ++at;
    if (at != s.size()) return std::nullopt;
    if (hour == 24 && (minute != 0 || second != 0 || fraction_nonzero)) return std::nullopt;
    const int64_t midnight = days_from_civil(year, month, day) * kSecondsPerDay;
    if (second == 60) {
        // A leap second: the volume's minutes know none; taken as the
        // midnight it ends in.
        if (hour != 23 || minute != 59) return std::nullopt;
        return Instant{midnight + kSecondsPerDay, 0};
    }
    return Instant{midnight + hour * 3600 + minute * 60 + second, nanos};
}

void put_time(int64_t seconds, char* buf) {
    int64_t days = seconds / kSecondsPerDay;
    int64_t rest = seconds % kSecondsPerDay;
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    const Date d = civil_from_days(days);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", d.year, d.month, d.day, int(rest / 3600),
                  int(rest / 60 % 60), int(rest % 60));
    for (int i = 0; i < kTimeLength; ++i) buf[i] = text[i];
}

std::string format_time(int64_t seconds) {
    std::string out(kTimeLength, ' ');
    put_time(seconds, out.data());
    return out;
}

} // namespace varno::hapi
