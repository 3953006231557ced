// varno plot: the page is TELLUX's own. Its PCX is byte for byte the picture
// the plot modules' S key saves of the same day or month; the PNG is the
// screen; bad requests are refused with a line naming the argument.
#include <cctype>

#include "core/main_loop.h"
#include "data/observatories.h"
#include "tellux_test.h"
#include "varno_fixture.h"

namespace {

using namespace varnotest;
using telluxtest::ch;

// The picture TELLUX saves with S in output mode `mode` for a range of
// March 1989 of BOU, and the volume it was drawn from.
struct SavedByTellux {
    telluxtest::Session run;
    std::string picture;
    SavedByTellux(int mode, int first_day, int last_day, const std::vector<uint16_t>& keys_before_save = {}) {
        run.pc.front.graphics = true;
        std::string error;
        EXPECT_TRUE(run.add_volume({1989}, {"BOU"}, {3}, &error)) << error;
        tellux::Tellux& t = run.t();
        auto& g = t.pc.graphics;
        g.register_driver();
        g.init(g.detect());
        g.restore_text_mode();
        t.graphics_available = 1;
        run.select(1989, "BOU", "", 2, first_day, 2, last_day);
        tellux::store_observatory(t.sel, 0);   // as the OBSERVATORY menu leaves it
        for (uint16_t k : keys_before_save) run.press(k);
        run.press({ch('s')});
        run.call([&] { tellux::run_plot_mode(t, mode); });   // ends when the keys run out
        for (const auto& entry : fs::directory_iterator(run.pc.dir('C'))) {
            std::string name = entry.path().filename().string();
            for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
            if (name == "BOU8903A.PCX") picture = slurp(entry.path());
        }
    }
    std::string volume() { return run.pc.dir('L').string(); }
};

TEST(VarnoPlot, PcxIsThePictureTheSKeySaves) {
    const struct {
        const char* name;
        int mode, first, last;
        std::vector<uint16_t> keys;
        std::vector<std::string> args;
    } cases[] = {
        {"one-minute plot, four elements", 1, 13, 13, {}, {"--day", "1989-03-13"}},
        {"mean hourly plot of the month", 2, 1, 31, {}, {"--hourly", "--month", "1989-03"}},
        {"a month alone is its mean hourly plot", 2, 1, 31, {}, {"--month", "1989-03"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SavedByTellux tellux_run(c.mode, c.first, c.last, c.keys);
        ASSERT_GT(tellux_run.picture.size(), 128u);
        TempDir out;
        std::vector<std::string> args = {"plot", tellux_run.volume(), "--obs", "BOU", "-o", (out.path() / "p.pcx").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = run_varno(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(slurp(out.path() / "p.pcx") == tellux_run.picture);
    }
}

TEST(VarnoPlot, PngIsTheScreenAndNeedsForceToReplace) {
    VolumeCopy v;
    TempDir out;
    const std::string png = (out.path() / "storm.png").string();
    Result r = run_varno({"plot", v.str(), "--obs", "BOU", "--day", "1989-03-13", "--component", "h", "--kindex", "-o", png});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = slurp(png);
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // Width and height in the IHDR chunk: 640 x 350.
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    EXPECT_EQ(be32(16), 640u);
    EXPECT_EQ(be32(20), 350u);
    // The pixels' shape, so that a viewer shows the page 4:3: 3 x 640 to 4 x 350 a unit.
    const size_t phys = bytes.find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    EXPECT_EQ(be32(phys + 4), 3u * 640u);
    EXPECT_EQ(be32(phys + 8), 4u * 350u);
    // The figure: no key bars, square pixels in the monitor's shape.
    const std::string figure = (out.path() / "figure.png").string();
    r = run_varno({"plot", v.str(), "--obs", "BOU", "--day", "1989-03-13", "--figure", "-o", figure});
    ASSERT_EQ(r.status, 0) << r.err;
    {
        const std::string f = slurp(figure);
        auto f32 = [&](size_t at) {
            return uint32_t(uint8_t(f[at])) << 24 | uint32_t(uint8_t(f[at + 1])) << 16 |
                   uint32_t(uint8_t(f[at + 2])) << 8 | uint32_t(uint8_t(f[at + 3]));
        };
        EXPECT_EQ(f32(16), 1920u);
        EXPECT_EQ(f32(20), 1358u);   // 330 rows of 1.37 times three
        EXPECT_EQ(f.find("pHYs"), std::string::npos);
    }
    r = run_varno({"plot", v.str(), "--obs", "BOU", "--day", "1989-03-13", "--figure", "-o", figure + ".pcx"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--figure is a PNG"), std::string::npos) << r.err;
    r = run_varno({"plot", v.str(), "--obs", "BOU", "--day", "1989-03-13", "-o", png});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "varno: " + png + " exists (give --force to replace it)\n");
    EXPECT_TRUE(slurp(png) == bytes);
}

TEST(VarnoPlot, RefusedRequestsNameTheArgument) {
    VolumeCopy v;
    TempDir out;
    const std::string file = (out.path() / "x.png").string();
    const std::vector<std::pair<std::vector<std::string>, std::string>> usage = {
        {{"--obs", "BOU", "-o", file}, "plot needs --day YYYY-MM-DD"},
        {{"--obs", "BOU", "--day", "1989-13-01", "-o", file}, "--day: \"1989-13-01\" is no day"},
        {{"--obs", "BOU", "--hourly", "--day", "1989-03-01", "-o", file}, "--hourly plots a month"},
        {{"--obs", "BOU", "--month", "1989-03", "--day", "1989-03-01", "-o", file}, "not both"},
        {{"--obs", "BOU", "--hourly", "-o", file}, "--hourly needs --month"},
        {{"--obs", "BOU", "--day", "1989-03-01", "--component", "Q", "-o", file}, "--component: \"Q\""},
        {{"--obs", "BOU", "--day", "1989-03-01", "--kindex", "-o", file}, "--kindex shows the K-indices"},
        {{"--obs", "BOU", "--day", "1989-03-01", "-o", (out.path() / "x.gif").string()}, "must end in .png or .pcx"},
        {{"--obs", "BOU,FRD", "--day", "1989-03-01", "-o", file}, "--obs"},
    };
    for (const auto& [extra, message] : usage) {
        std::vector<std::string> args = {"plot", v.str()};
        args.insert(args.end(), extra.begin(), extra.end());
        const Result r = run_varno(args);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    }
    const std::vector<std::pair<std::vector<std::string>, std::string>> lacking = {
        {{"--obs", "BOU", "--day", "1989-04-01", "-o", file}, "MAG1989/BOU/BOU89APR.bin is not on the volume"},
        {{"--obs", "BOU", "--day", "1989-03-01", "--component", "X", "-o", file},
         "--component X: the elements of MAG1989/BOU/BOU89MAR.bin are HDZF"},
    };
    for (const auto& [extra, message] : lacking) {
        std::vector<std::string> args = {"plot", v.str()};
        args.insert(args.end(), extra.begin(), extra.end());
        const Result r = run_varno(args);
        EXPECT_EQ(r.status, 1) << message;
        EXPECT_EQ(r.err, "varno: " + message + "\n");
    }
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
