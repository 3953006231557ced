#include "varno/dates.h"

#include <cctype>

#include <fmt/format.h>

#include "data/volume_files.h"

namespace varno {

namespace {

// Exactly `count` digits from text[at].
bool digits(const std::string& text, size_t at, size_t count, int& value) {
    if (text.size() < at + count) return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

int days_in_year(int year) { return year % 4 == 0 ? 366 : 365; }

int day_of_year(const Date& d) {
    int n = d.day;
    for (int m = 0; m < d.month - 1; ++m) n += tellux::days_in_month(d.year, m);
    return n;
}

Date date_of_day(int year, int doy) {
    Date d{year, 1, doy};
    while (d.month < 12 && d.day > tellux::days_in_month(year, d.month - 1)) d.day -= tellux::days_in_month(year, d.month++ - 1);
    return d;
}

int32_t day_code(const Date& d) { return d.year * 1000 + day_of_year(d); }

Date next_day(const Date& d) {
    Date n = d;
    if (++n.day > tellux::days_in_month(n.year, n.month - 1)) {
        n.day = 1;
        if (++n.month > 12) {
            n.month = 1;
            ++n.year;
        }
    }
    return n;
}

long days_between(const Date& a, const Date& b) {
    if (b < a) return 0;
    long n = 0;
    for (int y = a.year; y < b.year; ++y) n += days_in_year(y);
    return n + day_of_year(b) - day_of_year(a) + 1;
}

std::optional<Date> parse_date(const std::string& text) {
    Date d;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    if (!digits(text, 0, 4, d.year) || !digits(text, 5, 2, d.month) || !digits(text, 8, 2, d.day)) return std::nullopt;
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > tellux::days_in_month(d.year, d.month - 1)) return std::nullopt;
    return d;
}

std::optional<Date> parse_month(const std::string& text) {
    Date d;
    if (text.size() != 7 || text[4] != '-') return std::nullopt;
    if (!digits(text, 0, 4, d.year) || !digits(text, 5, 2, d.month)) return std::nullopt;
    if (d.month < 1 || d.month > 12) return std::nullopt;
    return d;
}

std::string iso_date(const Date& d) { return fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day); }
std::string compact_date(const Date& d) { return fmt::format("{:04}{:02}{:02}", d.year, d.month, d.day); }

} // namespace varno
