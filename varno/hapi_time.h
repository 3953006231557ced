// Times as HAPI 3.3 requests and streams name them: the restricted ISO 8601
// forms (year, year-month, year-month-day or year-day-of-year, then an
// optional time of hours, minutes, seconds and up to nine digits of a
// second's fraction, then an optional Z) on the proleptic Gregorian
// calendar, in UTC.
#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "varno/dates.h"

namespace varno::hapi {

// A moment: whole seconds since 1970-01-01T00:00:00Z and nanoseconds.
struct Instant {
    int64_t seconds = 0;
    int32_t nanos = 0;   // 0-999999999
    auto operator<=>(const Instant&) const = default;
};

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a Gregorian date, and back.
int64_t days_from_civil(int year, int month, int day);
Date civil_from_days(int64_t days);

// "1989-03-13T00:00:00Z", "1989-072Z", "1989Z", "1989-03-13T23:59:59.5"
// ...; nullopt when the text is none of the forms (or names no real time).
// 24:00 is the next day's midnight; a leap second 23:59:60 is taken as it.
std::optional<Instant> parse_time(std::string_view text);

// "1989-03-13T14:05:00Z": the one form the data streams use (whole seconds).
std::string format_time(int64_t seconds);
constexpr int kTimeLength = 20;
// The same into buf[0..19], no terminator.
void put_time(int64_t seconds, char* buf);

// Midnight of a volume day.
inline int64_t day_start(const Date& d) { return days_from_civil(d.year, d.month, d.day) * kSecondsPerDay; }

} // namespace varno::hapi
