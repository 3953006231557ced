#include "varno/info.h"

#include "pc/machine.h"

#include <algorithm>

#include <fmt/format.h>

#include "data/volume_files.h"
#include "varno/dates.h"
#include "varno/month_file.h"

namespace varno {

namespace {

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

VolumeSummary summarize(Volume& volume, Io& io) {
    VolumeSummary s;
    s.source = volume.source();
    s.label = volume.label();
    s.generated_demo = generated_demo(volume);
    std::vector<std::pair<int, std::string>> work;
    for (int year : volume.years())
        for (const auto& obs : volume.observatories(year)) work.emplace_back(year, obs);
    Progress progress(io, long(work.size()) * 12, "reading the volume");
    for (const auto& [year, obs] : work) {
        if (s.years.empty() || s.years.back().year != year) s.years.push_back({year, {}});
        ObservatoryYear o;
        o.obs = obs;
        for (int month = 1; month <= 12; ++month, progress.step()) {
            const MonthFile f = read_month_file(volume, year, obs, month);
            if (!f.present) continue;
            o.months.push_back(month);
            o.days += long(f.records.size());
            for (const auto& r : f.records) {
                const std::string orientation = tellux::word_code(r.w[tellux::word::orientation]);
                if (std::find(o.orientations.begin(), o.orientations.end(), orientation) == o.orientations.end())
                    o.orientations.push_back(orientation);
                for (int e = 0; e < 4; ++e)
                    for (int m = 0; m < 1440; ++m)
                        if (tellux::plot_missing(r.minute(e, m))) ++o.missing_minutes[size_t(e)];
            }
        }
        const std::string kname = tellux::kindex_file_name(obs.c_str(), year);
        if (auto stored = volume.find_file(year, obs, kname)) {
            o.kindex_file = *stored;
            if (auto bytes = volume.read_file(year, obs, *stored, nullptr)) {
                const auto lines = text_lines(*bytes);
                for (int d = 1; d <= days_in_year(year); ++d)
                    if (tellux::find_kindex_line(lines, d) >= 0) ++o.kindex_days;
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
