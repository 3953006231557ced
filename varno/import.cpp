#include "varno/import.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <atomic>
#include <thread>

#include <fmt/format.h>

#include "data/observatories.h"
#include "data/volume_files.h"
#include "varno/import_day.h"
#include "varno/import_iaga2002.h"
#include "varno/import_wdc.h"
#include "varno/info.h"
#include "varno/k_fmi.h"
#include "varno/output.h"

namespace varno {

namespace fs = std::filesystem;
using tellux::DayRecord;
namespace word = tellux::word;

namespace {

// What TELLUX's K-index heading of an imported year says, so that a later
// import knows the file for its own.
constexpr const char* kMark = "varno import";
constexpr double kNtPerArcMinutePerNt = 3.14159265358979323846 / 10800.0;

// Days counted from 1 January 1901 by the volume's calendar.
long serial_of(const Date& d) {
    const long y = d.year - 1901;
    return y * 365 + y / 4 + day_of_year(d);
}
Date date_of_serial(long serial) {
    int year = 1901;
    long n = serial;
    while (n > days_in_year(year)) n -= days_in_year(year++);
    return date_of_day(year, int(n));
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) out += c >= 32 && c < 127 ? char(c) : '?';
    return out;
}

std::string value_text(char letter, int32_t v) {
    if (v >= tellux::kMissing) return "missing";
    return fmt::format("{:.1f} {}", v / 10.0, letter == 'D' ? "minutes of arc" : "nT");
}

// A file's entry in a directory, found without regard to case (a tree
// copied from the CD has upper-case names); nullopt when none.
std::optional<fs::path> find_entry(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    if (fs::exists(dir / name, ec)) return dir / name;
    if (!fs::is_directory(dir, ec)) return std::nullopt;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (lower(e.path().filename().string()) == lower(name)) return e.path();
    return std::nullopt;
}

std::optional<std::string> read_whole(const fs::path& path, std::string& why) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        why = "no such file";
        return std::nullopt;
    }
    if (!fs::is_regular_file(path, ec)) {
        why = "not a file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[1 << 16];
    const auto size = fs::file_size(path, ec);
    if (!ec) bytes.reserve(size_t(size));
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) bytes.append(buffer, size_t(in.gcount()));
    if (in.bad()) {
        why = "read error";
        return std::nullopt;
    }
    return bytes;
}

// The K-index file TELLUX reads and the one line per day it shows.
std::string pad78(std::string s) {
    s = printable(s);
    s.resize(size_t(tellux::kKindexLineChars), ' ');
    return s;
}

// A heading line must not carry a number where the day lines carry their
// day of the year, or a reader would take it for one.
std::string heading_line(std::string s) {
    while (s.size() > 14 && std::isdigit(static_cast<unsigned char>(s[14]))) s.insert(14, " ");
    return pad78(s);
}

std::string kindex_day_line(int year, int doy, const std::array<int, 8>& k) {
    static const int widths[8] = {7, 5, 5, 5, 7, 5, 5, 5};
    const Date d = date_of_day(year, doy);
    std::string line = fmt::format("   {:02}-{}-{:02}  {:03}", d.day, tellux::kMonthCodes[d.month - 1],
                                   tellux::year_in_file_name(year), doy);
    int sum = 0;
    bool all = true;
    for (int p = 0; p < 8; ++p) {
        const std::string item = k[size_t(p)] < 0 ? "99.9" : fmt::format("{}.0", k[size_t(p)]);
        line += fmt::format("{:>{}}", item, widths[p]);
        if (k[size_t(p)] < 0) all = false;
        else sum += k[size_t(p)];
    }
    const int ak = ak_of(k);
    line += fmt::format("{:>9}{:>8}", all ? sum : 999, ak < 0 ? 999 : ak);
    return pad78(line);
}

// One observatory-day as it will be written, and where it came from.
struct Day {
    DayRecord record;
    bool imported = false, kept = false;
};

// The merged input of one observatory-day: the first file's header words,
// each minute from whichever file gave it, and that file and line.
struct Merged {
    ImportedDay day;
    uint16_t first_file = 0;
    std::vector<uint16_t> file;   // made when a second file gives minutes of the day
    uint16_t file_of(size_t at) const { return file.empty() ? first_file : file[at]; }
};

struct Station {
    std::string obs;
    std::map<long, Merged> input;                 // by serial day
    std::map<long, std::unique_ptr<Day>> days;    // every day written, and neighbours read for K
    std::set<std::pair<int, int>> months;         // (year, month) to write
    std::map<std::string, std::set<long>> conversions;   // what was done, on which days
    std::string name, source;
    int k9_nt = 0, file_k9 = 0;
};

struct InputFile {
    std::string name;
};

// The day's mean horizontal intensity in nT, NaN when it has none.
double mean_h_nt(const DayRecord& r) {
    const bool xyz = tellux::word_code(r.w[word::orientation]) == "XYZF";
    double sum = 0;
    long n = 0;
    for (int m = 0; m < 1440; ++m) {
        const int32_t a = r.minute(0, m), b = r.minute(1, m);
        if (tellux::plot_missing(a) || (xyz && tellux::plot_missing(b))) continue;
        sum += xyz ? std::hypot(double(a), double(b)) : double(a);
        ++n;
    }
    return n ? sum / n / 10.0 : NAN;
}

int32_t mean_of(const int32_t* v, int count, int needed) {
    int64_t sum = 0;
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (!tellux::plot_missing(v[i])) {
            sum += v[i];
            ++n;
        }
    if (n < needed || n == 0) return tellux::kMissing;
    return int32_t(std::llround(double(sum) / n));
}

// X and Y (or H and D as nT) of a day in nT, NaN where missing or absent.
void horizontal_nt(const DayRecord* r, double d_factor, float* x, float* y) {
    if (!r) {
        std::fill(x, x + 1440, NAN);
        std::fill(y, y + 1440, NAN);
        return;
    }
    const double y_factor = tellux::word_code(r->w[word::orientation]) == "XYZF" ? 0.1 : 0.1 * d_factor;
    for (int m = 0; m < 1440; ++m) {
        const int32_t a = r->minute(0, m), b = r->minute(1, m);
        x[m] = tellux::plot_missing(a) ? NAN : float(a * 0.1);
        y[m] = tellux::plot_missing(b) ? NAN : float(b * y_factor);
    }
}

// Threads for work that splits into independent parts.
unsigned worker_count(size_t parts) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return unsigned(std::min<size_t>({parts, size_t(cores), 8}));
}

std::string runs_text(const std::vector<long>& serials) {
    std::string out;
    for (size_t i = 0; i < serials.size();) {
        size_t j = i;
        while (j + 1 < serials.size() && serials[j + 1] == serials[j] + 1) ++j;
        if (!out.empty()) out += ", ";
        out += iso_date(date_of_serial(serials[i]));
        if (j > i) out += " to " + iso_date(date_of_serial(serials[j]));
        i = j + 1;
    }
    return out;
}

// A directory that holds the years of a data volume that import did not
// write (a copy of the CD, the demo volume): its K-index files lack the mark.
std::optional<std::string> volume_file_in(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return std::nullopt;
    for (const auto& year : fs::directory_iterator(dir, ec)) {
        const std::string y = year.path().filename().string();
        if (y.size() != 7 || lower(y.substr(0, 3)) != "mag" || !year.is_directory(ec)) continue;
        for (const auto& obs : fs::directory_iterator(year.path(), ec)) {
            if (!obs.is_directory(ec)) continue;
            for (const auto& f : fs::directory_iterator(obs.path(), ec)) {
                if (lower(f.path().extension().string()) != ".dka") continue;
                std::string why;
                const auto bytes = read_whole(f.path(), why);
                if (!bytes || bytes->find(kMark) == std::string::npos) return f.path().string();
            }
        }
    }
    return std::nullopt;
}

} // namespace

int run_import(const ImportRequest& request, Io& io) {
    std::error_code ec;
    const fs::path out_dir(request.out_dir);
    if (fs::exists(out_dir, ec) && !fs::is_directory(out_dir, ec)) {
        warn(io, request.out_dir + ": not a directory (import writes a directory tree, never a disc, an image or a device)");
        return 2;
    }
    // Never into a data volume, nor a directory inside one.
    for (fs::path p = fs::absolute(out_dir, ec); !p.empty(); p = p.parent_path()) {
        if (const auto found = volume_file_in(p)) {
            warn(io, fmt::format("{}: {} holds a data volume ({} was not written by varno import), which import never "
                                 "writes; give a directory of its own",
                                 request.out_dir, p.string(), *found));
            return 2;
        }
        if (p == p.parent_path()) break;
    }

    // Read every file; each that is not what it claims gets its line.
    std::vector<InputFile> files;
    std::map<std::string, Station> stations;
    uint64_t total_bytes = 0;
    for (const auto& f : request.files) total_bytes += fs::is_regular_file(f, ec) ? fs::file_size(f, ec) : 0;
    Progress progress(io, long(std::max<uint64_t>(1, total_bytes / 4096)) + 1, "importing");
    bool any_bad = false;
    auto bad = [&](size_t index, const std::string& text) {
        progress.finish();
        warn(io, files[index].name + (text.rfind("line", 0) == 0 || text.rfind("record", 0) == 0 ? " " : ": ") + text);
        any_bad = true;
    };
    // The files are read side by side, then taken in the order given.
    struct FileResult {
        std::string problem;   // set when the file cannot be used
        std::vector<ImportedDay> days;
        std::vector<std::string> notes;
    };
    if (request.files.size() > 65535) {
        warn(io, "more than 65535 files in one import: nothing written");
        return 2;
    }
    std::vector<FileResult> results(request.files.size());
    std::atomic<size_t> next_file{0};
    std::atomic<uint64_t> bytes_read{0};
    auto read_one = [&] {
        const size_t i = next_file++;
        if (i >= request.files.size()) return;
        {
            FileResult& f = results[i];
            std::string why;
            auto bytes = read_whole(request.files[i], why);
            if (!bytes) {
                f.problem = "cannot be read: " + why;
                return;
            }
            ImportError error;
            bool ok;
            if (looks_like_iaga2002(*bytes)) ok = read_iaga2002(*bytes, f.days, f.notes, error);
            else if (looks_like_wdc(*bytes)) ok = read_wdc(*bytes, f.days, f.notes, error);
            else {
                f.problem = "neither an IAGA-2002 file nor WDC one-minute records";
                return;
            }
            if (!ok) f.problem = error.line > 0 ? error.where() + ": " + error.what : error.what;
            bytes_read += bytes->size();
        }
    };
    auto read_files = [&] {
        while (next_file.load() < request.files.size()) read_one();
    };
    {
        std::vector<std::thread> workers;
        for (unsigned t = 1; t < worker_count(request.files.size()); ++t) workers.emplace_back(read_files);
        // This thread reads too, and draws the bar between its files.
        long shown = 0;
        while (next_file.load() < request.files.size()) {
            read_one();
            const long now = long(bytes_read / 4096);
            progress.step(now - shown);
            shown = now;
        }
        for (auto& w : workers) w.join();
        progress.step(long(bytes_read / 4096) - shown);
    }
    for (size_t index = 0; index < request.files.size(); ++index) {
        files.push_back({request.files[index]});
        FileResult& result = results[index];
        if (!result.problem.empty()) {
            bad(index, result.problem);
            continue;
        }
        const std::string& name = files[index].name;
        std::vector<ImportedDay> days = std::move(result.days);
        const std::vector<std::string> notes = std::move(result.notes);
        for (const auto& n : notes) {
            progress.finish();
            warn(io, name + " " + n);
        }
        // Into the days gathered so far: a minute given twice must be the same.
        for (auto& d : days) {
            Station& st = stations[d.obs];
            st.obs = d.obs;
            if (st.name.empty()) st.name = d.station_name;
            if (st.source.empty()) st.source = d.source_of_data;
            if (d.k9_nt > 0 && st.file_k9 == 0) st.file_k9 = d.k9_nt;
            const long serial = serial_of(d.date);
            if (!d.conversion.empty()) st.conversions[d.conversion].insert(serial);
            auto it = st.input.find(serial);
            if (it == st.input.end()) {
                Merged m;
                m.first_file = uint16_t(index);
                m.day = std::move(d);
                st.input.emplace(serial, std::move(m));
                continue;
            }
            Merged& m = it->second;
            const std::string had = tellux::word_code(m.day.record.w[word::orientation]);
            const std::string has = tellux::word_code(d.record.w[word::orientation]);
            if (had != has) {
                uint32_t first_line = 0;
                for (uint32_t l : d.line)
                    if (l && (!first_line || l < first_line)) first_line = l;
                bad(index, fmt::format("line {}: {} {} is {} here, but {} in {}", first_line, d.obs, iso_date(d.date),
                                       d.reported, m.day.reported, files[m.first_file].name));
                continue;
            }
            bool conflict = false;
            for (int e = 0; e < 4 && !conflict; ++e)
                for (int minute = 0; minute < 1440; ++minute) {
                    const int32_t v = d.record.minute(e, minute);
                    if (tellux::plot_missing(v)) continue;
                    const size_t at = size_t(e * 1440 + minute);
                    int32_t& w = m.day.record.w[word::minutes + at];
                    if (tellux::plot_missing(w)) {
                        w = v;
                        if (m.file.empty()) m.file.assign(4 * 1440, m.first_file);
                        m.file[at] = uint16_t(index);
                        m.day.line[at] = d.line[at];
                    } else if (w != v) {
                        const char letter = had[size_t(e)];
                        bad(index, fmt::format("line {}: {} {} {:02}:{:02} {} is {}, but {} line {} gives {} for that "
                                               "minute",
                                               d.line[at], d.obs, iso_date(d.date), minute / 60, minute % 60, letter,
                                               value_text(letter, v), files[m.file_of(at)].name, m.day.line[at],
                                               value_text(letter, w)));
                        conflict = true;
                        break;
                    }
                }
        }
    }
    progress.finish();
    if (any_bad) {
        warn(io, "nothing written: leave out or mend the files named above");
        return 2;
    }
    if (stations.empty()) {
        warn(io, "no files given: nothing written");
        return 2;
    }

    // Each observatory's K9 lower limit: the table's, else --k9, else its files'.
    bool k9_used = false;
    for (auto& [obs, st] : stations) {
        st.k9_nt = tellux::k9_limit_nt(obs);
        if (st.k9_nt > 0) continue;
        if (request.k9_nt > 0) {
            st.k9_nt = request.k9_nt;
            k9_used = true;
            if (st.file_k9 > 0 && st.file_k9 != request.k9_nt)
                warn(io, fmt::format("{}: K9 lower limit {} nT (--k9); its files say {} nT", obs, request.k9_nt, st.file_k9));
        } else if (st.file_k9 > 0) {
            st.k9_nt = st.file_k9;
            warn(io, fmt::format("{}: K9 lower limit {} nT, as its files' headers give it", obs, st.file_k9));
        } else {
            warn(io, fmt::format("{} is none of the thirteen observatories of the table and its files give no K9-limit: "
                                 "give its K9 lower limit with --k9 NT (e.g. --k9 750 for Eskdalemuir); nothing written",
                                 obs));
            return 2;
        }
    }
    if (request.k9_nt > 0 && !k9_used)
        warn(io, fmt::format("--k9 {} is not used: the observatories imported have their published K9 limits",
                             request.k9_nt));

    // The month files to write, and those that are there already.
    struct Planned {
        Station* station;
        int year, month;
        fs::path dir, path;
    };
    std::vector<Planned> planned;
    bool refused = false;
    for (auto& [obs, st] : stations) {
        for (const auto& [serial, m] : st.input) st.months.insert({m.day.date.year, m.day.date.month});
        for (const auto& [year, month] : st.months) {
            const fs::path dir = out_dir / ("MAG" + std::to_string(year)) / obs;
            const std::string name = tellux::day_file_name(obs.c_str(), year, tellux::kMonthCodes[month - 1]);
            const auto found = find_entry(dir, name);
            planned.push_back({&st, year, month, dir, found.value_or(dir / name)});
            if (found && !request.force) {
                warn(io, found->string() + " exists (give --force to replace it)");
                refused = true;
            } else if (found && !fs::is_regular_file(*found, ec)) {
                warn(io, found->string() + " is not a file: it is never replaced");
                refused = true;
            }
        }
    }
    if (refused) {
        warn(io, "nothing written");
        return 2;
    }

    // The days: from the input, kept from a month file being replaced (days
    // the input lacks), and the days before and after read for K.
    auto read_month = [&](Station& st, int year, int month, bool keep) {
        const fs::path dir = out_dir / ("MAG" + std::to_string(year)) / st.obs;
        const auto found = find_entry(dir, tellux::day_file_name(st.obs.c_str(), year, tellux::kMonthCodes[month - 1]));
        if (!found) return;
        std::string why;
        const auto bytes = read_whole(*found, why);
        if (!bytes) return;
        const int days = tellux::days_in_month(year, month - 1);
        for (int d = 1; d <= days && size_t(d) * tellux::kDayBytes <= bytes->size(); ++d) {
            const Date date{year, month, d};
            const long serial = serial_of(date);
            if (st.days.count(serial)) continue;
            auto day = std::make_unique<Day>();
            tellux::decode_day_record(reinterpret_cast<const uint8_t*>(bytes->data()) + size_t(d - 1) * tellux::kDayBytes,
                                      day->record);
            if (day->record.day_code() != day_code(date) || tellux::word_code(day->record.w[word::station_id]) != st.obs)
                continue;
            // A day an earlier import wrote as missing is still one the input lacks.
            const int32_t* minutes = day->record.w + word::minutes;
            if (std::all_of(minutes, minutes + 4 * 1440, [](int32_t v) { return tellux::plot_missing(v); })) continue;
            day->kept = keep;
            st.days[serial] = std::move(day);
        }
    };
    for (auto& [obs, st] : stations) {
        for (auto& [serial, m] : st.input) {
            auto day = std::make_unique<Day>();
            day->record = m.day.record;
            day->imported = true;
            st.days[serial] = std::move(day);
        }
        for (const auto& [year, month] : st.months) read_month(st, year, month, true);
        for (const auto& [year, month] : st.months) {
            const Date first{year, month, 1};
            const Date last{year, month, tellux::days_in_month(year, month - 1)};
            for (const Date& n : {date_of_serial(serial_of(first) - 1), date_of_serial(serial_of(last) + 1)})
                if (!st.months.count({n.year, n.month}) && n.year >= 1901 && n.year <= 2099)
                    read_month(st, n.year, n.month, false);
        }
    }

    // Means, the D conversion, K and Ak of every day written.
    struct Task {
        const Station* station;
        long serial;
        DayRecord* record;
    };
    std::vector<Task> tasks;
    for (auto& [obs, st] : stations) {
        std::vector<long> lacking;
        const DayRecord* nearest = nullptr;
        for (const auto& [year, month] : st.months) {
            for (int dom = 1; dom <= tellux::days_in_month(year, month - 1); ++dom) {
                const Date date{year, month, dom};
                const long serial = serial_of(date);
                auto& slot = st.days[serial];
                if (!slot) {
                    // A day the input lacks: all missing, with the station's
                    // header words of the nearest day that has data.
                    slot = std::make_unique<Day>();
                    auto after = st.days.upper_bound(serial);
                    const DayRecord* from = nearest;
                    for (auto it = after; !from && it != st.days.end(); ++it)
                        if (it->second && (it->second->imported || it->second->kept)) from = &it->second->record;
                    if (from) std::copy(from->w, from->w + 16, slot->record.w);
                    std::fill(slot->record.w + word::minutes, slot->record.w + tellux::kDayWords, tellux::kMissing);
                    std::fill(slot->record.w + 5885, slot->record.w + tellux::kDayWords, 0);
                    slot->record.w[word::day_code] = day_code(date);
                    lacking.push_back(serial);
                } else {
                    nearest = &slot->record;
                }
            }
        }
        if (!lacking.empty()) {
            progress.finish();
            warn(io, obs + " " + runs_text(lacking) + ": not in the input; written as days of missing values");
        }
        for (const auto& [text, serials] : st.conversions) {
            warn(io, fmt::format("{} {}: {}", obs, runs_text(std::vector<long>(serials.begin(), serials.end())), text));
        }

        // The D conversion of each day from its mean H; a day without H
        // takes that of the nearest day that has one.
        double last_factor = NAN;
        std::vector<long> without;
        for (auto& [serial, day] : st.days) {
            const double h = mean_h_nt(day->record);
            if (std::isfinite(h) && h > 0) {
                last_factor = h * kNtPerArcMinutePerNt;
                day->record.w[word::d_conversion] = int32_t(std::llround(last_factor * 10000));
                for (long s : without) st.days[s]->record.w[word::d_conversion] = day->record.w[word::d_conversion];
                without.clear();
            } else if (std::isfinite(last_factor)) {
                day->record.w[word::d_conversion] = int32_t(std::llround(last_factor * 10000));
            } else {
                without.push_back(serial);
            }
        }
        for (long s : without) st.days[s]->record.w[word::d_conversion] = 10000;   // no H anywhere: factor 1

        for (auto& [serial, day] : st.days) {
            const Date date = date_of_serial(serial);
            if (st.months.count({date.year, date.month})) tasks.push_back({&st, serial, &day->record});
        }
    }
    // Each day's means and K are its own; the days around it are only read.
    std::atomic<size_t> next_task{0};
    auto compute_days = [&](Progress* shown) {
        std::vector<float> x(3 * 1440), y(3 * 1440);
        for (size_t i; (i = next_task++) < tasks.size();) {
            if (shown) shown->step();
            const Station& st = *tasks[i].station;
            const long serial = tasks[i].serial;
            DayRecord& r = *tasks[i].record;
            for (int e = 0; e < 4; ++e) {
                const int32_t* minutes = r.w + word::minutes + e * 1440;
                for (int h = 0; h < 24; ++h) r.w[word::hourly + e * 24 + h] = mean_of(minutes + h * 60, 60, kHourMinutesNeeded);
                r.w[word::daily + e] = mean_of(minutes, 1440, kDayMinutesNeeded);
            }
            const double factor = r.w[word::d_conversion] / 10000.0;
            auto find = [&](long s) -> const DayRecord* {
                auto it = st.days.find(s);
                return it == st.days.end() ? nullptr : &it->second->record;
            };
            horizontal_nt(find(serial - 1), factor, x.data(), y.data());
            horizontal_nt(&r, factor, x.data() + 1440, y.data() + 1440);
            horizontal_nt(find(serial + 1), factor, x.data() + 2880, y.data() + 2880);
            const std::array<int, 8> k = k_fmi(x.data(), y.data(), st.k9_nt, r.w[word::longitude] / 1000.0);
            for (int p = 0; p < 8; ++p) r.w[word::kvalues + p] = k[size_t(p)] < 0 ? tellux::kMissing : k[size_t(p)] * 10;
            const int ak = ak_of(k);
            r.w[word::ak] = ak < 0 ? tellux::kMissing : ak;
        }
    };
    {
        Progress computing(io, long(tasks.size()), "computing K-indices");
        std::vector<std::thread> workers;
        for (unsigned t = 1; t < worker_count(tasks.size() / 16 + 1); ++t) workers.emplace_back(compute_days, nullptr);
        compute_days(&computing);
        for (auto& w : workers) w.join();
    }

    // The files, each under a temporary name until it is whole.
    long month_files = 0, kindex_files = 0;
    bool failed = false;
    std::map<std::pair<std::string, int>, std::vector<const Planned*>> by_year;
    for (const auto& p : planned) by_year[{p.station->obs, p.year}].push_back(&p);
    for (const auto& [key, months] : by_year) {
        if (failed) break;
        const auto& [obs, year] = key;
        Station& st = stations[obs];
        const fs::path dir = months.front()->dir;
        Output month_output(io, dir.string(), true);
        for (const Planned* p : months) {
            std::string bytes(size_t(tellux::days_in_month(year, p->month - 1)) * tellux::kDayBytes, '\0');
            for (int dom = 1; dom <= tellux::days_in_month(year, p->month - 1); ++dom) {
                const DayRecord& r = st.days[serial_of(Date{year, p->month, dom})]->record;
                uint8_t* at = reinterpret_cast<uint8_t*>(bytes.data()) + size_t(dom - 1) * tellux::kDayBytes;
                for (int w = 0; w < tellux::kDayWords; ++w) tellux::encode_word(r.w[w], at + 4 * w);
            }
            if (!month_output.put(p->path.filename().string(), std::move(bytes))) {
                failed = true;
                break;
            }
            ++month_files;
        }
        if (!month_output.finish()) failed = true;
        if (failed) break;

        // The yearly K-index file: the days of the months written, the
        // lines of the other days from the file that is there (an earlier
        // import of other months), else missing.
        const std::string kname = tellux::kindex_file_name(obs.c_str(), year);
        const auto kfound = find_entry(dir, kname);
        std::vector<std::string> old_lines;
        if (kfound) {
            std::string why;
            if (const auto bytes = read_whole(*kfound, why))
                old_lines = text_lines(std::vector<uint8_t>(bytes->begin(), bytes->end()));
        }
        const DayRecord* any = nullptr;
        for (const auto& [serial, day] : st.days)
            if (date_of_serial(serial).year == year && (day->imported || day->kept)) {
                any = &day->record;
                break;
            }
        const double colatitude = any ? any->w[word::colatitude] / 1000.0 : 0;
        const double longitude = any ? any->w[word::longitude] / 1000.0 : 0;
        std::string name = st.name;
        if (name.empty())
            for (int i = 0; i < tellux::kObservatoryCount; ++i)
                if (tellux::obs_id_of(tellux::observatory(i).menu_label) == obs) name = tellux::observatory(i).location;
        std::vector<std::string> heading = {
            heading_line("                         " + (st.source.empty() ? std::string("K-indices from one-minute values") : st.source)),
            heading_line(fmt::format("     {}   {}   co-latitude {:.1f}   longitude {:.1f}", obs, name, colatitude, longitude)),
            heading_line(fmt::format("              {}  K-index values for {}     (K9-limit = {:4} nT)", obs, year, st.k9_nt)),
            heading_line(std::string("   # ") + kMark + ": K by the FMI method (Sucksdorff et al. 1991) from the"),
            heading_line("   # one-minute horizontal elements; Ak by the equivalent amplitudes"),
        };
        for (const auto& [text, serials] : st.conversions) heading.push_back(heading_line("   # " + text));
        // Comments of an earlier import that this one does not repeat.
        for (const auto& l : old_lines) {
            if (l.rfind("   # ", 0) != 0) continue;
            const std::string kept = heading_line(l);
            if (std::find(heading.begin(), heading.end(), kept) == heading.end()) heading.push_back(kept);
        }
        std::string kbytes;
        for (const auto& h : heading) kbytes += h + "\r\n";
        for (int doy = 1; doy <= days_in_year(year); ++doy) {
            const Date date = date_of_day(year, doy);
            std::string line;
            if (st.months.count({year, date.month})) {
                const DayRecord& r = st.days[serial_of(date)]->record;
                std::array<int, 8> k{};
                for (int p = 0; p < 8; ++p) k[size_t(p)] = tellux::kvalue_missing(r.kvalue(p)) ? -1 : r.kvalue(p) / 10;
                line = kindex_day_line(year, doy, k);
            } else {
                const int at = tellux::find_kindex_line(old_lines, doy);
                line = at >= 0 ? pad78(old_lines[size_t(at)]) : kindex_day_line(year, doy, {-1, -1, -1, -1, -1, -1, -1, -1});
            }
            kbytes += line + "\r\n";
        }
        Output kindex_output(io, dir.string(), true);
        if (!kindex_output.put(kfound ? kfound->filename().string() : kname, std::move(kbytes)) || !kindex_output.finish()) {
            failed = true;
            break;
        }
        ++kindex_files;
    }
    progress.finish();
    if (failed) return 2;
    // TELLUX offers the MAG2 years of a drive when it has any, else the MAG1 years.
    bool nineteen = false, twenty = false;
    for (const auto& e : fs::directory_iterator(out_dir, ec)) {
        const std::string n = lower(e.path().filename().string());
        if (n.size() == 7 && n.rfind("mag1", 0) == 0) nineteen = true;
        if (n.size() == 7 && n.rfind("mag2", 0) == 0) twenty = true;
    }
    if (nineteen && twenty)
        warn(io, request.out_dir + " holds years of both centuries: TELLUX lists only the MAG2... years of a drive "
                                   "(varno reads all); keep the others in a directory of their own");
    warn(io, fmt::format("{} month file{} and {} K-index file{} written to {}", month_files, month_files == 1 ? "" : "s",
                         kindex_files, kindex_files == 1 ? "" : "s", request.out_dir));
    return 0;
}

} // namespace varno
