// varno import: a volume month exported and imported again gives its minute
// words, means and (nearly) its K back; the real Eskdalemuir storm days give
// the K that the observatory published; files that are not what they claim
// are named with their line and nothing is written; month files are
// replaced only with --force, and what an earlier import wrote is kept.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/main_loop.h"
#include "pc/headless.h"
#include "tellux_test.h"
#include "varno/dates.h"
#include "varno/import_day.h"
#include "varno/k_fmi.h"
#include "varno_fixture.h"

namespace {

using namespace varnotest;

const std::string kMar = "MAG1989/BOU/BOU89MAR.bin";

void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Mode 6's rounding of tenths of nT to whole nT (halves to the even), back in tenths.
int32_t wdc_rounded(int32_t v) {
    const int32_t q = v / 10;
    const int32_t t = q % 2 ? v + 5 : v + 4;
    return t / 10 * 10;
}

// A small IAGA-2002 file: `minutes` records from 00:00 of the day.
std::string iaga(const std::string& code, const std::string& reported, const std::string& date, int minutes,
                 const std::string& extra_header = "", double first = 17000.0) {
    const int doy = varno::day_of_year(*varno::parse_date(date));
    auto record = [](const std::string& label, const std::string& value) {
        std::string s = " " + label;
        s.resize(24, ' ');
        s += value;
        s.resize(69, ' ');
        return s + "|\n";
    };
    std::string t = record("Format", "IAGA-2002") + record("Source of Data", "British Geological Survey (BGS)") +
                    record("Station Name", "Eskdalemuir") + record("IAGA CODE", code) +
                    record("Geodetic Latitude", "55.300") + record("Geodetic Longitude", "356.800") +
                    record("Elevation", "245") + record("Reported", reported) + record("Sensor Orientation", "HDZF") +
                    record("Digital Sampling", "1.0 seconds") + record("Data Interval Type", "1-minute") +
                    record("Data Type", "Definitive") + extra_header;
    t += "DATE       TIME         DOY     ESK" + std::string(1, reported[0]) + "      ESK" + reported[1] + "      ESK" +
         reported[2] + "      ESK" + reported[3] + "   |\n";
    for (int m = 0; m < minutes; ++m) {
        char line[128];
        std::snprintf(line, sizeof line, "%s %02d:%02d:00.000 %03d   %10.2f%10.2f%10.2f%10.2f\n", date.c_str(), m / 60,
                      m % 60, doy, first + m * 0.1, -1400.0, 46000.0, 49300.0);
        t += line;
    }
    return t;
}

// The DecBas comment of a variation file, as observatories write it.
std::string comment(const std::string& text) {
    std::string s = " # " + text;
    s.resize(69, ' ');
    return s + "|\n";
}

// The IAGA-2002 files of the demo volume's March 1989 (BOU) with the dates
// moved to 2003, which is no leap year either: the same days of the year.
std::vector<std::string> march_moved_to_2003(const fs::path& volume, const fs::path& exported, const fs::path& moved) {
    EXPECT_EQ(run_varno({"export", volume.string(), "--obs", "BOU", "--from", "1989-03-01", "--to", "1989-03-31",
                         "--out", exported.string()})
                  .status,
              0);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(exported)) {
        std::string text = slurp(e.path());
        for (size_t at = text.find("\n1989-"); at != std::string::npos; at = text.find("\n1989-", at + 1))
            text.replace(at + 1, 4, "2003");
        std::string name = e.path().filename().string();
        name.replace(name.find("1989"), 4, "2003");
        write_file(moved / name, text);
        files.push_back((moved / name).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(VarnoImport, IagaFilesOfAVolumeMonthWithTheDatesMovedGiveItsMinutesMeansAndNearlyItsK) {
    const fs::path volume = generated_volume({1989}, {"BOU"}, {3});
    TempDir exported, moved, out;
    const std::vector<std::string> files = march_moved_to_2003(volume, exported.path(), moved.path());
    std::vector<std::string> args = {"import", out.str()};
    args.insert(args.end(), files.rbegin(), files.rend());   // any order
    const Result r = run_varno(args);
    ASSERT_EQ(r.status, 0) << r.err;

    const std::vector<int32_t> before = file_words(volume / kMar);
    const std::vector<int32_t> after = file_words(out.path() / "MAG2003/BOU/BOU03MAR.bin");
    ASSERT_EQ(after.size(), before.size());
    int k_intervals = 0, k_same = 0, k_within_one = 0;
    for (int day = 0; day < 31; ++day) {
        SCOPED_TRACE(day + 1);
        const int32_t* b = &before[size_t(day) * 5888];
        const int32_t* a = &after[size_t(day) * 5888];
        EXPECT_EQ(a[1], 2003060 + day);
        for (int w : {0, 2, 3, 4, 5, 6, 9}) EXPECT_EQ(a[w], b[w]) << "word " << w + 1;
        EXPECT_NEAR(a[7], b[7], b[7] * 3 / 100) << "the D conversion of the day's H";
        EXPECT_TRUE(std::equal(a + 16, a + 5776, b + 16)) << "minutes";
        // The demo volume's own means follow the same rule.
        EXPECT_TRUE(std::equal(a + 5776, a + 5876, b + 5776)) << "hourly and daily means";
        for (int p = 0; p < 8; ++p) {
            if (b[5876 + p] >= 100 || a[5876 + p] >= 100) continue;
            ++k_intervals;
            const int d = std::abs(a[5876 + p] - b[5876 + p]) / 10;
            k_same += d == 0;
            k_within_one += d <= 1;
        }
    }
    ASSERT_GT(k_intervals, 240);
    EXPECT_GE(k_within_one * 100, k_intervals * 99) << k_within_one << " of " << k_intervals;
    EXPECT_GE(k_same * 100, k_intervals * 80) << k_same << " of " << k_intervals;

    EXPECT_TRUE(fs::exists(out.path() / "MAG2003/BOU/BOU03K.dka"));
    const Result check = run_varno({"check", out.str()});
    EXPECT_EQ(check.status, 0) << check.out;
    TempDir pictures;   // never inside the volume
    const Result plot = run_varno({"plot", out.str(), "--obs", "BOU", "--day", "2003-03-13", "-o",
                                   (pictures.path() / "storm.png").string()});
    EXPECT_EQ(plot.status, 0) << plot.err;
}

TEST(VarnoImport, WdcRecordsOfModeSixGiveTheMinutesAsTheyHoldThem) {
    const fs::path volume = generated_volume({1989}, {"BOU"}, {3});
    TempDir exported, out;
    ASSERT_EQ(run_varno({"export", volume.string(), "--obs", "BOU", "--from", "1989-03-01", "--to", "1989-03-31",
                         "--format", "wdc", "--out", exported.str()})
                  .status,
              0);
    const fs::path wdc = exported.path() / "bou19890301-19890331.wdc";
    // The same records with line ends, as today's files have them.
    std::string records = slurp(wdc), with_ends;
    for (size_t i = 0; i < records.size(); i += 400) with_ends += records.substr(i, 400) + "\r\n";
    write_file(exported.path() / "lines.wdc", with_ends);
    for (const fs::path& input : {wdc, exported.path() / "lines.wdc"}) {
        SCOPED_TRACE(input.filename().string());
        const Result r = run_varno({"import", out.str(), input.string(), "--force"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<int32_t> before = file_words(volume / kMar);
        const std::vector<int32_t> after = file_words(out.path() / kMar);
        ASSERT_EQ(after.size(), before.size());
        int differ = 0;
        for (size_t day = 0; day < 31; ++day)
            for (int e = 0; e < 4; ++e)
                for (int m = 0; m < 1440; ++m) {
                    const size_t at = day * 5888 + 16 + size_t(e * 1440 + m);
                    const int32_t v = before[at];
                    // D in tenths of minutes as it is; the others in whole nT.
                    const int32_t expected = v >= 999999 ? 999999 : e == 1 ? v : wdc_rounded(v);
                    differ += after[at] != expected;
                }
        EXPECT_EQ(differ, 0);
    }
}

// K of 29-31 October and 20 November 2003 as the British Geological Survey
// published them for Eskdalemuir (the IAGA Summer School 2019's data).
const int kEskPublished[4][8] = {
    {4, 3, 9, 7, 8, 8, 9, 9}, {8, 5, 4, 4, 5, 5, 9, 9}, {9, 6, 5, 6, 7, 5, 4, 4}, {1, 3, 5, 4, 7, 9, 9, 8}};

fs::path real_data() {
    for (const char* base : {std::getenv("TELLUX_REALDATA"), std::getenv("TELLUX_SOURCE_DIR")}) {
        if (!base) continue;
        for (const fs::path& p : {fs::path(base), fs::path(base) / "../shared/realdata", fs::path(base) / "../../shared/realdata"})
            if (fs::exists(p / "MagneticEarth-IAGA_SummerSchool2019")) return p / "MagneticEarth-IAGA_SummerSchool2019";
    }
    if (fs::exists("/work/shared/realdata/MagneticEarth-IAGA_SummerSchool2019"))
        return "/work/shared/realdata/MagneticEarth-IAGA_SummerSchool2019";
    return {};
}

TEST(VarnoImport, EskdalemuirStormDaysGiveThePublishedK) {
    const fs::path data = real_data();
    if (data.empty()) GTEST_SKIP() << "the real recordings are not here";
    TempDir out;
    const Result r = run_varno({"import", out.str(), (data / "esk20031120dmin.min").string(),
                                (data / "esk20031029dmin.min").string(), (data / "esk20031031dmin.min").string(),
                                (data / "esk20031030dmin.min").string(), "--k9", "750"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("ESK 2003-10-01 to 2003-10-28, 2003-11-01 to 2003-11-19, 2003-11-21 to 2003-11-30: not in the "
                         "input"),
              std::string::npos)
        << r.err;
    const std::vector<int32_t> oct = file_words(out.path() / "MAG2003/ESK/ESK03OCT.bin");
    const std::vector<int32_t> nov = file_words(out.path() / "MAG2003/ESK/ESK03NOV.bin");
    ASSERT_EQ(oct.size(), 31u * 5888);
    ASSERT_EQ(nov.size(), 30u * 5888);
    const int32_t* days[4] = {&oct[28 * 5888], &oct[29 * 5888], &oct[30 * 5888], &nov[19 * 5888]};
    int same = 0, within_one = 0, severe = 0;
    for (int d = 0; d < 4; ++d)
        for (int p = 0; p < 8; ++p) {
            const int k = days[d][5876 + p] / 10;
            same += k == kEskPublished[d][p];
            within_one += std::abs(k - kEskPublished[d][p]) <= 1;
            severe += d < 3 && k >= 8;
        }
    EXPECT_EQ(within_one, 32);
    EXPECT_GE(same, 28);
    EXPECT_GE(severe, 9);
    // The record's header words from the file's header.
    EXPECT_EQ(tellux::word_code(days[0][0]), "ESK");
    EXPECT_EQ(days[0][1], 2003302);
    EXPECT_EQ(days[0][2], 34700);
    EXPECT_EQ(days[0][3], 356800);
    EXPECT_EQ(days[0][4], 245);
    EXPECT_EQ(tellux::word_code(days[0][5]), "XYZF");
    EXPECT_EQ(tellux::word_code(days[0][6]), "BGS");
    EXPECT_EQ(days[0][16], 173664);   // X at 00:00 of 29 October, 17366.40 nT
    const std::string k = slurp(out.path() / "MAG2003/ESK/ESK03K.dka");
    EXPECT_NE(k.find("   29-OCT-03  302    4.0  4.0  9.0  7.0    8.0  8.0  9.0  9.0       58     234\r\n"),
              std::string::npos);
    EXPECT_EQ(run_varno({"check", out.str()}).status, 0);
    TempDir pictures;   // never inside the volume
    const Result plot = run_varno({"plot", out.str(), "--obs", "ESK", "--day", "2003-10-29", "--component", "X",
                                   "--kindex", "-o", (pictures.path() / "esk.png").string()});
    EXPECT_EQ(plot.status, 0) << plot.err;
}

// Files that are not what they claim: each named with its line, and
// nothing of the import written.
TEST(VarnoImport, FilesThatAreNotWhatTheyClaimAreNamedWithTheirLineAndNothingIsWritten) {
    const std::string good = iaga("ESK", "XYZF", "2003-10-29", 30);
    std::string truncated = good.substr(0, good.size() - 30);
    std::string out_of_order = good;
    const size_t second = out_of_order.find("2003-10-29 00:01");
    out_of_order.replace(second, 16, "2003-10-29 00:07");
    std::string other_code = good;
    other_code.replace(other_code.find("IAGA CODE              ESK"), 26, "IAGA CODE              BOU");
    std::string reported = good;
    reported.replace(reported.find("Reported               XYZF"), 27, "Reported               HDZF");
    std::string seconds = good;
    seconds.replace(seconds.find("00:02:00.000"), 12, "00:02:30.000");
    std::string doy = good;
    doy.replace(doy.find("00:03:00.000 302"), 16, "00:03:00.000 303");
    std::string different = good;
    different.replace(different.find("  17000.50"), 10, "  17000.90");   // minute 05 of the same day
    // WDC: a record cut short, and an hour that comes again.
    std::string record = "034700356800031029X00ESK 0D       ";
    for (int v = 0; v < 61; ++v) record += "  1736";
    const std::string wdc_truncated = record + "\r\n" + record.substr(0, 200);
    std::string hour_again = record + "\r\n" + record + "\r\n";

    const struct {
        const char* name;
        std::string bytes;
        const char* message;   // what stderr must say about the file
        bool with_good = false;
    } cases[] = {
        {"truncated.min", truncated, "line 43: the file ends in the middle of a data record"},
        {"out-of-order.min", out_of_order, "line 16: 2003-10-29 00:02 comes after the record before it: times out of order"},
        {"other-code.min", other_code, "line 13: the data header's column 1 is named \"ESKX\", but the header's IAGA CODE is BOU"},
        {"reported.min", reported, "line 13: the data header's columns are XYZF, but the header (line 8) reports HDZF"},
        {"seconds.min", seconds, "line 16: time 00:02:30.000 is not a whole minute"},
        {"doy.min", doy, "line 17: day of the year 303 is not that of 2003-10-29 (302)"},
        {"different.min", different, "line 19: ESK 2003-10-29 00:05 X is 17000.9 nT, but", true},
        {"cut.wdc", wdc_truncated, "line 2: the file ends in the middle of a record (200 of 400 characters): truncated"},
        {"again.wdc", hour_again, "line 2: ESK 2003-10-29 X hour 00 repeats an hour before it: times out of order"},
        {"notes.txt", "some notes\n", "neither an IAGA-2002 file nor WDC one-minute records"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir in, out;
        write_file(in.path() / "good.min", good);
        write_file(in.path() / c.name, c.bytes);
        std::vector<std::string> args = {"import", out.str(), (in.path() / c.name).string()};
        if (c.with_good) args.insert(args.begin() + 2, (in.path() / "good.min").string());
        args.push_back("--k9");
        args.push_back("750");
        const Result r = run_varno(args);
        EXPECT_EQ(r.status, 2);
        const std::string expected = "varno: " + (in.path() / c.name).string() + (c.message[0] == 'l' ? " " : ": ") + c.message;
        bool named = false;
        for (const auto& line : lines_of(r.err)) named = named || line.rfind(expected, 0) == 0;
        EXPECT_TRUE(named) << "expected: " << expected << "\n" << r.err;
        if (c.with_good) {
            EXPECT_NE(r.err.find("good.min line 19 gives 17000.5 nT for that minute"), std::string::npos) << r.err;
        }
        EXPECT_NE(r.err.find("nothing written"), std::string::npos);
        EXPECT_TRUE(fs::is_empty(out.path())) << "something was written";
    }
    // The good file alone is imported.
    TempDir in, out;
    write_file(in.path() / "good.min", good);
    EXPECT_EQ(run_varno({"import", out.str(), (in.path() / "good.min").string(), "--k9", "750"}).status, 0);
}

TEST(VarnoImport, MonthFilesAreReplacedOnlyWithForceAndKeepWhatEarlierImportsWrote) {
    TempDir in, out;
    write_file(in.path() / "a.min", iaga("ESK", "XYZF", "2003-10-29", 1440));
    write_file(in.path() / "b.min", iaga("ESK", "XYZF", "2003-10-30", 1440, "", 17100.0));
    write_file(in.path() / "c.min", iaga("ESK", "XYZF", "2003-11-20", 1440));
    const std::string a = (in.path() / "a.min").string(), b = (in.path() / "b.min").string(),
                      c = (in.path() / "c.min").string();
    ASSERT_EQ(run_varno({"import", out.str(), a, "--k9", "750"}).status, 0);
    const fs::path oct = out.path() / "MAG2003/ESK/ESK03OCT.bin", kfile = out.path() / "MAG2003/ESK/ESK03K.dka";
    const std::string first = slurp(oct);

    // Again without --force: refused, and the file stays as it was.
    const Result refused = run_varno({"import", out.str(), b, "--k9", "750"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("ESK03OCT.bin exists (give --force to replace it)"), std::string::npos) << refused.err;
    EXPECT_EQ(slurp(oct), first);

    // With --force the day the input lacks (29 October) is kept from the file;
    // the days the first import wrote as missing are still named as lacking.
    const Result forced = run_varno({"import", out.str(), b, "--k9", "750", "--force"});
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(forced.err.find("ESK 2003-10-01 to 2003-10-28, 2003-10-31: not in the input"), std::string::npos)
        << forced.err;
    const std::vector<int32_t> w = file_words(oct);
    EXPECT_EQ(w[28 * 5888 + 16], 170000) << "29 October kept";
    EXPECT_EQ(w[29 * 5888 + 16], 171000) << "30 October imported";
    EXPECT_EQ(w[27 * 5888 + 16], 999999) << "28 October missing";

    // Another month of the year later: October's K-index lines stay.
    const std::string k_before = slurp(kfile);
    const size_t at = k_before.find("   30-OCT-03  303");
    ASSERT_NE(at, std::string::npos);
    const std::string oct30 = k_before.substr(at, 80);
    ASSERT_EQ(run_varno({"import", out.str(), c, "--k9", "750"}).status, 0);
    EXPECT_NE(slurp(kfile).find(oct30), std::string::npos);
    EXPECT_TRUE(fs::exists(out.path() / "MAG2003/ESK/ESK03NOV.bin"));
    EXPECT_EQ(run_varno({"check", out.str()}).status, 0);
}

TEST(VarnoImport, RefusesWhatItMustNotWrite) {
    TempDir in, out;
    write_file(in.path() / "esk.min", iaga("ESK", "XYZF", "2003-10-29", 60));
    const std::string esk = (in.path() / "esk.min").string();
    // No K9 limit for an observatory outside the table.
    Result r = run_varno({"import", out.str(), esk});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("give its K9 lower limit with --k9 NT"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(out.path()));
    // A header's K9-limit serves instead.
    write_file(in.path() / "k9.min", iaga("ESK", "XYZF", "2003-10-29", 60, comment("K9-limit             750")));
    EXPECT_EQ(run_varno({"import", out.str(), (in.path() / "k9.min").string()}).status, 0);
    // Never into a data volume, nor into a file (a disc image).
    VolumeCopy volume;
    r = run_varno({"import", volume.str(), esk, "--k9", "750"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("holds a data volume"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(volume.file("MAG2003")));
    r = run_varno({"import", (volume.dir.path() / "MAG1989").string(), esk, "--k9", "750"});
    EXPECT_EQ(r.status, 2);
    r = run_varno({"import", esk, esk, "--k9", "750"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("not a directory"), std::string::npos) << r.err;
}

TEST(VarnoImport, OtherElementSetsAreConvertedAndSaidSo) {
    TempDir in, out;
    // HDZG with a variation file's baseline declination: D from DECBAS, F = vector F - G.
    std::string hdzg = iaga("ESK", "HDZG", "2003-10-29", 60, comment("DECBAS               5527    (Baseline declination value in"));
    hdzg.replace(hdzg.find("Data Type              Definitive"), 33, "Data Type              variation ");
    write_file(in.path() / "hdzg.min", hdzg);
    const Result r = run_varno({"import", out.str(), (in.path() / "hdzg.min").string(), "--k9", "750"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("HDZG converted to HDZF: F = vector F - G"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("D taken from the baseline declination DECBAS 5527"), std::string::npos) << r.err;
    const std::vector<int32_t> w = file_words(out.path() / "MAG2003/ESK/ESK03OCT.bin");
    const int32_t* day = &w[28 * 5888];
    EXPECT_EQ(tellux::word_code(day[5]), "HDZF");
    EXPECT_EQ(day[16], 170000);
    EXPECT_EQ(day[16 + 1440], 5527 - 14000);
    EXPECT_EQ(day[16 + 2 * 1440], 460000);
    EXPECT_EQ(day[16 + 3 * 1440], int32_t(std::llround(std::hypot(170000.0, 460000.0) - 493000)));
    EXPECT_NE(slurp(out.path() / "MAG2003/ESK/ESK03K.dka").find("   # HDZG converted to HDZF"), std::string::npos);
}

TEST(VarnoImport, ElementRelations) {
    using varno::convert_minute;
    using varno::ElementSet;
    const int32_t M = 999999;
    const struct {
        const char* letters;
        std::array<int32_t, 4> in;
        int32_t decbas;
        std::array<int32_t, 4> out;
        const char* orientation;
    } cases[] = {
        {"XYZF", {170000, -14000, 460000, 493000}, 0, {170000, -14000, 460000, 493000}, "XYZF"},
        {"DHZF", {-120, 210000, 480000, 524000}, 0, {210000, -120, 480000, 524000}, "HDZF"},
        // E of 1000 nT east of H's direction of 20000 nT: D = atan(1/20) = 171.7 minutes.
        {"HEZF", {200000, 10000, 400000, 447000}, 0, {200250, 1717, 400000, 447000}, "HDZF"},
        {"HEZF", {200000, 10000, 400000, 447000}, 5527, {200250, 7244, 400000, 447000}, "HDZF"},
        {"XYZG", {30000, 40000, 120000, 50}, 0, {30000, 40000, 120000, 129950}, "XYZF"},
        {"HDZG", {30000, 100, M, 50}, 0, {30000, 100, M, M}, "HDZF"},
        {"XYZF", {M, -14000, 460000, M}, 0, {M, -14000, 460000, M}, "XYZF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letters);
        ElementSet set;
        std::string why;
        ASSERT_TRUE(varno::element_set(c.letters, set, &why)) << why;
        EXPECT_EQ(set.orientation, c.orientation);
        int32_t out[4];
        convert_minute(set, c.in.data(), c.decbas, out);
        for (int e = 0; e < 4; ++e) EXPECT_EQ(out[e], c.out[size_t(e)]) << "element " << e;
    }
    ElementSet set;
    std::string why;
    EXPECT_FALSE(varno::element_set("ZFGX", set, &why));
    EXPECT_FALSE(varno::element_set("HHZF", set, &why));

    const struct {
        const char* text;
        bool ok;
        int64_t tenths;
    } numbers[] = {{"17366.40", true, 173664}, {"-1408.65", true, -14087}, {"0.04", true, 0}, {"-0.05", true, -1},
                   {"12", true, 120},          {"99999.00", true, 999990}, {"1.2.3", false, 0}, {"", false, 0},
                   {"-", false, 0},            {"12a", false, 0}};
    for (const auto& n : numbers) {
        int64_t v = 0;
        EXPECT_EQ(varno::parse_tenths(n.text, v), n.ok) << n.text;
        if (n.ok) {
            EXPECT_EQ(v, n.tenths) << n.text;
        }
    }
    EXPECT_EQ(varno::origination_code("British Geological Survey (BGS)"), "BGS");
    EXPECT_EQ(varno::origination_code("QVDC"), "QVDC");
    EXPECT_EQ(varno::origination_code("Danish Meteorological Institute"), "DMI");
}

TEST(VarnoImport, KByTheFmiMethod) {
    // The scale: K9 = 500 nT gives the standard limits, others in proportion.
    EXPECT_EQ(varno::k_of_range(4.9, 500), 0);
    EXPECT_EQ(varno::k_of_range(5.0, 500), 1);
    EXPECT_EQ(varno::k_of_range(329.9, 500), 7);
    EXPECT_EQ(varno::k_of_range(750, 750), 9);
    EXPECT_EQ(varno::k_of_range(494, 750), 7);
    EXPECT_EQ(varno::ak_of({0, 1, 2, 3, 4, 5, 6, 7}), 40);
    EXPECT_EQ(varno::ak_of({9, 9, 9, 9, 9, 9, 9, varno::kKMissing}), -1);

    // A quiet day's regular variation of 60 nT is taken out: K stays low;
    // a bay of 400 nT in 12-15 UT gives K 9 at K9 = 300 nT and hardly
    // touches the hours far from it.
    std::vector<float> x(3 * 1440), y(3 * 1440);
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < 3 * 1440; ++i) {
        const double hours = (i % 1440) / 60.0;
        x[size_t(i)] = float(17000 + 30 * std::sin(2 * pi * (hours - 6) / 24) + 10 * std::sin(4 * pi * hours / 24));
        y[size_t(i)] = float(-1400 + 20 * std::cos(2 * pi * hours / 24));
    }
    std::array<int, 8> k = varno::k_fmi(x.data(), y.data(), 300, 0);
    for (int p = 0; p < 8; ++p) EXPECT_LE(k[size_t(p)], 1) << p;
    for (int m = 13 * 60; m < 14 * 60; ++m) x[size_t(1440 + m)] -= 400;
    k = varno::k_fmi(x.data(), y.data(), 300, 0);
    EXPECT_EQ(k[4], 9);
    EXPECT_LE(k[0], 3);
    // An interval with more than a tenth of its minutes missing has no K;
    // gaps shorter than 15 minutes are bridged.
    for (int m = 0; m < 20; ++m) x[size_t(1440 + 20 * m)] = NAN;
    for (int m = 3 * 180; m < 3 * 180 + 25; ++m) y[size_t(1440 + m)] = NAN;
    k = varno::k_fmi(x.data(), y.data(), 300, 0);
    EXPECT_NE(k[0], varno::kKMissing);
    EXPECT_EQ(k[3], varno::kKMissing);
    // No days around it: K from the day alone.
    std::fill(x.begin(), x.begin() + 1440, NAN);
    std::fill(y.begin() + 2880, y.end(), NAN);
    k = varno::k_fmi(x.data(), y.data(), 300, 0);
    EXPECT_EQ(k[4], 9);
}

// TELLUX itself on an imported year after 1999: the year menu offers 2003,
// and the K-index page shows the storm day of the moved March.
TEST(VarnoImport, TelluxShowsAnImportedYearAfter1999) {
    const fs::path volume = generated_volume({1989}, {"BOU"}, {3});
    TempDir exported, moved, out;
    std::vector<std::string> args = {"import", out.str()};
    const std::vector<std::string> files = march_moved_to_2003(volume, exported.path(), moved.path());
    args.insert(args.end(), files.begin(), files.end());
    ASSERT_EQ(run_varno(args).status, 0);

    telluxtest::Session run;
    pc::DriveConfig l;
    l.media = pc::Media::cdrom;
    l.host_dir = out.str();
    run.pc.add_drive('L', l);
    namespace key = pc::key;
    std::vector<uint16_t> keys = {telluxtest::ch(' '), key::kEnter};   // start-up picture, YEAR
    std::string year_menu;
    run.pc.front.on_present = [&](const pc::Machine& m) {
        const std::string screen = pc::screen_dump(m);
        if (screen.find("\xe2\x95\x94 YEAR") != std::string::npos || screen.find(" YEAR \xe2\x95\x90") != std::string::npos)
            year_menu = screen;
    };
    keys.insert(keys.end(), {key::kEnter, key::kDown, key::kEnter, telluxtest::ch('C')});   // 2003, DATE RANGE, March
    for (int i = 0; i < 12; ++i) keys.push_back(key::kDown);                                // 13 March
    keys.insert(keys.end(), {key::kEnter, key::kEnter, key::kDown, key::kEnter, key::kEnter,   // to 13 March; BOU
                             key::kDown, key::kEnter, key::kDown, key::kDown, key::kDown, key::kDown, key::kEnter,   // K-index text
                             key::kDown, key::kEnter});                                                  // EXECUTE
    for (uint16_t k : keys) run.pc.front.press(k, telluxtest::Session::kOnRead);
    run.pc.run(tellux::tellux_main);
    EXPECT_NE(year_menu.find("2003"), std::string::npos) << year_menu;
    const std::string screen = run.dump();
    EXPECT_NE(screen.find("BOU  K-index values for 2003"), std::string::npos) << screen;
    EXPECT_NE(screen.find("MARCH 13, 2003 to MARCH 13, 2003   days 72 - 72"), std::string::npos) << screen;
    EXPECT_NE(screen.find("13-MAR-03  072"), std::string::npos) << screen;
}

} // namespace
