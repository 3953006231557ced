#include "varno/info.h"

#include "pc/machine.h"

#include <algorithm>

#include <fmt/format.h>

#include "data/volume_files.h"
#include "varno/dates.h"
#include "varno/month_file.h"
#include "varno/printable.h"

namespace varno {

namespace {

// A year's K-index file is some 30 KB (366 lines of 80 bytes and headings).
constexpr int64_t kKindexFileMaxBytes = 1 << 20;

std::string json_string(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            out += fmt::format("\\u{:04x}", c);
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// "JAN-DEC", "JAN-MAR, JUL": runs of months.
std::string month_runs(const std::vector<int>& months) {
    std::string out;
    for (size_t i = 0; i < months.size();) {
        size_t j = i;
        while (j + 1 < months.size() && months[j + 1] == months[j] + 1) ++j;
        if (!out.empty()) out += ", ";
        out += tellux::kMonthCodes[months[i] - 1];
        if (j > i) out += std::string("-") + tellux::kMonthCodes[months[j] - 1];
        i = j + 1;
    }
    return out.empty() ? "none" : out;
}

char element_name(const ObservatoryYear& o, int e) {
    static const char kDefault[] = "HDZF";
    if (o.orientations.size() == 1 && o.orientations[0].size() == 4) return o.orientations[0][size_t(e)];
    return kDefault[e];
}

} // namespace

std::vector<std::string> text_lines(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (uint8_t b : bytes) {
        if (b == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else if (b == 0x1A) {
            break;   // DOS's end of text
        } else {
            line += char(b);
        }
    }
    if (!line.empty()) {
        if (line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::optional<std::vector<uint8_t>> read_kindex_file(Volume& volume, int year, const std::string& obs,
                                                     const std::string& name, std::string* error, bool* damaged) {
    auto file = volume.open_file(year, obs, name, error);
    if (!file) return std::nullopt;
    if (file->size() > kKindexFileMaxBytes) {
        if (damaged) *damaged = true;
        if (error)
            *error = fmt::format("{} bytes is far more than a year of K-index lines: damaged, not read", file->size());
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(size_t(file->size()));
    long at = 0;
    while (at < long(bytes.size())) {
        const long n = file->read(bytes.data() + at, long(bytes.size()) - at, error);
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        at += n;
    }
    bytes.resize(size_t(at));
    return bytes;
}

std::vector<int> kindex_line_of_days(const std::vector<std::string>& lines, int year) {
    const int days = days_in_year(year);
    std::vector<int> line_of(size_t(days) + 1, -1);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int d = tellux::kindex_day_number(lines[i].c_str());
        if (d >= 1 && d <= days && size_t(d) <= i && line_of[size_t(d)] < 0) line_of[size_t(d)] = int(i);
    }
    return line_of;
}

namespace {
// make_volume puts DEMO.TXT at the root of every volume it makes, its
// first line beginning so.
bool generated_demo(Volume& volume) {
    pc::File* f = volume.machine().dos.fopen(std::string(1, Volume::kDrive) + ":\\DEMO.TXT", "r");
    if (!f) return false;
    char first[64] = {};
    const bool said = f->gets(first, sizeof first) && std::string(first).rfind("GENERATED DEMO VOLUME", 0) == 0;
    volume.machine().dos.fclose(f);
    return said;
}
} // namespace

VolumeSummary summarize(Volume& volume, Io& io) {
    VolumeSummary s;
    s.source = volume.source();
    s.label = printable(volume.label());
    s.generated_demo = generated_demo(volume);
    std::vector<std::pair<int, std::string>> work;
    for (int year : volume.years())
        for (const auto& obs : volume.observatories(year)) work.emplace_back(year, obs);
    Progress progress(io, long(work.size()) * 12, "reading the volume");
    for (const auto& [year, obs] : work) {
        if (s.years.empty() || s.years.back().year != year) s.years.push_back({year, {}});
        ObservatoryYear o;
        o.obs = printable(obs);
        for (int month = 1; month <= 12; ++month, progress.step()) {
            const MonthFile f = read_month_file(volume, year, obs, month);
            if (!f.present) continue;
            if (!f.damage.empty()) {
                progress.finish();
                warn(io, f.place + ": " + f.damage);
                continue;
            }
            o.months.push_back(month);
            o.days += long(f.records.size());
            int damaged = 0, first_damaged = 0;
            for (size_t i = 0; i < f.records.size(); ++i) {
                const auto& r = f.records[i];
                const std::string orientation = known_orientation(r);
                if (orientation.empty()) {
                    if (damaged++ == 0) first_damaged = int(i) + 1;
                } else if (std::find(o.orientations.begin(), o.orientations.end(), orientation) == o.orientations.end()) {
                    o.orientations.push_back(orientation);
                }
                for (int e = 0; e < 4; ++e)
                    for (int m = 0; m < 1440; ++m)
                        if (tellux::plot_missing(r.minute(e, m))) ++o.missing_minutes[size_t(e)];
            }
            if (damaged) {
                progress.finish();
                warn(io, fmt::format("{} day {}: {}: damaged{}", f.place, first_damaged,
                                     orientation_problem(f.records[size_t(first_damaged - 1)]),
                                     damaged > 1 ? fmt::format(" (and {} more days)", damaged - 1) : ""));
            }
        }
        const std::string kname = tellux::kindex_file_name(obs.c_str(), year);
        if (auto stored = volume.find_file(year, obs, kname)) {
            o.kindex_file = printable(*stored);
            std::string error;
            if (auto bytes = read_kindex_file(volume, year, obs, *stored, &error)) {
                const std::vector<int> line_of = kindex_line_of_days(text_lines(*bytes), year);
                for (int d = 1; d <= days_in_year(year); ++d)
                    if (line_of[size_t(d)] >= 0) ++o.kindex_days;
            } else {
                progress.finish();
                warn(io, volume.place(year, obs, *stored) + ": " + error);
            }
        }
        s.years.back().observatories.push_back(std::move(o));
    }
    return s;
}

std::string info_text(const VolumeSummary& s) {
    std::string out = fmt::format("Volume   {}\n", s.source);
    if (s.generated_demo) out += "Kind     generated demo volume: simulated values, not observatory data (DEMO.TXT)\n";
    out += fmt::format("Label    {}\nYears   ", s.label.empty() ? "(none)" : s.label);
    for (const auto& y : s.years) out += fmt::format(" {}", y.year);
    out += "\n";
    for (const auto& y : s.years) {
        out += fmt::format("\n{}\n", y.year);
        for (const auto& o : y.observatories) {
            std::string orientation;
            for (const auto& w : o.orientations) orientation += (orientation.empty() ? "" : "/") + w;
            out += fmt::format("  {:<3}  {:<4}  {:<14} {:3} days  missing minutes", o.obs,
                               orientation.empty() ? "-" : orientation, month_runs(o.months), o.days);
            for (int e = 0; e < 4; ++e) out += fmt::format(" {} {}", element_name(o, e), o.missing_minutes[size_t(e)]);
            if (o.kindex_file.empty()) out += "  no K-index file\n";
            else out += fmt::format("  K-index {} {} days\n", o.kindex_file, o.kindex_days);
        }
    }
    return out;
}

std::string info_json(const VolumeSummary& s) {
    std::string out = fmt::format("{{\n  \"volume\": {},\n  \"generated_demo\": {},\n  \"label\": {},\n  \"years\": [",
                                  json_string(s.source), s.generated_demo ? "true" : "false",
                                  s.label.empty() ? "null" : json_string(s.label));
    for (size_t yi = 0; yi < s.years.size(); ++yi) {
        const auto& y = s.years[yi];
        out += fmt::format("{}\n    {{\"year\": {}, \"observatories\": [", yi ? "," : "", y.year);
        for (size_t oi = 0; oi < y.observatories.size(); ++oi) {
            const auto& o = y.observatories[oi];
            std::string months, orientations, missing;
            for (size_t i = 0; i < o.months.size(); ++i) months += fmt::format("{}{}", i ? ", " : "", o.months[i]);
            for (size_t i = 0; i < o.orientations.size(); ++i)
                orientations += (i ? ", " : "") + json_string(o.orientations[i]);
            for (int e = 0; e < 4; ++e)
                missing += fmt::format("{}\"{}\": {}", e ? ", " : "", element_name(o, e), o.missing_minutes[size_t(e)]);
            out += fmt::format(
                "{}\n      {{\"code\": {}, \"months\": [{}], \"days\": {}, \"orientation\": [{}], "
                "\"missing_minutes\": {{{}}}, \"kindex\": {}}}",
                oi ? "," : "", json_string(o.obs), months, o.days, orientations, missing,
                o.kindex_file.empty() ? "null"
                                      : fmt::format("{{\"file\": {}, \"days\": {}}}", json_string(o.kindex_file), o.kindex_days));
        }
        out += "\n    ]}";
    }
    out += "\n  ]\n}\n";
    return out;
}

int run_info(Volume& volume, bool json, Io& io) {
    const VolumeSummary s = summarize(volume, io);
    io.out << (json ? info_json(s) : info_text(s));
    return 0;
}

} // namespace varno
