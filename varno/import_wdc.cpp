#include "varno/import_wdc.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>

#include <fmt/format.h>

#include "data/volume_files.h"

namespace varno {

namespace {

constexpr const char* kLetters = "DHZFXYEIG";
constexpr int kLetterCount = 9;

int letter_index(char c) {
    const char* at = std::strchr(kLetters, c);
    return c != '\0' && at ? int(at - kLetters) : -1;
}

// A right-adjusted integer in a fixed field, blanks before it.
bool field_number(const char* p, int width, long& out) {
    int i = 0;
    while (i < width && p[i] == ' ') ++i;
    bool negative = false;
    if (i < width && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
    if (i == width) return false;
    long v = 0;
    for (; i < width; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        v = v * 10 + (p[i] - '0');
    }
    out = negative ? -v : v;
    return true;
}

bool digits2(const char* p, int& v) {
    if (!std::isdigit(static_cast<unsigned char>(p[0])) || !std::isdigit(static_cast<unsigned char>(p[1]))) return false;
    v = (p[0] - '0') * 10 + (p[1] - '0');
    return true;
}

struct PendingDay {
    std::string obs;
    Date date;
    int32_t colatitude = 0, longitude = 0;
    long first_record = 0, first_byte = 0;
    char origin = ' ';
    std::unique_ptr<int32_t[]> values[kLetterCount];     // 1440 each, in tenths
    std::unique_ptr<uint32_t[]> lines[kLetterCount];
    int last_hour[kLetterCount];
    PendingDay() { std::fill(last_hour, last_hour + kLetterCount, -1); }
};

std::string key_of(const std::string& obs, const Date& d) { return obs + iso_date(d); }

} // namespace

bool looks_like_wdc(std::string_view text) {
    if (text.size() < size_t(kWdcRecordChars)) return false;
    // Co-latitude and longitude digits, a date, an element letter and an hour.
    for (int i = 0; i < 18; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[size_t(i)])) && text[size_t(i)] != ' ' && text[size_t(i)] != '-')
            return false;
    return letter_index(text[18]) >= 0 && std::isdigit(static_cast<unsigned char>(text[19])) &&
           std::isdigit(static_cast<unsigned char>(text[20]));
}

bool read_wdc(std::string_view text, std::vector<ImportedDay>& days, std::vector<std::string>& notes,
              ImportError& error) {
    (void)notes;
    const size_t days_before = days.size();
    bool line_ends = false;
    long record = 0;
    size_t at = 0;
    auto fail = [&](std::string what) {
        error.line = record;
        error.byte = line_ends ? -1 : long(at);
        error.what = std::move(what);
        days.resize(days_before);
        return false;
    };

    std::vector<std::unique_ptr<PendingDay>> pending;
    std::map<std::string, PendingDay*> by_key;
    std::map<std::string, Date> last_date;   // of each station, for the order

    while (at < text.size()) {
        // What may stand after the last record: line ends, a DOS end-of-file mark.
        if (text.find_first_not_of("\r\n\x1a", at) == std::string_view::npos) break;
        ++record;
        if (text.size() - at < size_t(kWdcRecordChars))
            return fail(fmt::format("the file ends in the middle of a record ({} of {} characters): truncated",
                                    text.size() - at, kWdcRecordChars));
        const char* r = text.data() + at;
        for (int i = 0; i < kWdcRecordChars; ++i) {
            const unsigned char c = static_cast<unsigned char>(r[i]);
            if (c < 32 || c >= 127)
                return fail(fmt::format("character \\x{:02X} in column {} of a record of 400 printable characters", c,
                                        i + 1));
        }
        size_t next = at + size_t(kWdcRecordChars);
        int ends = 0;
        while (next < text.size() && ends < 2 && (text[next] == '\r' || text[next] == '\n')) {
            ++next;
            ++ends;
        }
        if (record == 1) line_ends = ends > 0;
        long colatitude, longitude;
        if (!field_number(r, 6, colatitude) || !field_number(r + 6, 6, longitude))
            return fail("columns 1-12 are no co-latitude and longitude in thousandths of a degree");
        if (colatitude < 0 || colatitude > 180000 || longitude < -360000 || longitude > 360000)
            return fail(fmt::format("co-latitude {} or longitude {} (thousandths of a degree) is out of range", colatitude,
                                    longitude));
        int yy, month, dom, hour;
        if (!digits2(r + 12, yy) || !digits2(r + 14, month) || !digits2(r + 16, dom))
            return fail("columns 13-18 are no date YYMMDD");
        const char letter = r[18];
        const int li = letter_index(letter);
        if (li < 0 || letter == 'G') return fail(fmt::format("element '{}' in column 19 is none of D H Z F X Y E I", letter));
        if (!digits2(r + 19, hour) || hour > 23) return fail("columns 20-21 are no hour 00-23");
        std::string obs(r + 21, 3);
        for (char& c : obs) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (!std::all_of(obs.begin(), obs.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            return fail("columns 22-24 are no IAGA code");
        int year;
        const char century = r[25];
        if (century == ' ') year = (yy < 50 ? 2000 : 1900) + yy;
        else if (century >= '0' && century <= '9') year = (century == '0' ? 2000 : 1000 + (century - '0') * 100) + yy;
        else return fail(fmt::format("column 26 '{}' is no century digit", century));
        if (year < 1901 || year > 2099 || month < 1 || month > 12 || dom < 1 ||
            dom > tellux::days_in_month(year, month - 1))
            return fail(fmt::format("{:04}-{:02}-{:02} is no day of 1901-2099", year, month, dom));
        const Date date{year, month, dom};

        auto last = last_date.find(obs);
        if (last != last_date.end() && date < last->second)
            return fail(fmt::format("{} {} comes after {}: times out of order", obs, iso_date(date), iso_date(last->second)));
        last_date[obs] = date;
        const std::string key = key_of(obs, date);
        PendingDay*& day = by_key[key];
        if (!day) {
            pending.push_back(std::make_unique<PendingDay>());
            day = pending.back().get();
            day->obs = obs;
            day->date = date;
            day->colatitude = int32_t(colatitude);
            day->longitude = int32_t(longitude);
            day->first_record = record;
            day->first_byte = long(at);
            day->origin = r[24];
        } else if (day->colatitude != colatitude || day->longitude != longitude) {
            return fail(fmt::format("co-latitude {} and longitude {} differ from {} {} of record {} ({} {})", colatitude,
                                    longitude, day->colatitude, day->longitude, day->first_record, obs, iso_date(date)));
        }
        if (hour <= day->last_hour[li])
            return fail(fmt::format("{} {} {} hour {:02} {} an hour before it: times out of order", obs, iso_date(date),
                                    letter, hour, hour == day->last_hour[li] ? "repeats" : "comes after"));
        day->last_hour[li] = hour;
        if (!day->values[li]) {
            day->values[li].reset(new int32_t[1440]);
            std::fill(day->values[li].get(), day->values[li].get() + 1440, tellux::kMissing);
            day->lines[li].reset(new uint32_t[1440]());
        }
        const bool angle = letter == 'D' || letter == 'I';
        for (int v = 0; v < 60; ++v) {
            long value;
            if (!field_number(r + 34 + 6 * v, 6, value))
                return fail(fmt::format("columns {}-{} (minute {:02}) are no number", 35 + 6 * v, 40 + 6 * v, v));
            const int m = hour * 60 + v;
            day->values[li][size_t(m)] =
                (value == 99999 || value == 999999) ? tellux::kMissing : int32_t(angle ? value : value * 10);
            day->lines[li][size_t(m)] = uint32_t(record);
        }
        long mean;
        if (!field_number(r + 394, 6, mean)) return fail("columns 395-400 (the hourly mean) are no number");
        at = next;
    }
    if (record == 0) {
        error.line = 0;
        error.what = "holds no records";
        return false;
    }

    for (const auto& p : pending) {
        // The day's elements in the order of the volume's sets.
        std::string letters;
        auto present = [&](char c) { return bool(p->values[letter_index(c)]); };
        for (const char* pair : {"XY", "HD", "HE"})
            if (present(pair[0]) && present(pair[1])) {
                letters = pair;
                break;
            }
        for (char c : {'Z', 'I'})
            if (letters.size() == 2 && present(c)) {
                letters += c;
                break;
            }
        if (present('F')) letters += 'F';
        std::string used = letters;
        for (int i = 0; i < kLetterCount; ++i)
            if (p->values[i] && used.find(kLetters[i]) == std::string::npos) {
                record = p->first_record;
                at = size_t(p->first_byte);
                return fail(fmt::format("{} {}: element {} does not go with the others of the day ({})", p->obs,
                                        iso_date(p->date), kLetters[i], letters.empty() ? std::string("none") : letters));
            }
        ElementSet set;
        std::string why;
        if (!element_set(letters, set, &why)) {
            record = p->first_record;
            at = size_t(p->first_byte);
            return fail(fmt::format("{} {}: {}", p->obs, iso_date(p->date), why));
        }
        days.emplace_back();
        ImportedDay& d = days.back();
        d.obs = p->obs;
        d.date = p->date;
        d.reported = letters;
        d.conversion = set.conversion;
        StationHeader h;
        h.obs = p->obs;
        h.colatitude = p->colatitude;
        h.longitude = p->longitude;
        h.orientation = set.orientation;
        if (std::isalpha(static_cast<unsigned char>(p->origin))) h.origination = std::string(1, p->origin);
        set_header_words(h, p->date, d.record);
        int32_t reported[4];
        for (int m = 0; m < 1440; ++m) {
            uint32_t any_line = 0;
            for (size_t c = 0; c < letters.size(); ++c) {
                const int li = letter_index(letters[c]);
                reported[c] = p->values[li][size_t(m)];
                any_line = std::max(any_line, p->lines[li][size_t(m)]);
            }
            for (size_t c = letters.size(); c < 4; ++c) reported[c] = tellux::kMissing;
            int32_t out[4];
            convert_minute(set, reported, 0, out);
            for (int e = 0; e < 4; ++e) {
                d.record.w[tellux::word::minutes + e * 1440 + m] = out[e];
                // The element's own record, or the last of those it was made from.
                const int from = set.index[e];
                d.line[size_t(e * 1440 + m)] =
                    from >= 0 ? p->lines[letter_index(letters[size_t(from)])][size_t(m)] : any_line;
            }
        }
    }
    return true;
}

} // namespace varno
