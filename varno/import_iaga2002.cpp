#include "varno/import_iaga2002.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "data/volume_files.h"

namespace varno {

namespace {

constexpr int kRecordChars = 70;
// Values this large are the format's marks for missing (99999.00) and not
// recorded (88888.00); no field on Earth comes near them.
constexpr int64_t kMissingMarkTenths = 888880;

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return std::string(s.substr(b, e - b));
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string printable(std::string_view s) {
    std::string out;
    for (unsigned char c : s) out += c >= 32 && c < 127 ? std::string(1, char(c)) : fmt::format("\\x{:02X}", c);
    return out;
}

bool two_digits(const char* p, int& v) {
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return false;
    v = (p[0] - '0') * 10 + (p[1] - '0');
    return true;
}

// A decimal number of degrees as thousandths; false when it is none.
bool thousandths(const std::string& text, int32_t& out) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(v) || std::fabs(v) > 1000) return false;
    out = int32_t(std::lround(v * 1000));
    return true;
}

// The blank-separated items of a data record, at most `max`.
int items(std::string_view line, std::string_view* out, int max) {
    int n = 0;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        size_t j = i;
        while (j < line.size() && line[j] != ' ') ++j;
        if (n == max) return max + 1;
        out[n++] = line.substr(i, j - i);
        i = j;
    }
    return n;
}

struct Header {
    std::string format, source, name, code, reported, interval, data_type;
    bool have_latitude = false, have_longitude = false;
    int32_t latitude = 0, longitude = 0, elevation = 0;
    int32_t decbas = 0;
    bool have_decbas = false;
    int k9 = 0;
    std::string instrument;
};

} // namespace

bool looks_like_iaga2002(std::string_view text) {
    const size_t end = text.find('\n');
    const std::string_view first = text.substr(0, end);
    return first.size() > 25 && first[0] == ' ' && upper(trim(first.substr(1, 23))) == "FORMAT" &&
           upper(std::string(first)).find("IAGA-2002") != std::string::npos;
}

bool read_iaga2002(std::string_view text, std::vector<ImportedDay>& days, std::vector<std::string>& notes,
                   ImportError& error) {
    const size_t days_before = days.size();
    auto fail = [&](long line, std::string what) {
        error.line = line;
        error.what = std::move(what);
        days.resize(days_before);
        return false;
    };
    if (!looks_like_iaga2002(text)) return fail(1, "not an IAGA-2002 file (its first record is no \"Format IAGA-2002\")");

    Header h;
    ElementSet set;
    StationHeader station;
    std::string conversion;
    bool in_data = false;
    long data_header_line = 0, reported_line = 0;
    long previous_minute = -1;   // minutes since 1900 of the last data record
    long last_line = 0;
    char previous_date[10] = {};
    Date date;
    int date_doy = 0;
    ImportedDay* day = nullptr;

    size_t at = 0;
    long number = 0;
    while (at < text.size()) {
        const size_t newline = text.find('\n', at);
        const bool ended = newline != std::string_view::npos;
        std::string_view line = text.substr(at, ended ? newline - at : std::string_view::npos);
        at = ended ? newline + 1 : text.size();
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find_first_not_of(' ') == std::string_view::npos) {
            if (!ended) break;
            continue;
        }
        // A data record in the format's own columns: every item is checked
        // where it stands, so the look at each character can be spared.
        const bool columns = in_data && line.size() == size_t(kRecordChars) && line[10] == ' ' && line[23] == ' ' &&
                             line.substr(27, 3) == "   ";
        if (!columns)
            for (unsigned char c : line)
                if (c < 32 || c >= 127)
                    return fail(number, fmt::format("character \\x{:02X} in a record of printable text", c));

        if (!in_data) {
            if (line.substr(0, 4) == "DATE") {
                std::string_view names[8];
                const int n = items(line, names, 7);
                if (n < 7 || names[1] != "TIME" || names[2] != "DOY")
                    return fail(number, "the data header is not DATE TIME DOY and four element columns");
                if (h.code.empty()) return fail(number, "the header gives no IAGA CODE");
                std::string letters;
                for (int c = 3; c < 7; ++c) {
                    std::string name = upper(std::string(names[c]));
                    if (!name.empty() && name.back() == '|') name.pop_back();
                    if (name.size() != h.code.size() + 1 || name.compare(0, h.code.size(), h.code) != 0)
                        return fail(number, fmt::format("the data header's column {} is named \"{}\", but the header's "
                                                        "IAGA CODE is {}",
                                                        c - 2, printable(name), h.code));
                    letters += name.back();
                }
                if (!h.reported.empty() && h.reported != letters)
                    return fail(number, fmt::format("the data header's columns are {}, but the header (line {}) "
                                                    "reports {}",
                                                    letters, reported_line, h.reported));
                std::string why;
                if (!element_set(letters, set, &why)) return fail(number, why);
                if (!h.interval.empty() && upper(h.interval).find("MINUTE") == std::string::npos)
                    return fail(number, "Data Interval Type \"" + h.interval + "\": not one-minute values");
                if (!h.have_latitude || !h.have_longitude)
                    return fail(number, "the header gives no Geodetic Latitude and Longitude");
                station.obs = h.code;
                station.colatitude = 90000 - h.latitude;
                station.longitude = h.longitude;
                station.elevation = h.elevation;
                station.orientation = set.orientation;
                station.origination = origination_code(h.source);
                station.instrument = h.instrument;
                conversion = set.conversion;
                const bool variation = !h.data_type.empty() && std::toupper(static_cast<unsigned char>(h.data_type[0])) == 'V';
                const bool d_relative = set.orientation == "HDZF";
                if (h.have_decbas && d_relative && variation) {
                    conversion += std::string(conversion.empty() ? "" : "; ") +
                                  fmt::format("variation data: D taken from the baseline declination DECBAS {} "
                                              "(tenths of minutes)",
                                              h.decbas);
                } else {
                    h.decbas = 0;
                }
                in_data = true;
                data_header_line = number;
                continue;
            }
            // Header and comment records: a blank, the text, "|" in column 70.
            std::string_view body = line;
            while (!body.empty() && body.back() == ' ') body.remove_suffix(1);
            if (body.empty() || body[0] != ' ' || body.back() != '|')
                return fail(number, "a header record must begin with a blank and end with \"|\" in column 70");
            body.remove_suffix(1);
            if (trim(body).rfind("#", 0) == 0) {
                const std::string comment = trim(trim(body).substr(1));
                const std::string key = upper(comment.substr(0, comment.find(' ')));
                const std::string value = trim(comment.substr(std::min(comment.size(), key.size())));
                if (key == "DECBAS") {
                    char* end = nullptr;
                    const long v = std::strtol(value.c_str(), &end, 10);
                    if (end == value.c_str() || v < -216000 || v > 216000)
                        return fail(number, "DECBAS \"" + value + "\" is no declination in tenths of minutes");
                    h.decbas = int32_t(v);
                    h.have_decbas = true;
                } else if (key == "K9-LIMIT") {
                    const int v = std::atoi(value.c_str());
                    if (v > 0 && v < 100000) h.k9 = v;
                } else if (key == "INSTRUMENTATION" && !value.empty()) {
                    h.instrument = upper(value.substr(0, 4));
                }
                continue;
            }
            const std::string label = upper(trim(body.substr(1, std::min<size_t>(23, body.size() - 1))));
            const std::string value = body.size() > 24 ? trim(body.substr(24)) : std::string();
            if (label == "FORMAT") {
                h.format = value;
            } else if (label == "SOURCE OF DATA") {
                h.source = value;
            } else if (label == "STATION NAME") {
                h.name = value;
            } else if (label == "IAGA CODE") {
                const std::string code = upper(value);
                if (code.size() != 3 || !std::isalnum(static_cast<unsigned char>(code[0])) ||
                    !std::isalnum(static_cast<unsigned char>(code[1])) || !std::isalnum(static_cast<unsigned char>(code[2])))
                    return fail(number, "IAGA CODE \"" + value + "\" is no three-letter code");
                h.code = code;
            } else if (label == "GEODETIC LATITUDE") {
                if (!thousandths(value, h.latitude) || h.latitude < -90000 || h.latitude > 90000)
                    return fail(number, "Geodetic Latitude \"" + value + "\" is no latitude");
                h.have_latitude = true;
            } else if (label == "GEODETIC LONGITUDE") {
                if (!thousandths(value, h.longitude) || h.longitude < -360000 || h.longitude > 360000)
                    return fail(number, "Geodetic Longitude \"" + value + "\" is no longitude");
                h.have_longitude = true;
            } else if (label == "ELEVATION") {
                // A unit after the number ("245 m") is no fault.
                char* end = nullptr;
                const double v = std::strtod(value.c_str(), &end);
                if (!value.empty() && (end == value.c_str() || !std::isfinite(v) || std::fabs(v) > 10000 ||
                                       (*end != '\0' && *end != ' ')))
                    return fail(number, "Elevation \"" + value + "\" is no height in metres");
                h.elevation = value.empty() ? 0 : int32_t(std::lround(v));
            } else if (label == "REPORTED") {
                h.reported = upper(value);
                reported_line = number;
            } else if (label == "DATA INTERVAL TYPE") {
                h.interval = value;
            } else if (label == "DATA TYPE") {
                h.data_type = value;
            }
            continue;
        }

        // A data record: date, time, day of the year and four values.
        last_line = number;
        if (line.size() < kRecordChars && !ended)
            return fail(number, fmt::format("the file ends in the middle of a data record ({} of {} characters): "
                                            "truncated",
                                            line.size(), kRecordChars));
        std::string_view item[8];
        if (columns) {
            item[0] = line.substr(0, 10);
            item[1] = line.substr(11, 12);
            item[2] = line.substr(24, 3);
            for (int c = 0; c < 4; ++c) {
                std::string_view field = line.substr(size_t(30 + 10 * c), 10);
                while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
                item[3 + c] = field;
            }
        } else {
            const int n = items(line, item, 7);
            if (n != 7 || item[0].size() != 10 || item[1].size() < 8)
                return fail(number, "not a data record (date, time, day of the year and four values)");
        }
        const char* d = item[0].data();
        if (std::memcmp(d, previous_date, 10) != 0) {
            int century, year, month, dom;
            if (d[4] != '-' || d[7] != '-' || !two_digits(d, century) || !two_digits(d + 2, year) ||
                !two_digits(d + 5, month) || !two_digits(d + 8, dom))
                return fail(number, "date \"" + printable(item[0]) + "\" is not YYYY-MM-DD");
            date = Date{century * 100 + year, month, dom};
            if (date.year < 1901 || date.year > 2099 || month < 1 || month > 12 || dom < 1 ||
                dom > tellux::days_in_month(date.year, month - 1))
                return fail(number, "date \"" + printable(item[0]) + "\" is no day of 1901-2099");
            std::memcpy(previous_date, d, 10);
            date_doy = day_of_year(date);
            day = nullptr;
        }
        const char* t = item[1].data();
        int hour, minute, second;
        if (t[2] != ':' || t[5] != ':' || !two_digits(t, hour) || !two_digits(t + 3, minute) ||
            !two_digits(t + 6, second) || hour > 23 || minute > 59)
            return fail(number, "time \"" + printable(item[1]) + "\" is not hh:mm:ss.sss");
        if (second != 0 || item[1].find_first_not_of("0", 9) != std::string_view::npos)
            return fail(number, "time " + printable(item[1]) + " is not a whole minute: not one-minute values");
        int doy = 0;
        for (char c : item[2]) {
            if (c < '0' || c > '9' || doy > 400) return fail(number, "day of the year \"" + printable(item[2]) + "\" is no number");
            doy = doy * 10 + (c - '0');
        }
        if (item[2].empty() || doy != date_doy)
            return fail(number, fmt::format("day of the year {} is not that of {} ({})", doy, iso_date(date), date_doy));
        const long serial = (long(date.year - 1900) * 366 + doy) * 1440 + hour * 60 + minute;
        if (serial <= previous_minute)
            return fail(number, fmt::format("{} {:02}:{:02} {} the record before it: times out of order",
                                            iso_date(date), hour, minute, serial == previous_minute ? "repeats" : "comes after"));
        previous_minute = serial;
        int32_t reported[4];
        for (int c = 0; c < 4; ++c) {
            int64_t tenths = 0;
            if (!parse_tenths(item[3 + c], tenths))
                return fail(number, fmt::format("{} value \"{}\" is no number", set.letters[size_t(c)],
                                                printable(item[3 + c])));
            reported[c] = (tenths >= kMissingMarkTenths || tenths <= -kMissingMarkTenths) ? tellux::kMissing
                                                                                            : int32_t(tenths);
        }
        if (!day) {
            days.emplace_back();
            day = &days.back();
            day->obs = h.code;
            day->date = date;
            day->reported = set.letters;
            day->conversion = conversion;
            day->k9_nt = h.k9;
            day->station_name = h.name;
            day->source_of_data = h.source;
            set_header_words(station, date, day->record);
            for (int e = 0; e < 4; ++e)
                std::fill(day->record.w + tellux::word::minutes + e * 1440,
                          day->record.w + tellux::word::minutes + (e + 1) * 1440, tellux::kMissing);
        }
        const int m = hour * 60 + minute;
        int32_t out[4];
        convert_minute(set, reported, h.decbas, out);
        for (int e = 0; e < 4; ++e) {
            day->record.w[tellux::word::minutes + e * 1440 + m] = out[e];
            day->line[size_t(e * 1440 + m)] = uint32_t(number);
        }
    }
    if (!in_data) return fail(number, "the file ends before its data header (DATE TIME DOY ...)");
    if (days.size() == days_before) return fail(number, fmt::format("no data records after the data header (line {})", data_header_line));
    if (previous_minute % 1440 != 1439) {
        const int m = int(previous_minute % 1440);
        notes.push_back(fmt::format("line {}: the data end at {} {:02}:{:02}, before the day's last minute; the rest of "
                                    "the day is missing",
                                    last_line, iso_date(date), m / 60, m % 60));
    }
    return true;
}

} // namespace varno
