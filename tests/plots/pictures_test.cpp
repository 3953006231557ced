// The two built-in pictures: their PCX form, an independent reader's view of
// them, and where the program shows them (start-up, the map key V).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "pillow.h"
#include "plots/pcx.h"
#include "plots/pictures.h"
#include "plots/plots.h"
#include "ui/home.h"
#include "tellux_test.h"

using namespace telluxtest;

namespace {

uint16_t field16(std::span<const uint8_t> p, size_t at) { return uint16_t(p[at] | p[at + 1] << 8); }

struct Picture {
    const char* name;
    std::span<const uint8_t> bytes;
    std::array<uint8_t, 16> palette;
};

std::vector<Picture> pictures() {
    auto startup_palette = pc::EgaSurface::kDefaultPalette;
    startup_palette[4] = 0x20;   // (85, 0, 0)
    return {{"startup", tellux::startup_picture(), startup_palette},
            {"map", tellux::map_picture(), pc::EgaSurface::kDefaultPalette}};
}

// The page a picture gives on a cleared page.
pc::EgaSurface shown(std::span<const uint8_t> bytes) {
    pc::EgaSurface ega;
    EXPECT_TRUE(tellux::show_pcx_image(ega, bytes, 0));
    return ega;
}

TEST(BuiltInPictures, HeaderPaletteAndAnIndependentReaderAgree) {
    const auto dir = std::filesystem::temp_directory_path() / ("tellux-pictures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const auto& p : pictures()) {
        SCOPED_TRACE(p.name);
        ASSERT_GT(p.bytes.size(), 128u);
        EXPECT_EQ(p.bytes[0], 10);
        EXPECT_EQ(p.bytes[2], 1);
        EXPECT_EQ(p.bytes[3], 1);
        EXPECT_EQ(field16(p.bytes, 4), 0);
        EXPECT_EQ(field16(p.bytes, 6), 0);
        EXPECT_EQ(field16(p.bytes, 8), 639);
        EXPECT_EQ(field16(p.bytes, 10), 349);
        EXPECT_EQ(p.bytes[65], 4);
        EXPECT_EQ(field16(p.bytes, 66), 80);
        EXPECT_EQ(field16(p.bytes, 68), 9);
        EXPECT_EQ(field16(p.bytes, 70), 350);

        const pc::EgaSurface ega = shown(p.bytes);
        EXPECT_EQ(ega.palette, p.palette);

        const auto file = dir / (std::string(p.name) + ".pcx");
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(p.bytes.data()),
                                                    std::streamsize(p.bytes.size()));
        const auto pixels = pillow::read(file);
        ASSERT_TRUE(pixels.ok) << pixels.error;
        ASSERT_EQ(pixels.width, 640);
        ASSERT_EQ(pixels.height, 350);
        int wrong = 0;
        for (int y = 0; y < 350; ++y)
            for (int x = 0; x < 640; ++x) wrong += pixels.at(x, y) != ega.pixel(0, x, y);
        EXPECT_EQ(wrong, 0);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(pixels.palette_rgb(i), pc::EgaSurface::ega_to_rgb(p.palette[size_t(i)])) << i;
    }
    std::filesystem::remove_all(dir);
}

TEST(BuiltInPictures, TheirGroundColours) {
    const pc::EgaSurface startup = shown(tellux::startup_picture());
    EXPECT_EQ(startup.pixel(0, 2, 2), 0);       // black
    EXPECT_EQ(startup.pixel(0, 2, 340), 7);     // the grey bar
    const pc::EgaSurface map = shown(tellux::map_picture());
    EXPECT_EQ(map.pixel(0, 2, 150), 9);         // light blue
    EXPECT_EQ(map.pixel(0, 400, 150), 2);       // Kansas is green
}

// The pictures are made by tools/make_pictures from the boundary data; made
// again, they come out byte for byte as committed.
TEST(BuiltInPictures, TheirMakerGivesTheSameBytesAgain) {
#ifndef TELLUX_MAKE_PICTURES
    GTEST_SKIP() << "make_pictures is not built (it needs libnetcdf-dev)";
#else
    const auto dir = std::filesystem::temp_directory_path() / ("tellux-make-pictures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string command = std::string(TELLUX_MAKE_PICTURES) + " --out '" + dir.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    const auto startup = tellux::startup_picture();
    const auto map = tellux::map_picture();
    EXPECT_EQ(read(dir / "startup.pcx"), std::vector<uint8_t>(startup.begin(), startup.end()));
    EXPECT_EQ(read(dir / "map.pcx"), std::vector<uint8_t>(map.begin(), map.end()));
    // Their words, as the program records them.
    const auto source = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "plots/pictures";
    for (const char* texts : {"startup_texts.inc", "map_texts.inc"}) EXPECT_EQ(read(dir / texts), read(source / texts)) << texts;
    std::filesystem::remove_all(dir);
#endif
}

// What the headless display showed while the program waited for a key in
// graphics mode: the visual page and the palette at the last such wait.
struct GraphicsWait {
    int waits = 0;
    std::vector<uint8_t> planes[4];
    std::array<uint8_t, 16> palette{};
    std::vector<pc::PageText> texts;
};

std::shared_ptr<GraphicsWait> watch_graphics(Session& run) {
    auto seen = std::make_shared<GraphicsWait>();
    run.pc.front.on_present = [seen](const pc::Machine& m) {
        if (m.video_mode() != pc::kModeEga640x350) return;
        ++seen->waits;
        for (int p = 0; p < 4; ++p)
            seen->planes[p].assign(m.ega.plane(m.ega.visual_page, p), m.ega.plane(m.ega.visual_page, p) + 28000);
        seen->palette = m.ega.palette;
        seen->texts = m.ega.texts[size_t(m.ega.visual_page & 1)];
    };
    return seen;
}

bool shows_picture(const GraphicsWait& seen, std::span<const uint8_t> picture) {
    const pc::EgaSurface expected = shown(picture);
    for (int p = 0; p < 4; ++p)
        if (!std::equal(seen.planes[p].begin(), seen.planes[p].end(), expected.plane(0, p))) return false;
    return true;
}

TEST(ViewMap, FromAPlotShowsTheMapAndLeavesGraphicsModeOn) {
    Session run;
    auto& t = run.t();
    t.graphics_available = 1;
    // Called from a plot: graphics mode, the plot on page 1.
    run.machine().set_video_mode(pc::kModeEga640x350);
    run.machine().ega.visual_page = 1;
    auto seen = watch_graphics(run);
    run.machine().keyboard.push(ch('z'));   // typed before: not the key that ends the map
    run.press(ch('x'));
    int result = 0;
    ASSERT_TRUE(run.call([&] { result = tellux::view_map(t, 0); }));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(shows_picture(*seen, tellux::map_picture()));
    EXPECT_EQ(seen->palette, pc::EgaSurface::kDefaultPalette);
    // Its words are on the page as texts: the places' names among them.
    const auto& texts = tellux::map_picture_texts();
    EXPECT_TRUE(std::equal(texts.begin(), texts.end(), seen->texts.begin(), seen->texts.end()));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const pc::PageText& t) { return t.text == "Fredericksburg"; }));
    EXPECT_EQ(run.machine().video_mode(), pc::kModeEga640x350);
    EXPECT_EQ(run.machine().ega.visual_page, 0);   // the plot draws its page again
    EXPECT_EQ(run.machine().keyboard.queued(), 0u);
}

// At start-up with graphics the picture is on the screen while the program
// waits; a key typed before it was drawn does not end it.
TEST(StartUpPicture, ShownUntilAKeyTypedAfterItThenHome) {
    Session run;
    ASSERT_TRUE(run.add_volume());
    run.pc.front.graphics = true;
    auto seen = watch_graphics(run);
    run.machine().keyboard.push(key::kEnter);   // typed ahead: discarded
    run.press(kAltE);                           // ends the picture (any key), then HOME waits
    EXPECT_EQ(run.pc.run(tellux::tellux_main), pc::ProgramEnd::Why::script_done);
    EXPECT_TRUE(shows_picture(*seen, tellux::startup_picture()));
    EXPECT_EQ(seen->waits, 1);
    EXPECT_TRUE(std::any_of(seen->texts.begin(), seen->texts.end(),
                            [](const pc::PageText& t) { return t.text == "PRESS ANY KEY TO CONTINUE"; }));
    EXPECT_EQ(run.machine().video_mode(), pc::kModeText80);
    EXPECT_TRUE(run.shows("QUENDRA - VARNO"));
    EXPECT_TRUE(run.shows("EXECUTE"));
}

// The text screens shown at each wait for a key, and whether the map was on
// the screen in between.
struct Waits {
    std::vector<std::string> text;      // dumps of the text-mode waits, in order
    std::vector<size_t> map_after;      // text waits seen before each graphics wait
};

// V on the HOME screen and on each text module: the map, then the same screen.
TEST(ViewMap, HomeAndTextModulesComeBackToTheSameScreen) {
    struct Case {
        const char* where;
        int mode;   // 0: the HOME screen
    };
    for (const Case c : {Case{"HOME", 0}, Case{"mean hourly text", 5}, Case{"one-minute text", 4},
                         Case{"K-index text", 3}}) {
        SCOPED_TRACE(c.where);
        Session run;
        ASSERT_TRUE(run.add_volume({1989}, {"BOU"}, {1}));
        run.pc.front.graphics = true;
        auto& t = run.t();
        t.graphics_available = 1;
        run.select(1989, "BOU", "Boulder, CO", 0, 5, 0, 6);
        auto waits = std::make_shared<Waits>();
        run.pc.front.on_present = [waits](const pc::Machine& m) {
            if (m.video_mode() == pc::kModeEga640x350)
                waits->map_after.push_back(waits->text.size());
            else
                waits->text.push_back(pc::screen_dump(m));
        };
        run.press_on_read({ch('v'), ch('x')});
        if (c.mode == 0) {
            std::strcpy(t.home_year_text, "1989");
            t.ui.show_choices = 1;   // as after the first return
            EXPECT_FALSE(run.call([&] {
                int mode = -1;
                while (tellux::home_screen(t, mode) == 1) {
                }
            }));
        } else {
            run.press_on_read({key::kEsc});
            ASSERT_TRUE(run.call([&] { tellux::run_text_mode(t, c.mode); })) << run.dump();
        }
        ASSERT_EQ(waits->map_after.size(), 1u);
        const size_t before = waits->map_after[0];
        ASSERT_GE(before, 1u);
        ASSERT_GT(waits->text.size(), before);
        EXPECT_EQ(waits->text[before], waits->text[before - 1]);
    }
}

} // namespace
