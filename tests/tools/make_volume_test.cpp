#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <sys/stat.h>

#include "make_volume/field_model.h"
#include "make_volume/iso_image.h"
#include "make_volume/record_format.h"
#include "make_volume/stations.h"
#include "make_volume/volume_writer.h"
#include "dka_file.h"

namespace {

namespace fs = std::filesystem;
using namespace volgen;

// Owns a path rather than a directory: the constructor picks the name and clears it, and
// write_volume has to create what it needs below it. The process id keeps test programs running
// side by side apart, and the counter keeps several objects within one test apart.
class TempDir {
public:
    TempDir() : path_(fs::temp_directory_path() / ("volgen-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++))) {
        // Process ids get reused, so a run that was killed may have left files under this very
        // name; they would otherwise mix with the new volume and upset the checks for files that
        // must not exist.
        fs::remove_all(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    static inline int counter_ = 0;
    fs::path path_;
};

// Binary mode keeps the CR LF pairs and the record words unchanged on any platform. A file that
// cannot be opened comes back as an empty string, not as an error.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads one little-endian word; day and word both count from 0, and the caller keeps them inside
// the file. Going byte by byte makes the result independent of the host's byte order and of
// alignment, and the casts to uint32_t keep the shift by 24 out of the sign bit. The bytes 01 02
// 00 00 give 513.
int32_t word_at(const std::string& bytes, size_t day, int word) {
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data()) + day * kRecordBytes + size_t(word) * 4;
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// Splits at CR LF. A closing CR LF adds no empty line, so "a\r\nb\r\n" gives two lines and the
// line counts below come out exact; text after the last CR LF is kept as a line of its own.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

TEST(MakeVolume, ArgumentsTable) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::vector<int> years, months;
        std::vector<std::string> obs;
        uint64_t seed;
    };
    // In the accepted rows, lists mix single values and ranges ("1,7-8" gives 1, 7, 8) and station
    // codes are raised to upper case. Months and observatories that were not given stay empty in
    // the spec, while years and seed get defaults.
    const std::vector<Case> cases = {
        {{"--out", "d"}, true, {1988, 1989}, {}, {}, 1},
        {{"--out", "d", "--years", "1985-1987", "--months", "1,7-8", "--observatories", "bou,FRD", "--seed", "42"},
         true, {1985, 1986, 1987}, {1, 7, 8}, {"BOU", "FRD"}, 42},
        {{"--years", "1989"}, false, {}, {}, {}, 0},                     // no --out
        {{"--out", "d", "--months", "0-3"}, false, {}, {}, {}, 0},
        {{"--out", "d", "--months", "3-1"}, false, {}, {}, {}, 0},
        {{"--out", "d", "--years", "89"}, false, {}, {}, {}, 0},
        {{"--out", "d", "--observatories", "XYZ"}, false, {}, {}, {}, 0},
        {{"--out", "d", "--seed", "-1"}, false, {}, {}, {}, 0},
        {{"--out", "d", "--seed"}, false, {}, {}, {}, 0},
        {{"--out", "d", "--colour", "red"}, false, {}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        VolumeSpec spec;
        std::string error;
        const bool ok = parse_arguments(c.args, spec, &error);
        EXPECT_EQ(ok, c.ok) << c.args.back() << ": " << error;
        // A refusal must come with a message. The spec is compared only when the row expects
        // success and the parser agreed; a disagreement has already been reported by the EXPECT_EQ
        // above.
        if (!ok || !c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(spec.years, c.years);
        EXPECT_EQ(spec.months, c.months);
        EXPECT_EQ(spec.observatories, c.obs);
        EXPECT_EQ(spec.seed, c.seed);
    }
}

TEST(MakeVolume, ImageArguments) {
    const struct {
        std::vector<std::string> args;
        bool ok;
        const char* dir;
        const char* iso;
        const char* label;
    } cases[] = {
        {{"--iso", "demo.iso"}, true, "", "demo.iso", "DEMO_VOL"},   // VOROVI1 only for the CD's five years
        {{"--out", "d", "--iso", "demo.iso", "--label", "VARNO_89"}, true, "d", "demo.iso", "VARNO_89"},
        {{"--iso", "demo.iso", "--label", "vorovi1"}, false, "", "", ""},         // ISO labels are upper case
        {{"--iso", "demo.iso", "--label", std::string(33, 'A')}, false, "", "", ""},
        {{"--iso", ""}, false, "", "", ""},
        {{"--label", "VOROVI1"}, false, "", "", ""},                             // neither --out nor --iso
    };
    for (const auto& c : cases) {
        VolumeSpec spec;
        ImageSpec image;
        std::string error;
        const bool ok = parse_arguments(c.args, spec, image, &error);
        EXPECT_EQ(ok, c.ok) << c.args.back() << ": " << error;
        if (!ok || !c.ok) {
            EXPECT_FALSE(error.empty()) << c.args.back();
            continue;
        }
        EXPECT_EQ(spec.dir, c.dir);
        EXPECT_EQ(image.iso, c.iso);
        EXPECT_EQ(image.label, c.label);
    }
}

// The CD's label makes TELLUX list 1985-1989 whatever the disc holds: it
// is the label only of a volume of exactly those years; every volume says
// at its root that it is generated.
TEST(MakeVolume, TheCdLabelOnlyForTheFiveYearsAndTheNotice) {
    struct Case {
        std::vector<int> years;
        bool cd;
    } cases[] = {{{1985, 1986, 1987, 1988, 1989}, true}, {{1988, 1989}, false}, {{1985, 1986, 1987, 1988, 1989, 2001}, false}};
    for (const auto& c : cases) {
        TempDir dir;
        std::string error;
        ASSERT_TRUE(write_volume({dir.path().string(), c.years, {"BOU"}, {1}, 1}, &error)) << error;
        EXPECT_EQ(holds_the_cd_years(dir.path().string()), c.cd) << c.years.size();
        std::ifstream notice(dir.path() / kDemoNoticeName);
        std::string first;
        std::getline(notice, first);
        EXPECT_EQ(first, "GENERATED DEMO VOLUME - NOT OBSERVATORY DATA\r");
    }
    TempDir dir;
    fs::create_directories(dir.path() / "mag1986");
    fs::create_directories(dir.path() / "MAG1985");
    std::ofstream(dir.path() / "MAG1987");   // a file, no year directory
    EXPECT_EQ(year_directories(dir.path().string()), (std::vector<std::string>{"MAG1985", "MAG1986"}));
}

TEST(MakeVolume, FilesOfAYearAndTheStationsHistory) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(write_volume({dir.path().string(), {1985, 1986, 2001}, {"BSL", "BOU"}, {2, 4}, 1}, &error)) << error;
    const fs::path root = dir.path();
    EXPECT_EQ(fs::file_size(root / "MAG2001/BOU/BOU01FEB.bin"), 28u * kRecordBytes);
    EXPECT_EQ(fs::file_size(root / "MAG1985/BOU/BOU85APR.bin"), 30u * kRecordBytes);
    EXPECT_TRUE(fs::exists(root / "MAG1985/BOU/BOU85K.dka"));
    EXPECT_FALSE(fs::exists(root / "MAG1985/BSL"));                 // not installed yet
    EXPECT_FALSE(fs::exists(root / "MAG1986/BSL/BSL86FEB.bin"));
    const std::string apr = slurp(root / "MAG1986/BSL/BSL86APR.bin");
    ASSERT_EQ(apr.size(), 30u * kRecordBytes);
    EXPECT_EQ(word_at(apr, 16, 16), kMissingWord);                   // 17 April: nothing yet
    EXPECT_EQ(word_at(apr, 16, 5884), kMissingAk);
    EXPECT_NE(word_at(apr, 17, 5872), kMissingWord);                 // 18 April: installed
    EXPECT_EQ(word_at(apr, 17, 1), 1986108);
    const auto k = lines_of(slurp(root / "MAG1986/BSL/BSL86K.dka"));
    EXPECT_NE(k[kKindexHeadingLines + 106].find("99.9"), std::string::npos);   // 17 April
}

// A file may depend on the seed, the station and the date but not on the rest of the request.
// Random numbers drawn from one stream running on from station to station, or from month to month,
// would fail here, because b asks for FRD and January as well.
TEST(MakeVolume, SameSeedSameBytesWhateverElseIsAskedFor) {
    TempDir a, b, c;
    std::string error;
    ASSERT_TRUE(write_volume({a.path().string(), {1989}, {"BOU"}, {3}, 5}, &error)) << error;
    ASSERT_TRUE(write_volume({b.path().string(), {1989}, {"FRD", "BOU"}, {1, 3}, 5}, &error)) << error;
    ASSERT_TRUE(write_volume({c.path().string(), {1989}, {"BOU"}, {3}, 6}, &error)) << error;
    const std::string file = "MAG1989/BOU/BOU89MAR.bin", kfile = "MAG1989/BOU/BOU89K.dka";
    // Comparing inside EXPECT_TRUE makes a failure print just "false" instead of hundreds of
    // kilobytes of binary data.
    EXPECT_TRUE(slurp(a.path() / file) == slurp(b.path() / file));
    EXPECT_TRUE(slurp(a.path() / kfile) == slurp(b.path() / kfile));
    // Shows that the seed matters at all. It also fails when the .bin files are missing, since two
    // empty strings would compare equal.
    EXPECT_FALSE(slurp(a.path() / file) == slurp(c.path() / file));
}

// What an observatory would have computed: means of the minutes, F from the
// vector, K-index lines that agree with the records.
TEST(MakeVolume, RecordsAreConsistentWithinThemselvesAndWithTheKindexFile) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(write_volume({dir.path().string(), {1989}, {"CMO", "HON"}, {3}, 1}, &error)) << error;
    for (const std::string obs : {"CMO", "HON"}) {
        SCOPED_TRACE(obs);
        const std::string bytes = slurp(dir.path() / ("MAG1989/" + obs + "/" + obs + "89MAR.bin"));
        const auto klines = lines_of(slurp(dir.path() / ("MAG1989/" + obs + "/" + obs + "89K.dka")));
        ASSERT_EQ(klines.size(), size_t(kKindexHeadingLines) + 365u);
        const bool xyzf = obs == "HON";
        const int32_t orient = word_at(bytes, 0, 5);
        EXPECT_EQ(std::memcmp(&orient, xyzf ? "XYZF" : "HDZF", 4), 0);
        // The origination is our own data centre's code, no real agency's.
        const int32_t origination = word_at(bytes, 0, 6);
        EXPECT_EQ(std::memcmp(&origination, "QVDC", 4), 0);
        int f_checked = 0;
        for (size_t day = 0; day < 31; ++day) {
            EXPECT_EQ(word_at(bytes, day, 1), 1989000 + 59 + int(day) + 1);
            for (int m = 0; m < 1440; ++m) {
                const int32_t h = word_at(bytes, day, 16 + m), d = word_at(bytes, day, 16 + 1440 + m);
                const int32_t z = word_at(bytes, day, 16 + 2880 + m), f = word_at(bytes, day, 16 + 4320 + m);
                if (h == kMissingWord || f == kMissingWord) continue;
                const double horizontal = xyzf ? std::hypot(h / 10.0, d / 10.0) : h / 10.0;
                ASSERT_NEAR(std::hypot(horizontal, z / 10.0), f / 10.0, 3.0) << "day " << day << " minute " << m;
                ++f_checked;
            }
            for (int e = 0; e < 4; ++e) {
                for (int hour = 0; hour < 24; ++hour) {
                    int64_t sum = 0;
                    int n = 0;
                    for (int m = hour * 60; m < hour * 60 + 60; ++m) {
                        const int32_t v = word_at(bytes, day, 16 + e * 1440 + m);
                        if (v != kMissingWord) sum += v, ++n;
                    }
                    const int32_t mean = word_at(bytes, day, 5776 + e * 24 + hour);
                    if (n < kMinHourMinutes) ASSERT_EQ(mean, kMissingWord);
                    else ASSERT_NEAR(mean, double(sum) / n, 0.51);
                }
            }
            // The day's K-index line carries the record's K, Sk and Ak.
            const std::string& line = klines[kKindexHeadingLines + 59 + day];
            ASSERT_EQ(line.size(), 78u);
            EXPECT_EQ(std::stoi(line.substr(14, 3)), 60 + int(day));
            int32_t k[8];
            for (int p = 0; p < 8; ++p) k[p] = word_at(bytes, day, 5876 + p);
            EXPECT_EQ(line, kindex_line(1989, 60 + int(day), k));
            EXPECT_EQ(word_at(bytes, day, 5884), ak_value(k));
        }
        EXPECT_GT(f_checked, 28 * 1200);
    }
}

// The heading is the observatory network's, read by a parser of the DKA
// layout; the day lines below it are the ones the K-index page shows.
TEST(MakeVolume, KindexFileHasTheNetworksHeading) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(write_volume({dir.path().string(), {1989}, {"BOU", "SIT"}, {3}, 1}, &error)) << error;
    for (const auto& [obs, k9] : {std::pair<std::string, int>{"BOU", 500}, {"SIT", 1000}}) {
        SCOPED_TRACE(obs);
        const std::string text = slurp(dir.path() / ("MAG1989/" + obs + "/" + obs + "89K.dka"));
        const dkatest::DkaFile f = dkatest::parse_dka(text);
        EXPECT_TRUE(f.faults.empty()) << f.faults.front();
        EXPECT_EQ(f.station, obs);
        const Station& st = *find_station(obs);
        EXPECT_DOUBLE_EQ(f.latitude, 90 - st.colatitude_deg);
        EXPECT_DOUBLE_EQ(f.longitude, st.longitude_deg);
        EXPECT_NEAR(f.geomagnetic_latitude, st.geomag_lat_deg, 1.0);
        EXPECT_EQ(f.year, 1989);
        EXPECT_EQ(f.k9, k9);
        EXPECT_EQ(f.heading_lines, kKindexHeadingLines);
        EXPECT_EQ(f.columns.back(), "AK");
        ASSERT_EQ(f.days.size(), 365u);
        for (const auto& line : lines_of(text)) ASSERT_EQ(line.size(), 78u) << line;
        const std::string mar = slurp(dir.path() / ("MAG1989/" + obs + "/" + obs + "89MAR.bin"));
        int32_t k[8];
        for (int p = 0; p < 8; ++p) k[p] = word_at(mar, 12, 5876 + p);   // 13 March, day 72
        EXPECT_EQ(f.days[71].text, kindex_line(1989, 72, k));
    }
}

TEST(MakeVolume, KindexLinesAndConversions) {
    // K values are held in tenths. The sum of these is 28, and their standard equivalents 0, 3, 7,
    // 15, 27, 48, 80 and 140 average 40, the last two columns of the line.
    const int32_t k[8] = {0, 10, 20, 30, 40, 50, 60, 70};
    const std::string line = kindex_line(1988, 60, k);
    EXPECT_EQ(line, "   29-FEB-88  060    0.0  1.0  2.0  3.0    4.0  5.0  6.0  7.0       28      40");
    // 999 is the missing mark and prints as 99.9 in the K columns. One missing period is enough to
    // make the sum and Ak missing too.
    const int32_t missing[8] = {10, 999, 10, 10, 10, 10, 10, 10};
    EXPECT_EQ(kindex_line(1989, 365, missing),
              "   31-DEC-89  365    1.0 99.9  1.0  1.0    1.0  1.0  1.0  1.0      999     999");
    // The K scale of a K9 = 1000 nT station is twice the standard one.
    const float h[180] = {0}, d[180] = {0};
    std::vector<float> ramp(180);
    // Dividing by 179 makes the last of the 180 minutes reach the full 75 nT. With K9 at 500, that
    // lies between the limits 70 and 120, so K is 5; at 1000 the limits double and 75 falls
    // between 40 and 80, so K is 3.
    for (int i = 0; i < 180; ++i) ramp[size_t(i)] = float(i) * 75.0f / 179;   // a 75 nT range
    EXPECT_EQ(k_value(ramp.data(), d, 180, 500), 50);
    EXPECT_EQ(k_value(ramp.data(), d, 180, 1000), 30);
    EXPECT_EQ(k_value(h, d, 180, 500), 0);
}

// What a geophysicist would look for in a mid-latitude year of the solar
// maximum: K mostly 1-3 with a few quiet and a few very disturbed periods,
// the great storm of 13 March 1989 at K 8-9 with a main-phase depression of
// several hundred nT, and a daily variation of tens of nT.
TEST(MakeVolume, ActivityLooksLikeAnObservatoryYear) {
    const YearActivity act = make_activity(1, 1989);
    const StationYear y = simulate_station(act, *find_station("BOU"), 1);
    // Missing periods must be left out of the count: 999 / 10 would index far beyond the ten
    // counters. A full year has 365 * 8 = 2920 periods.
    int counts[10] = {}, total = 0;
    for (int doy = 1; doy <= 365; ++doy)
        for (const int32_t k : day_kvalues(y, doy))
            if (k < 100) ++counts[k / 10], ++total;
    ASSERT_GT(total, 2800);
    const double share13 = double(counts[1] + counts[2] + counts[3]) / total;
    const double share79 = double(counts[7] + counts[8] + counts[9]) / total;
    EXPECT_GT(share13, 0.6);
    EXPECT_GT(counts[0], 0);
    EXPECT_GT(share79, 0.002);
    EXPECT_LT(share79, 0.05);

    const int march13 = day_of_year(1989, 3, 13);
    const auto k = day_kvalues(y, march13);
    int32_t kmax = 0;
    for (const int32_t v : k) kmax = std::max(kmax, v < 100 ? v : 0);
    EXPECT_GE(kmax, 80);
    EXPECT_GE(ak_value(k.data()), 100);

    // H in tenths of nT: the storm against the quiet days before it.
    auto h_of = [&](int doy, int minute) { return y.element[0][size_t((doy - 1) * 1440 + minute)]; };
    // Starting from kMissingWord works as "no minimum yet" because the mark is larger than any
    // real reading; the same holds for lo further down.
    int32_t quiet_high = 0, storm_low = kMissingWord;
    for (int m = 0; m < 1440; ++m) {
        if (h_of(march13 - 2, m) != kMissingWord) quiet_high = std::max(quiet_high, h_of(march13 - 2, m));
        // The lowest H of the storm may fall after midnight, so both days are searched.
        for (int doy : {march13, march13 + 1})
            if (h_of(doy, m) != kMissingWord) storm_low = std::min(storm_low, h_of(doy, m));
    }
    // In tenths of nT, the drop must lie between 300 and 1500 nT.
    EXPECT_GT(quiet_high - storm_low, 3000);
    EXPECT_LT(quiet_high - storm_low, 15000);

    // The daily range of H on the quietest June day.
    int best_ak = 1000, quiet_day = 0;
    // Starting at 1000 lets even a day whose Ak is 999 be taken, but any day with a real value
    // then replaces it. Of equally quiet days the first one stays.
    for (int doy = day_of_year(1989, 6, 1); doy <= day_of_year(1989, 6, 30); ++doy) {
        const int ak = ak_value(day_kvalues(y, doy).data());
        if (ak < best_ak) best_ak = ak, quiet_day = doy;
    }
    int32_t lo = kMissingWord, hi = 0;
    for (int m = 0; m < 1440; ++m)
        if (h_of(quiet_day, m) != kMissingWord) lo = std::min(lo, h_of(quiet_day, m)), hi = std::max(hi, h_of(quiet_day, m));
    // The quiet-day range must lie between 10 and 100 nT.
    EXPECT_GT(hi - lo, 100);
    EXPECT_LT(hi - lo, 1000);
}

// The image replaces only a regular file, or the file a link leads to
// (the link stays); a FIFO at the name is refused and stays; nothing is
// left beside it.
TEST(MakeVolume, AnImageReplacesOnlyAFile) {
    TempDir dir;
    fs::create_directories(dir.path() / "tree" / "MAG1989");
    std::ofstream(dir.path() / "tree" / "MAG1989" / "A.TXT") << "a";
    fs::create_directories(dir.path() / "images");
    std::ofstream(dir.path() / "images" / "real.iso") << "old";
    fs::create_symlink("images/real.iso", dir.path() / "link.iso");
    ASSERT_EQ(mkfifo((dir.path() / "fifo.iso").c_str(), 0600), 0);
    std::string error;
    ASSERT_TRUE(write_iso_image((dir.path() / "tree").string(), (dir.path() / "link.iso").string(), "VOROVI1", &error))
        << error;
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.iso"));
    EXPECT_EQ(fs::file_size(dir.path() / "images" / "real.iso") % 2048, 0u);
    EXPECT_GT(fs::file_size(dir.path() / "images" / "real.iso"), 16u * 2048);
    EXPECT_FALSE(write_iso_image((dir.path() / "tree").string(), (dir.path() / "fifo.iso").string(), "VOROVI1", &error));
    EXPECT_NE(error.find("fifo.iso is a FIFO, not a regular file"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_fifo(dir.path() / "fifo.iso"));
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

} // namespace

