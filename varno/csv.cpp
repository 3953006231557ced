#include "varno/csv.h"

#include <cstdio>

#include <fmt/format.h>

namespace varno {

using tellux::DayRecord;

namespace {

std::string lower(const std::string& s) {
    std::string out;
    for (char c : s) out += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

const char* suffix(Interval interval) {
    return interval == Interval::minute ? "min" : interval == Interval::hour ? "hor" : "day";
}

// Tenths as a decimal with one place: "-123.4".
void append_tenths(int32_t v, std::string& out) {
    const bool negative = v < 0;
    uint32_t a = negative ? 0u - uint32_t(v) : uint32_t(v);
    char digits[16];
    int n = 0;
    digits[n++] = char('0' + a % 10);
    digits[n++] = '.';
    a /= 10;
    do {
        digits[n++] = char('0' + a % 10);
        a /= 10;
    } while (a);
    if (negative) digits[n++] = '-';
    while (n) out += digits[--n];
}

} // namespace

std::string csv_file_name(const std::string& obs, const Date& from, const Date& to, Interval interval) {
    return fmt::format("{}{}-{}{}.csv", lower(obs), compact_date(from), compact_date(to), suffix(interval));
}

std::string kindex_csv_file_name(const std::string& obs, const Date& from, const Date& to) {
    return fmt::format("{}{}-{}k.csv", lower(obs), compact_date(from), compact_date(to));
}

std::string csv_header(const DayRecord& first) {
    const std::string o = tellux::word_code(first.w[tellux::word::orientation]);
    return o == "XYZF" ? "time,X,Y,Z,F\n" : "time,H,D,Z,F\n";
}

void append_csv_rows(const DayRecord& r, const Date& d, Interval interval, std::string& out) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT00:00:00Z", d.year, d.month, d.day);
    const int slots = slots_per_day(interval);
    for (int i = 0; i < slots; ++i) {
        int minute_of_day = i;
        if (interval == Interval::hour) minute_of_day = i * 60 + 30;
        if (interval == Interval::day) minute_of_day = 12 * 60;
        stamp[11] = char('0' + minute_of_day / 600);
        stamp[12] = char('0' + minute_of_day / 60 % 10);
        stamp[14] = char('0' + minute_of_day % 60 / 10);
        stamp[15] = char('0' + minute_of_day % 10);
        out.append(stamp, 20);
        for (int e = 0; e < 4; ++e) {
            out += ',';
            const int32_t v = value_at(r, interval, e, i);
            if (!missing_value(interval, v)) append_tenths(v, out);
        }
        out += '\n';
    }
}

std::string kindex_csv_header() { return "time,k00,k03,k06,k09,k12,k15,k18,k21,ak\n"; }

void append_kindex_csv_row(const DayRecord& r, const Date& d, std::string& out) {
    out += iso_date(d);
    for (int p = 0; p < 8; ++p) {
        out += ',';
        const int32_t k = r.kvalue(p);
        if (!tellux::kvalue_missing(k) && k >= 0) append_tenths(k, out);
    }
    out += ',';
    if (!tellux::ak_missing(r.ak()) && r.ak() >= 0) out += std::to_string(r.ak());
    out += '\n';
}

} // namespace varno
