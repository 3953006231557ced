// Days as varno's command line names them (1989-03-13, 1989-03) and as the
// volume counts them: its calendar (a year divisible by 4 is a leap year)
// and its day codes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace varno {

struct Date {
    int year = 0;
    int month = 1;   // 1-12
    int day = 1;     // 1-31
    auto operator<=>(const Date&) const = default;
};

int days_in_year(int year);
int day_of_year(const Date& d);                 // 1-based
Date date_of_day(int year, int day_of_year);
int32_t day_code(const Date& d);                // year * 1000 + day of the year
Date next_day(const Date& d);
// Days from a to b, both counted; 0 when b is before a.
long days_between(const Date& a, const Date& b);

// "1989-03-13" (a real day of the volume's calendar); nullopt otherwise.
std::optional<Date> parse_date(const std::string& text);
// "1989-03": the first day of that month; nullopt otherwise.
std::optional<Date> parse_month(const std::string& text);

std::string iso_date(const Date& d);            // "1989-03-13"
std::string compact_date(const Date& d);        // "19890313"

} // namespace varno
