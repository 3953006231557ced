#include "make_volume/volume_writer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "make_volume/field_model.h"
#include "make_volume/record_format.h"
#include "make_volume/stations.h"

namespace volgen {
namespace {

namespace fs = std::filesystem;

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

bool write_file(const fs::path& path, const void* data, size_t size, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return fail(error, "cannot create " + path.string() + ": " + std::strerror(errno));
    const bool ok = std::fwrite(data, 1, size, f) == size;
    const int saved = errno;
    if (std::fclose(f) != 0 || !ok)
        return fail(error, "cannot write " + path.string() + ": " + std::strerror(ok ? errno : saved));
    return true;
}

// "1988,1989" or "1-12" or "1,3-5".
bool parse_int_list(const std::string& text, int lo, int hi, std::vector<int>& out) {
    out.clear();
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = text.substr(pos, comma - pos);
        const size_t dash = item.find('-', 1);
        char* end = nullptr;
        const long a = std::strtol(item.c_str(), &end, 10);
        long b = a;
        if (item.empty() || end == item.c_str()) return false;
        if (dash != std::string::npos) {
            if (size_t(end - item.c_str()) != dash) return false;
            const char* second = item.c_str() + dash + 1;
            b = std::strtol(second, &end, 10);
            if (end == second) return false;
        }
        if (*end != '\0' || a < lo || b > hi || a > b) return false;
        for (long v = a; v <= b; ++v) out.push_back(int(v));
        pos = comma + 1;
    }
    return !out.empty();
}

} // namespace

const char* const kUsage =
    "usage: make_volume --out DIR [--iso FILE.iso [--label NAME]] [--years 1988,1989]\n"
    "                   [--observatories BOU,FRD,...] [--months 1-12] [--seed N]\n"
    "       --out DIR     the volume as a directory tree\n"
    "       --iso FILE    the volume as an ISO 9660 image (a CD); without --out only\n"
    "                     the image is written\n"
    "       --label NAME  the image's volume label. VOROVI1, the CD's own, makes TELLUX\n"
    "                     offer the years 1985-1989 whatever the disc holds, so it is\n"
    "                     the label only of an image holding exactly those five years\n"
    "                     (--years 1985-1989); any other gets DEMO_VOL (8 letters, as\n"
    "                     DOS shows a label whole), and TELLUX\n"
    "                     lists the years it finds.\n"
    "Every volume made holds DEMO.TXT at its root: its values are simulated, not\n"
    "observatory data.\n";

std::string day_file_name(const std::string& obs, int year, int month) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%02d%s.bin", obs.c_str(), year % 100, kMonthCodes[(month - 1) % 12]);
    return name;
}

std::string kindex_file_name(const std::string& obs, int year) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%02dK.dka", obs.c_str(), year % 100);
    return name;
}

std::string station_dir(const std::string& obs, int year) { return "MAG" + std::to_string(year) + "/" + obs; }

bool write_volume(const VolumeSpec& spec, std::string* error) {
    if (spec.dir.empty()) return fail(error, "no output directory given");
    std::vector<const Station*> chosen;
    if (spec.observatories.empty()) {
        for (const Station& s : stations()) chosen.push_back(&s);
    } else {
        for (const std::string& code : spec.observatories) {
            const Station* s = find_station(code);
            if (!s) return fail(error, "unknown observatory \"" + code + "\"");
            chosen.push_back(s);
        }
    }
    std::vector<int> months = spec.months;
    if (months.empty())
        for (int m = 1; m <= 12; ++m) months.push_back(m);
    for (int m : months)
        if (m < 1 || m > 12) return fail(error, "month " + std::to_string(m) + " is not 1-12");
    for (int y : spec.years)
        if (y < 1900 || y > 2099) return fail(error, "year " + std::to_string(y) + " is not 1900-2099");

    std::unique_ptr<uint8_t[]> buffer(new uint8_t[31 * size_t(kRecordBytes)]);
    for (int year : spec.years) {
        const YearActivity activity = make_activity(spec.seed, year);
        for (const Station* st : chosen) {
            const int first_day = first_day_with_data(st->code, year);
            if (first_day == 0) continue;
            const StationYear sy = simulate_station(activity, *st, spec.seed);
            const fs::path dir = fs::path(spec.dir) / station_dir(st->code, year);
            std::error_code ec;
            fs::create_directories(dir, ec);
            if (ec) return fail(error, "cannot create " + dir.string() + ": " + ec.message());

            for (int month : months) {
                const int first = day_of_year(year, month, 1);
                const int days = days_in_month(year, month);
                if (first + days - 1 < first_day) continue;   // before the station existed
                for (int d = 0; d < days; ++d)
                    encode_record(day_record(sy, first + d), buffer.get() + size_t(d) * kRecordBytes);
                if (!write_file(dir / day_file_name(st->code, year, month), buffer.get(),
                                size_t(days) * kRecordBytes, error))
                    return false;
            }
            const std::string k = kindex_file(sy);
            if (!write_file(dir / kindex_file_name(st->code, year), k.data(), k.size(), error)) return false;
        }
    }
    const std::string notice = demo_notice(spec);
    return write_file(fs::path(spec.dir) / kDemoNoticeName, notice.data(), notice.size(), error);
}

std::string demo_notice(const VolumeSpec& spec) {
    std::string years;
    for (int y : spec.years) years += (years.empty() ? "" : ",") + std::to_string(y);
    return "GENERATED DEMO VOLUME - NOT OBSERVATORY DATA\r\n"
           "\r\n"
           "This volume was made by make_volume, the sample data generator that\r\n"
           "comes with TELLUX, for trying TELLUX and varno without the CD. Every\r\n"
           "value in it is simulated: a model field with its daily variation,\r\n"
           "storms (among them the great storms of 13-14 March and 20-21 October\r\n"
           "1989), K-indices computed from the simulated minutes, outages and\r\n"
           "missing minutes. The observatories' codes, names and places are\r\n"
           "real; their values here are not. Do not use them for research.\r\n"
           "\r\n"
           "Years: " + years + "; seed: " + std::to_string(spec.seed) + "\r\n";
}

std::vector<std::string> year_directories(const std::string& dir) {
    // As TELLUX looks for them: MAG2* if there are any, else MAG1*.
    std::vector<std::string> twenty, nineteen;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_directory(ec)) continue;
        std::string name = entry.path().filename().string();
        for (char& c : name) c = char(std::toupper(uint8_t(c)));
        if (name.rfind("MAG2", 0) == 0) twenty.push_back(name);
        else if (name.rfind("MAG1", 0) == 0) nineteen.push_back(name);
    }
    std::vector<std::string>& found = twenty.empty() ? nineteen : twenty;
    std::sort(found.begin(), found.end());
    return found;
}

bool holds_the_cd_years(const std::string& dir) {
    return year_directories(dir) == std::vector<std::string>{"MAG1985", "MAG1986", "MAG1987", "MAG1988", "MAG1989"};
}

bool parse_arguments(const std::vector<std::string>& args, VolumeSpec& spec, std::string* error) {
    ImageSpec image;
    return parse_arguments(args, spec, image, error);
}

bool parse_arguments(const std::vector<std::string>& args, VolumeSpec& spec, ImageSpec& image, std::string* error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") return fail(error, "");
        if (i + 1 >= args.size()) return fail(error, a + " needs a value");
        const std::string& v = args[++i];
        if (a == "--out") {
            spec.dir = v;
        } else if (a == "--iso") {
            if (v.empty()) return fail(error, "--iso needs a file name");
            image.iso = v;
        } else if (a == "--label") {
            image.label_given = true;
            // ISO 9660 d-characters, at most 32; DOS shows 11 of them.
            if (v.empty() || v.size() > 32 ||
                v.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos)
                return fail(error, "bad label \"" + v + "\" (upper-case letters, digits and _, at most 32)");
            image.label = v;
        } else if (a == "--years") {
            if (!parse_int_list(v, 1900, 2099, spec.years)) return fail(error, "bad year list \"" + v + "\"");
        } else if (a == "--months") {
            if (!parse_int_list(v, 1, 12, spec.months)) return fail(error, "bad month list \"" + v + "\"");
        } else if (a == "--observatories") {
            spec.observatories.clear();
            size_t pos = 0;
            while (pos <= v.size()) {
                size_t comma = v.find(',', pos);
                if (comma == std::string::npos) comma = v.size();
                const std::string code = v.substr(pos, comma - pos);
                const Station* s = find_station(code);
                if (!s) return fail(error, "unknown observatory \"" + code + "\"");
                spec.observatories.push_back(s->code);
                pos = comma + 1;
            }
        } else if (a == "--seed") {
            char* end = nullptr;
            errno = 0;
            const unsigned long long seed = std::strtoull(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || errno != 0 || v[0] == '-') return fail(error, "bad seed \"" + v + "\"");
            spec.seed = seed;
        } else {
            return fail(error, "unknown option " + a);
        }
    }
    if (spec.dir.empty() && image.iso.empty()) return fail(error, "--out DIR or --iso FILE is required");
    return true;
}

} // namespace volgen
