// varno on the CD itself: an ISO image of the volume and the same disc as
// cue/bin give what the directory gives; a damaged disc is named.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "cd_images.h"
#include "varno_fixture.h"

namespace varnotest {
namespace {

struct Discs {
    TempDir dir;
    fs::path volume, iso, cue;
    Discs() {
        volume = generated_volume({1989}, {"BOU"}, {1, 2});
        iso = cdtest::make_iso(volume, dir.path() / "volume.iso");
        cue = cdtest::make_cue(iso, dir.path() / "volume.cue");
    }
};

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(uint8_t(c)));
    return s;
}

// The listing without the lines that name the source and its label; a
// disc's names are upper case, as stored on it.
std::string holdings(const std::string& info) {
    std::string out;
    for (const std::string& line : lines_of(info))
        if (line.rfind("Volume", 0) != 0 && line.rfind("Label", 0) != 0) out += upper(line) + "\n";
    return out;
}

TEST(VarnoDisc, ImageAndCueSheetGiveWhatTheDirectoryGives) {
    Discs d;
    const struct {
        const char* name;
        std::vector<std::string> args;   // after the volume
    } commands[] = {
        {"check", {}},
        {"iaga2002 minutes", {"--obs", "BOU", "--from", "1989-01-30", "--to", "1989-02-02", "--out", "-"}},
        {"iaga2002 hours", {"--obs", "BOU", "--from", "1989-01-01", "--to", "1989-02-28", "--interval", "hour",
                            "--out", "-"}},
        {"csv", {"--obs", "BOU", "--from", "1989-01-31", "--to", "1989-02-01", "--format", "csv", "--out", "-"}},
        {"wdc", {"--obs", "BOU", "--from", "1989-01-31", "--to", "1989-02-01", "--format", "wdc", "--out", "-"}},
    };
    for (const auto& c : commands) {
        auto run_on = [&](const fs::path& source) {
            std::vector<std::string> args = {c.args.empty() ? "check" : "export", source.string()};
            args.insert(args.end(), c.args.begin(), c.args.end());
            return run_varno(args);
        };
        const Result directory = run_on(d.volume);
        ASSERT_EQ(directory.status, 0) << c.name << ": " << directory.err;
        ASSERT_FALSE(directory.out.empty() && c.args.size()) << c.name;
        for (const fs::path& disc : {d.iso, d.cue}) {
            const Result r = run_on(disc);
            EXPECT_EQ(r.status, 0) << c.name << " " << disc << ": " << r.err;
            EXPECT_TRUE(r.out == directory.out) << c.name << " " << disc;
        }
    }
    const Result directory = run_varno({"info", d.volume.string()});
    for (const fs::path& disc : {d.iso, d.cue}) {
        const Result r = run_varno({"info", disc.string()});
        EXPECT_EQ(r.status, 0) << disc << ": " << r.err;
        EXPECT_EQ(r.err, "") << disc;
        EXPECT_NE(r.out.find("Label    VOROVI1"), std::string::npos) << r.out;
        EXPECT_EQ(holdings(r.out), holdings(directory.out)) << disc;
    }
}

TEST(VarnoDisc, ADamagedDiscIsNamedAndReadWithoutWhatIsDamaged) {
    Discs d;
    std::string bytes = cdtest::read_bytes(d.iso);
    cdtest::set_extent(bytes, cdtest::record_of(bytes, "BOU89FEB.BIN;1"), 0x7FFFFFF0);
    const fs::path damaged = d.dir.path() / "damaged.iso";
    cdtest::write_bytes(damaged, bytes);
    const std::string told = damaged.string() + ": /MAG1989/BOU/BOU89FEB.BIN: the file lies beyond the end of the image";

    const Result check = run_varno({"check", damaged.string()});
    EXPECT_EQ(check.status, 1) << check.err;
    EXPECT_NE(check.out.find(told), std::string::npos) << check.out;
    const Result info = run_varno({"info", damaged.string()});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.err.find(told), std::string::npos) << info.err;
    EXPECT_NE(info.out.find("JAN "), std::string::npos) << info.out;   // January only
    EXPECT_EQ(info.out.find("JAN-FEB"), std::string::npos) << info.out;

    // Nothing readable at all: the reason, exit status 2.
    cdtest::write_bytes(damaged, std::string(40000, '\0'));
    const Result none = run_varno({"info", damaged.string()});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find(damaged.string() + ": not an ISO 9660 image"), std::string::npos) << none.err;
}

} // namespace
} // namespace varnotest
