#include "varno/check.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "data/observatories.h"
#include "data/volume_files.h"
#include "varno/info.h"
#include "varno/printable.h"

namespace varno {

namespace {

using tellux::DayRecord;
namespace word = tellux::word;

constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

std::string value_text(char element, int32_t v) {
    return fmt::format("{:.1f} {}", v / 10.0, element == 'D' ? "minutes of arc" : "nT");
}

std::string range_text(char element) {
    switch (element) {
    case 'D': return "-10800 to 10800 minutes of arc";
    case 'H': return "0 to 70000 nT";
    case 'F': return "20000 to 70000 nT";
    default: return "-70000 to 70000 nT";
    }
}

// Element letters of a record by its orientation word; HDZF when the word
// is neither.
std::string letters_of(const DayRecord& r) {
    const std::string o = tellux::word_code(r.w[word::orientation]);
    return o == "XYZF" ? o : "HDZF";
}

std::string hhmm(int minute) { return fmt::format("{:02}:{:02}", minute / 60, minute % 60); }

void check_values(const MonthFile& f, int day, const DayRecord& r, std::vector<Problem>& out) {
    const std::string letters = letters_of(r);
    for (int e = 0; e < 4; ++e) {
        const char el = letters[size_t(e)];
        // Values no field on Earth has.
        int bad = 0, first = -1;
        for (int m = 0; m < 1440; ++m) {
            const int32_t v = r.minute(e, m);
            if (!tellux::plot_missing(v) && !value_possible(el, v) && bad++ == 0) first = m;
        }
        if (bad)
            out.push_back({f.place, day, fmt::format("{} at {}: {} is outside the possible ({}){}", el, hhmm(first),
                                                     value_text(el, r.minute(e, first)), range_text(el),
                                                     bad > 1 ? fmt::format(", and {} more minutes", bad - 1) : "")});
        // Hourly means against their minutes: rounding moves a mean by half
        // a unit at most; one unit is allowed.
        int disagree = 0, first_hour = -1;
        double first_mean = 0;
        for (int h = 0; h < 24; ++h) {
            const int32_t mean = r.hour(e, h);
            if (tellux::plot_missing(mean)) continue;
            if (!value_possible(el, mean)) {
                out.push_back({f.place, day, fmt::format("{} hourly mean of hour {:02}: {} is outside the possible ({})", el,
                                                         h, value_text(el, mean), range_text(el))});
                continue;
            }
            double sum = 0;
            int n = 0;
            for (int m = h * 60; m < h * 60 + 60; ++m)
                if (!tellux::plot_missing(r.minute(e, m))) {
                    sum += r.minute(e, m);
                    ++n;
                }
            const double of_minutes = n ? sum / n : NAN;
            if (n == 0 || std::fabs(of_minutes - mean) > 1.0) {
                if (disagree++ == 0) {
                    first_hour = h;
                    first_mean = of_minutes;
                }
            }
        }
        if (disagree) {
            const int32_t mean = r.hour(e, first_hour);
            const std::string minutes = std::isnan(first_mean) ? "it has no minute values"
                                                               : "its minutes give " + value_text(el, int32_t(std::lround(first_mean)));
            out.push_back({f.place, day, fmt::format("{} hourly mean of hour {:02} is {}, {}{}", el, first_hour,
                                                     value_text(el, mean), minutes,
                                                     disagree > 1 ? fmt::format(" (and {} more hours)", disagree - 1) : "")});
        }
        // The daily mean: of the minutes, or of the hourly means.
        const int32_t daily = r.daily_mean(e);
        if (!tellux::plot_missing(daily)) {
            double sum = 0, hsum = 0;
            int n = 0, hn = 0;
            for (int m = 0; m < 1440; ++m)
                if (!tellux::plot_missing(r.minute(e, m))) {
                    sum += r.minute(e, m);
                    ++n;
                }
            for (int h = 0; h < 24; ++h)
                if (!tellux::plot_missing(r.hour(e, h))) {
                    hsum += r.hour(e, h);
                    ++hn;
                }
            const bool by_minutes = n && std::fabs(sum / n - daily) <= 1.0;
            const bool by_hours = hn && std::fabs(hsum / hn - daily) <= 1.0;
            if (!by_minutes && !by_hours)
                out.push_back({f.place, day,
                               n ? fmt::format("{} daily mean is {}, its minutes give {}", el, value_text(el, daily),
                                               value_text(el, int32_t(std::lround(sum / n))))
                                 : fmt::format("{} daily mean is {} with no minute values", el, value_text(el, daily))});
        }
    }
    for (int p = 0; p < 8; ++p) {
        const int32_t k = r.kvalue(p);
        if (k < 0 || (k > 90 && k < 100))
            out.push_back({f.place, day, fmt::format("K-value of {:02}-{:02} is {} (tenths): no K-index", p * 3, p * 3 + 3, k)});
    }
    const int32_t ak = r.ak();
    if (ak < 0 || (ak > 400 && ak < 500)) out.push_back({f.place, day, fmt::format("Ak {} is no possible amplitude", ak)});
}

bool is_k_item(const std::string& s) {
    if (s == "99.9") return true;
    return s.size() == 3 && std::isdigit(static_cast<unsigned char>(s[0])) && s[1] == '.' &&
           std::isdigit(static_cast<unsigned char>(s[2])) && s[0] <= '9' && !(s[0] == '9' && s[2] != '0');
}

bool is_number(const std::string& s) {
    if (s.empty() || s.size() > 4) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::vector<std::string> items_of(const std::string& line) {
    std::vector<std::string> items;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ') ++j;
        if (j > i) items.push_back(line.substr(i, j - i));
        i = j;
    }
    return items;
}

} // namespace

std::string Problem::line() const {
    if (day == 0) return place + ": " + what;
    return fmt::format("{} day {}: {}", place, day, what);
}

bool value_possible(char element, int32_t v) {
    switch (element) {
    case 'D': return v >= -108000 && v <= 108000;
    case 'H': return v >= 0 && v <= 700000;
    case 'F': return v >= 200000 && v <= 700000;
    default: return v >= -700000 && v <= 700000;
    }
}

void check_month_file(const MonthFile& f, std::vector<Problem>& out) {
    if (!f.present) {
        if (!f.read_error.empty()) out.push_back({f.place, 0, "cannot be read: " + f.read_error});
        return;
    }
    if (!f.damage.empty()) {
        out.push_back({f.place, 0, f.damage});
        return;
    }
    const int days = tellux::days_in_month(f.year, f.month - 1);
    if (int(f.records.size()) != days)
        out.push_back({f.place, 0, fmt::format("holds {} whole day records; {} {} has {} days", f.records.size(),
                                               kMonthNames[f.month - 1], f.year, days)});
    for (size_t i = 0; i < f.records.size(); ++i) {
        const DayRecord& r = f.records[i];
        const int day = int(i) + 1;
        const int32_t expected = day_code(Date{f.year, f.month, day});
        const int32_t found = r.day_code();
        if (found != expected) {
            if (found / 1000 != f.year)
                out.push_back({f.place, day, fmt::format("day code {} is of another year ({} expected)", found, expected)});
            else
                out.push_back({f.place, day, fmt::format("day code {} is out of sequence ({} expected)", found, expected)});
        }
        const std::string station = tellux::word_code(r.w[word::station_id]);
        if (station != f.obs)
            out.push_back({f.place, day, fmt::format("station word names \"{}\", not {}", printable(station), printable(f.obs))});
        if (known_orientation(r).empty()) out.push_back({f.place, day, orientation_problem(r)});
        check_values(f, day, r, out);
    }
}

void check_kindex_lines(const std::string& place, int year, const std::vector<std::string>& lines,
                        std::vector<Problem>& out) {
    const std::vector<int> line_of = kindex_line_of_days(lines, year);
    for (int d = 1; d <= days_in_year(year); ++d) {
        const int at = line_of[size_t(d)];
        if (at < 0) {
            out.push_back({place, d, "no K-index line for the day"});
            continue;
        }
        const std::string& line = lines[size_t(at)];
        const std::string where = fmt::format("line {}: ", at + 1);
        if (line.size() != size_t(tellux::kKindexLineChars))
            out.push_back({place, d, where + fmt::format("{} characters, not {}", line.size(), tellux::kKindexLineChars)});
        const auto items = items_of(line.substr(0, size_t(tellux::kKindexLineChars)));
        const Date date = date_of_day(year, d);
        const std::string date_text =
            fmt::format("{:02}-{}-{:02}", date.day, tellux::kMonthCodes[date.month - 1], tellux::year_in_file_name(year));
        if (items.size() != 12) {
            out.push_back({place, d, where + fmt::format("{} items, not 12 (date, day, eight K, Sk, Ak)", items.size())});
            continue;
        }
        if (items[0] != date_text)
            out.push_back({place, d, where + fmt::format("date \"{}\" is not {}", printable(items[0]), date_text)});
        for (int p = 0; p < 8; ++p)
            if (!is_k_item(items[size_t(2 + p)]))
                out.push_back({place, d, where + fmt::format("K-index {} \"{}\" is no K-index", p + 1, printable(items[size_t(2 + p)]))});
        const std::string& sk = items[10];
        if (!is_number(sk) || (std::atoi(sk.c_str()) > 72 && sk != "999"))
            out.push_back({place, d, where + fmt::format("Sk \"{}\" is no sum of K-indices", printable(sk))});
        const std::string& ak = items[11];
        if (!is_number(ak) || (std::atoi(ak.c_str()) > 400 && ak != "999"))
            out.push_back({place, d, where + fmt::format("Ak \"{}\" is no daily amplitude", printable(ak))});
    }
}

int run_check(Volume& volume, Io& io) {
    std::vector<std::pair<int, std::string>> work;
    for (int year : volume.years())
        for (const auto& obs : volume.observatories(year)) work.emplace_back(year, obs);
    Progress progress(io, long(work.size()) * 13, "checking the volume");
    long problems = 0, files = 0;
    bool read_error = false;
    auto report = [&](std::vector<Problem>& found) {
        progress.finish();
        for (const auto& p : found) io.out << p.line() << '\n';
        problems += long(found.size());
        found.clear();
    };
    std::vector<Problem> found;
    // A damaged disc: what was left out of it when it was mounted.
    for (const std::string& p : volume.disc_problems()) {
        io.out << p << '\n';
        ++problems;
    }
    for (const auto& [year, obs] : work) {
        bool any_month = false;
        for (int month = 1; month <= 12; ++month, progress.step()) {
            const MonthFile f = read_month_file(volume, year, obs, month);
            if (!f.present && f.read_error.empty()) continue;
            any_month = true;
            ++files;
            if (!f.read_error.empty()) read_error = true;
            check_month_file(f, found);
            if (!found.empty()) report(found);
        }
        progress.step();
        const std::string name = tellux::kindex_file_name(obs.c_str(), year);
        const auto stored = volume.find_file(year, obs, name);
        if (!stored) {
            if (any_month) found.push_back({volume.place(year, obs, name), 0, "the K-index file is not on the volume"});
        } else {
            ++files;
            std::string error;
            bool damaged = false;
            if (auto bytes = read_kindex_file(volume, year, obs, *stored, &error, &damaged)) {
                check_kindex_lines(volume.place(year, obs, *stored), year, text_lines(*bytes), found);
            } else if (damaged) {
                found.push_back({volume.place(year, obs, *stored), 0, error});
            } else {
                read_error = true;
                found.push_back({volume.place(year, obs, *stored), 0, "cannot be read: " + error});
            }
        }
        if (!found.empty()) report(found);
    }
    progress.finish();
    if (problems == 0) warn(io, fmt::format("{} files checked, no problems found", files));
    else warn(io, fmt::format("{} files checked, {} problem{} found", files, problems, problems == 1 ? "" : "s"));
    if (read_error) return 2;
    return problems ? 1 : 0;
}

} // namespace varno
