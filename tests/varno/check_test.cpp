// varno check: each kind of damage in a small broken volume is found, with
// its file and day, and a clean volume gives nothing.
#include <functional>

#include "make_volume/record_format.h"
#include "varno_fixture.h"

namespace {

using namespace varnotest;

const std::string kMar = "MAG1989/BOU/BOU89MAR.bin";
const std::string kK = "MAG1989/BOU/BOU89K.dka";

// Line `index` (0-based) of the K-index file replaced by `line` (CR LF kept).
void replace_kindex_line(const VolumeCopy& v, int index, const std::string& line) {
    std::string text = v.read(kK);
    size_t at = 0;
    for (int i = 0; i < index; ++i) at = text.find("\r\n", at) + 2;
    const size_t end = text.find("\r\n", at);
    text.replace(at, end - at, line);
    v.write(kK, text);
}
std::string kindex_line(const VolumeCopy& v, int index) {
    const std::string text = v.read(kK);
    size_t at = 0;
    for (int i = 0; i < index; ++i) at = text.find("\r\n", at) + 2;
    return text.substr(at, text.find("\r\n", at) - at);
}

TEST(VarnoCheck, CleanVolumeHasNoProblems) {
    VolumeCopy v({1989}, {"BOU", "CMO"}, {2, 3});
    const Result r = run_varno({"check", v.str()});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("no problems found"), std::string::npos) << r.err;
}

struct Damage {
    const char* name;
    std::function<void(const VolumeCopy&)> damage;
    std::string expected_line;   // the start of a line of the report
};

TEST(VarnoCheck, FindsEachKindOfDamage) {
    // Behind the K-index file's heading, day d is line index d + kH - 1
    // (line number d + kH).
    constexpr int kH = volgen::kKindexHeadingLines;
    auto line_no = [](int day) { return "line " + std::to_string(day + kH) + ": "; };
    const std::vector<Damage> cases = {
        {"a file cut inside a record",
         [](const VolumeCopy& v) { v.write(kMar, v.read(kMar).substr(0, 31 * 23552 - 100)); },
         "MAG1989/BOU/BOU89MAR.bin: 730012 bytes is not a whole number of day records"},
        {"a file a day short",
         [](const VolumeCopy& v) { v.write(kMar, v.read(kMar).substr(0, 30 * 23552)); },
         "MAG1989/BOU/BOU89MAR.bin: holds 30 whole day records; March 1989 has 31 days"},
        {"a day code out of sequence", [](const VolumeCopy& v) { v.set_word(kMar, 13, 1, 1989080); },
         "MAG1989/BOU/BOU89MAR.bin day 13: day code 1989080 is out of sequence (1989072 expected)"},
        {"a day code of another year", [](const VolumeCopy& v) { v.set_word(kMar, 13, 1, 1988072); },
         "MAG1989/BOU/BOU89MAR.bin day 13: day code 1988072 is of another year"},
        {"a station word of another observatory",
         [](const VolumeCopy& v) { v.set_word(kMar, 5, 0, int32_t(' ' | 'F' << 8 | 'R' << 16 | 'D' << 24)); },
         "MAG1989/BOU/BOU89MAR.bin day 5: station word names \"FRD\", not BOU"},
        {"an impossible minute value", [](const VolumeCopy& v) { v.set_word(kMar, 2, 16 + 61, 800000); },
         "MAG1989/BOU/BOU89MAR.bin day 2: H at 01:01: 80000.0 nT is outside the possible"},
        {"an impossible declination", [](const VolumeCopy& v) { v.set_word(kMar, 2, 16 + 1440 + 5, -200000); },
         "MAG1989/BOU/BOU89MAR.bin day 2: D at 00:05: -20000.0 minutes of arc is outside the possible"},
        {"an hourly mean off its minutes",
         [](const VolumeCopy& v) { v.set_word(kMar, 3, 5776 + 2 * 24 + 5, v.word(kMar, 3, 5776 + 2 * 24 + 5) + 50); },
         "MAG1989/BOU/BOU89MAR.bin day 3: Z hourly mean of hour 05 is"},
        {"a daily mean off its minutes",
         [](const VolumeCopy& v) { v.set_word(kMar, 4, 5872 + 3, v.word(kMar, 4, 5872 + 3) - 30); },
         "MAG1989/BOU/BOU89MAR.bin day 4: F daily mean is"},
        {"a K-value that is none", [](const VolumeCopy& v) { v.set_word(kMar, 6, 5876 + 2, 95); },
         "MAG1989/BOU/BOU89MAR.bin day 6: K-value of 06-09 is 95 (tenths): no K-index"},
        {"a K-index line missing",
         [](const VolumeCopy& v) { replace_kindex_line(v, 72 + kH - 1, std::string(78, ' ')); },
         "MAG1989/BOU/BOU89K.dka day 72: no K-index line for the day"},
        {"a K-index item malformed",
         [](const VolumeCopy& v) {
             std::string line = kindex_line(v, 40 + kH - 1);
             const size_t k = line.find('.', 20);   // the first K after the date and day
             line[k - 1] = 'x';
             replace_kindex_line(v, 40 + kH - 1, line);
         },
         "MAG1989/BOU/BOU89K.dka day 40: " + line_no(40) + "K-index 1 \""},
        {"a K-index line cut short",
         [](const VolumeCopy& v) { replace_kindex_line(v, 41 + kH - 1, kindex_line(v, 41 + kH - 1).substr(0, 70)); },
         "MAG1989/BOU/BOU89K.dka day 41: " + line_no(41) + "70 characters, not 78"},
        {"a K-index line of the wrong date",
         [](const VolumeCopy& v) {
             std::string line = kindex_line(v, 42 + kH - 1);
             line.replace(line.find("-FEB-"), 5, "-MAR-");
             replace_kindex_line(v, 42 + kH - 1, line);
         },
         "MAG1989/BOU/BOU89K.dka day 42: " + line_no(42) + "date \"11-MAR-89\" is not 11-FEB-89"},
        {"the K-index file missing", [](const VolumeCopy& v) { fs::remove(v.file(kK)); },
         "MAG1989/BOU/BOU89K.dka: the K-index file is not on the volume"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VolumeCopy v;
        c.damage(v);
        const Result r = run_varno({"check", v.str()});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        bool found = false;
        for (const auto& line : lines_of(r.out))
            if (line.rfind(c.expected_line, 0) == 0) found = true;
        EXPECT_TRUE(found) << "expected a line starting \"" << c.expected_line << "\" in:\n" << r.out;
    }
}

TEST(VarnoCheck, ExitStatusTwoWhenTheVolumeCannotBeRead) {
    TempDir empty;
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"check", (empty.path() / "nowhere").string()}, "nowhere: no such file or directory"},
        {{"check", empty.str()}, "no MAG<year> directories: not a data volume"},
        {{"check"}, "VOLUME is required"},
        {{"check", empty.str(), "--bogus"}, "--bogus"},
    };
    for (const auto& [args, message] : cases) {
        const Result r = run_varno(args);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    }
}

} // namespace
