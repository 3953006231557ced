// A damaged volume: month files of a size no month has are named and not
// read (a sparse 5 GiB file costs nothing), and text words of the records
// leave varno only as printable characters, wherever they go.
#include <fcntl.h>
#include <unistd.h>

#include "varno_fixture.h"

namespace {

using namespace varnotest;

const std::string kMar = "MAG1989/BOU/BOU89MAR.bin";
constexpr long long kRecord = 23552;

// Every byte printable ASCII or a line end.
std::string first_unprintable(const std::string& text, bool cr_allowed = false) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 32 || c > 126) && c != '\n' && !(cr_allowed && c == '\r'))
            return "byte " + std::to_string(unsigned(c)) + " at " + std::to_string(i) + " of: " + text.substr(i > 40 ? i - 40 : 0, 80);
    }
    return {};
}

void set_size(const VolumeCopy& v, const std::string& relative, long long bytes) {
    const int fd = ::open(v.file(relative).c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t(bytes)), 0);
    ::close(fd);
}

int32_t text_word(const char (&bytes)[5]) {
    return int32_t(uint32_t(uint8_t(bytes[0])) | uint32_t(uint8_t(bytes[1])) << 8 | uint32_t(uint8_t(bytes[2])) << 16 |
                   uint32_t(uint8_t(bytes[3])) << 24);
}

TEST(VarnoDamage, MonthFilesOfASizeNoMonthHasAreNamedAndNotRead) {
    const struct {
        const char* name;
        long long bytes;
        std::string damage;
    } cases[] = {
        {"cut inside a record", 20 * kRecord + 5,
         "471045 bytes is not a whole number of day records (23552 bytes each): damaged, not read"},
        {"a record more than the month has", 32 * kRecord,
         "753664 bytes is more than the 31 day records of March 1989 (730112 bytes): damaged, not read"},
        {"5 GiB (sparse)", 5LL << 30,
         "5368709120 bytes is not a whole number of day records (23552 bytes each): damaged, not read"},
        {"5 GiB of whole records (sparse)", (5LL << 30) / kRecord * kRecord,
         "5368701952 bytes is more than the 31 day records of March 1989 (730112 bytes): damaged, not read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VolumeCopy v;
        set_size(v, kMar, c.bytes);
        const std::string told = kMar + ": " + c.damage;

        Result r = run_varno({"check", v.str()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(lines_of(r.out), std::vector<std::string>{told});

        r = run_varno({"info", v.str()});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "varno: " + told + "\n");
        EXPECT_NE(r.out.find("  BOU  -     none             0 days"), std::string::npos) << r.out;

        for (const char* format : {"iaga2002", "csv", "wdc"}) {
            r = run_varno({"export", v.str(), "--obs", "BOU", "--from", "1989-03-01", "--to", "1989-03-31", "--format",
                           format, "--out", "-"});
            EXPECT_EQ(r.status, 1) << format;
            EXPECT_EQ(lines_of(r.err).front(), "varno: BOU 1989-03-01 to 1989-03-31 skipped: " + told) << format;
        }
        TempDir out;
        r = run_varno({"plot", v.str(), "--obs", "BOU", "--day", "1989-03-13", "-o", (out.path() / "p.png").string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "varno: " + told + "\n");
    }
}

TEST(VarnoDamage, AHugeKIndexFileIsNamedAndNotRead) {
    VolumeCopy v;
    set_size(v, "MAG1989/BOU/BOU89K.dka", 5LL << 30);
    const std::string told = "MAG1989/BOU/BOU89K.dka: 5368709120 bytes is far more than a year of "
                             "K-index lines: damaged, not read";
    Result r = run_varno({"check", v.str()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_of(r.out), std::vector<std::string>{told});
    r = run_varno({"info", v.str()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "varno: MAG1989/BOU/BOU89K.dka: 5368709120 bytes is far more than a year of K-index lines: "
                     "damaged, not read\n");
}

// The instrumentation word of the fuzzer's finding (bytes C9 83 07: a
// character to a UTF-8 reader, so the header line came out one byte long),
// an escape sequence in the origination word, and both in every output.
TEST(VarnoDamage, TextWordsLeaveVarnoPrintable) {
    const struct {
        const char* name;
        int word;
        char bytes[5];
        const char* iaga_line;   // the header or comment line that carries it
    } cases[] = {
        {"instrumentation C9 83 07", 9, "\xC9\x83\x07", " # Instrumentation      \\xC9\\x83\\x07"},
        {"origination ESC [2J", 6, "\x1B[2J", " Source of Data         \\x1B[2J"},
        {"station word ESC [2J", 0, "\x1B[2J", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VolumeCopy v;
        for (int day = 1; day <= 31; ++day) v.set_word(kMar, day, c.word, text_word(c.bytes));
        const std::vector<std::vector<std::string>> commands = {
            {"info", v.str()},
            {"info", v.str(), "--json"},
            {"check", v.str()},
            {"export", v.str(), "--obs", "BOU", "--from", "1989-03-13", "--out", "-"},
            {"export", v.str(), "--obs", "BOU", "--from", "1989-03-13", "--interval", "day", "--out", "-"},
            {"export", v.str(), "--obs", "BOU", "--from", "1989-03-13", "--format", "csv", "--out", "-"},
            {"export", v.str(), "--obs", "BOU", "--from", "1989-03-13", "--format", "wdc", "--out", "-"},
        };
        for (const auto& args : commands) {
            const Result r = run_varno(args);
            const bool wdc = args.back() == "-" && args[args.size() - 3] == "wdc";
            EXPECT_EQ(first_unprintable(r.out, wdc), "") << args[0] << " " << args.back();
            EXPECT_EQ(first_unprintable(r.err), "") << args[0] << " " << args.back();
            if (args[0] == "export" && !wdc && args[args.size() - 3] != "csv") {
                ASSERT_EQ(r.status, 0) << r.err;
                bool found = !c.iaga_line;
                for (const auto& line : lines_of(r.out)) {
                    EXPECT_EQ(line.size(), 70u) << line;
                    if (c.iaga_line && line.rfind(c.iaga_line, 0) == 0) found = true;
                }
                EXPECT_TRUE(found) << r.out.substr(0, 1500);
            }
        }
    }
}

// An orientation word that is neither HDZF nor XYZF: the record is damaged,
// and its word is shown only printable.
TEST(VarnoDamage, AnOrientationWordOfNoKnownElementsIsDamage) {
    VolumeCopy v;
    v.set_word(kMar, 13, 5, text_word("\x1B[2J"));
    v.set_word(kMar, 14, 5, text_word("HDZX"));
    const std::string word = "orientation word \"\\x1B[2J\" is neither HDZF nor XYZF";

    Result r = run_varno({"info", v.str()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "varno: " + kMar + " day 13: " + word + ": damaged (and 1 more days)\n");
    EXPECT_NE(r.out.find("  BOU  HDZF  MAR             31 days  missing minutes H "), std::string::npos) << r.out;
    r = run_varno({"info", v.str(), "--json"});
    EXPECT_NE(r.out.find("\"orientation\": [\"HDZF\"]"), std::string::npos) << r.out;

    r = run_varno({"check", v.str()});
    EXPECT_NE(r.out.find(kMar + " day 13: " + word + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(kMar + " day 14: orientation word \"HDZX\" is neither HDZF nor XYZF\n"), std::string::npos);

    r = run_varno({"export", v.str(), "--obs", "BOU", "--from", "1989-03-12", "--to", "1989-03-15", "--format", "csv",
                   "--out", "-"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(lines_of(r.err), (std::vector<std::string>{
                                   "varno: BOU 1989-03-13 skipped: " + kMar + ": the record of day 13 is damaged: its " + word,
                                   "varno: BOU 1989-03-14 skipped: " + kMar +
                                       ": the record of day 14 is damaged: its orientation word \"HDZX\" is neither HDZF nor XYZF",
                               }));
    EXPECT_EQ(lines_of(r.out).size(), 1u + 2 * 1440 + 1 + 2);   // days 12 and 15, and their K-indices
}

} // namespace
