#include "varno/iaga2002.h"

#include <cstring>

#include <fmt/format.h>

#include "data/observatories.h"
#include "varno/printable.h"

namespace varno {

using tellux::DayRecord;
namespace word = tellux::word;

const char* const kIagaDataType = "Definitive";

namespace {

constexpr int kLineChars = 70;

// " Label                  value ...                               |"
std::string header_record(const std::string& label, const std::string& value) {
    return fmt::format(" {:<23}{:<45.45}|\n", label, value);
}
std::string comment_record(const std::string& text) { return fmt::format(" # {:<66.66}|\n", text); }

// Thousandths of a degree as degrees with three decimals.
std::string degrees(int32_t thousandths) {
    const int64_t v = thousandths;
    const int64_t a = v < 0 ? -v : v;
    return fmt::format("{}{}.{:03}", v < 0 ? "-" : "", a / 1000, a % 1000);
}

// The station's name from the observatory table: the location up to its
// first comma ("Boulder, Colorado  USA" gives "Boulder").
std::string station_name(const std::string& obs) {
    for (int i = 0; i < tellux::kObservatoryCount; ++i) {
        const tellux::Observatory& o = tellux::observatory(i);
        if (obs == o.station_id || (std::strlen(o.station_id) >= 3 && obs == std::string(o.station_id, 3))) {
            const std::string location = o.location;
            return location.substr(0, location.find(','));
        }
    }
    return obs;
}

std::string reported(const DayRecord& r) {
    const std::string o = tellux::word_code(r.w[word::orientation]);
    return o == "XYZF" ? o : "HDZF";
}

const char* interval_name(Interval interval) {
    switch (interval) {
    case Interval::minute: return "min";
    case Interval::hour: return "hor";
    case Interval::day: return "day";
    }
    return "";
}

} // namespace

bool missing_value(Interval interval, int32_t v) {
    return interval == Interval::hour ? tellux::hourly_missing_for_collection(v) : tellux::plot_missing(v);
}

int32_t value_at(const DayRecord& r, Interval interval, int e, int i) {
    switch (interval) {
    case Interval::minute: return r.minute(e, i);
    case Interval::hour: return r.hour(e, i);
    case Interval::day: return r.daily_mean(e);
    }
    return tellux::kMissing;
}

int slots_per_day(Interval interval) {
    return interval == Interval::minute ? 1440 : interval == Interval::hour ? 24 : 1;
}

std::string iaga_file_name(const std::string& obs, const Date& d, Interval interval) {
    std::string code;
    for (char c : obs) code += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const std::string date = interval == Interval::minute ? compact_date(d) : fmt::format("{:04}{:02}", d.year, d.month);
    return fmt::format("{}{}{}{}.{}", code, date, kIagaDataTypeLetter, interval_name(interval), interval_name(interval));
}

std::string iaga_header(const DayRecord& first, const std::string& obs, Interval interval) {
    const std::string letters = reported(first);
    static const char* const kIntervalType[] = {"1-minute", "Average 1-hour (00:00-59:59)",
                                                "Average 1-day (00:00-23:59)"};
    std::string h;
    h += header_record("Format", "IAGA-2002");
    h += header_record("Source of Data", printable_word(first.w[word::origination]));
    h += header_record("Station Name", station_name(obs));
    h += header_record("IAGA CODE", obs);
    h += header_record("Geodetic Latitude", degrees(90000 - first.w[word::colatitude]));
    h += header_record("Geodetic Longitude", degrees(first.w[word::longitude]));
    h += header_record("Elevation", std::to_string(first.w[word::elevation]));
    h += header_record("Reported", letters);
    h += header_record("Sensor Orientation", "HDZF");
    h += header_record("Digital Sampling", "");
    h += header_record("Data Interval Type", kIntervalType[int(interval)]);
    h += header_record("Data Type", kIagaDataType);
    if (first.w[word::d_conversion] != 0 && letters == "HDZF")
        h += comment_record(fmt::format("D-conversion factor  {}", first.w[word::d_conversion]));
    const std::string instrument = printable_word(first.w[word::instrument]);
    if (!instrument.empty()) h += comment_record("Instrumentation      " + instrument);
    h += comment_record("Values as issued on the VARNO data volume (1985-1989),");
    h += comment_record("which carries no quality flag. Written by varno.");
    if (letters == "HDZF") h += comment_record("D is in minutes of arc.");
    if (interval == Interval::hour) h += comment_record("Hourly means are stamped at the middle of their hour.");
    if (interval == Interval::day) h += comment_record("Daily means are stamped at noon of their day.");
    h += fmt::format("DATE       TIME         DOY     {:<10}{:<10}{:<10}{:<7}|\n", obs + letters[0], obs + letters[1],
                     obs + letters[2], obs + letters[3]);
    return h;
}

namespace {

// The ten columns of a value, written in place: right-aligned, two
// decimals (the second always 0, the records hold tenths).
void put_value(char* field, int32_t tenths, bool missing) {
    static constexpr char kMissingField[10] = {' ', ' ', '9', '9', '9', '9', '9', '.', '0', '0'};
    const bool negative = tenths < 0;
    uint32_t a = negative ? 0u - uint32_t(tenths) : uint32_t(tenths);
    // A value the ten columns cannot hold is no value of the field.
    if (missing || a >= (negative ? 10000000u : 100000000u)) {
        std::memcpy(field, kMissingField, 10);
        return;
    }
    // Two digits at a time: a whole day of values is millions of them.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char* p = field + 10;
    *--p = '0';
    *--p = char('0' + a % 10);
    *--p = '.';
    a /= 10;
    while (a >= 100) {
        const uint32_t pair = a % 100;
        a /= 100;
        p -= 2;
        p[0] = kPairs[2 * pair];
        p[1] = kPairs[2 * pair + 1];
    }
    if (a >= 10) {
        p -= 2;
        p[0] = kPairs[2 * a];
        p[1] = kPairs[2 * a + 1];
    } else {
        *--p = char('0' + a);
    }
    if (negative) *--p = '-';
    while (p > field) *--p = ' ';
}

} // namespace

void append_iaga_value(int32_t tenths, bool missing, std::string& out) {
    char field[10];
    put_value(field, tenths, missing);
    out.append(field, 10);
}

void append_iaga_records(const DayRecord& r, const Date& d, Interval interval, std::string& out) {
    // The date and day of the year are the same on every line of the day.
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d 00:00:00.000 %03d   ", d.year, d.month, d.day, day_of_year(d));
    const int slots = slots_per_day(interval);
    constexpr size_t kLine = kLineChars + 1;
    size_t at = out.size();
    out.resize(at + size_t(slots) * kLine);
    char* line = out.data() + at;
    for (int i = 0; i < slots; ++i, line += kLine) {
        int minute_of_day = i;
        if (interval == Interval::hour) minute_of_day = i * 60 + 30;
        if (interval == Interval::day) minute_of_day = 12 * 60;
        std::memcpy(line, stamp, 30);
        line[11] = char('0' + minute_of_day / 600);
        line[12] = char('0' + minute_of_day / 60 % 10);
        line[14] = char('0' + minute_of_day % 60 / 10);
        line[15] = char('0' + minute_of_day % 10);
        for (int e = 0; e < 4; ++e) {
            const int32_t v = value_at(r, interval, e, i);
            put_value(line + 30 + 10 * e, v, missing_value(interval, v));
        }
        line[kLineChars] = '\n';
    }
}

} // namespace varno
