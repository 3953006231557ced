// The plots' OBSERVATORY menu on the graphics page: its keys, what it leaves
// behind, the information box on F1 and the map on V.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/exit_codes.h"
#include "data/observatories.h"
#include "plots/pcx.h"
#include "plots/pictures.h"
#include "plots/plots.h"
#include "tellux_test.h"

using namespace telluxtest;

namespace {

constexpr uint16_t kF1 = 0x3B00;

// A plot on the screen: graphics set up as run_plot_mode leaves them, and
// a page that is not blank, so that what the menu puts back can be seen.
class Menu : public Session {
public:
    explicit Menu(int year = 1989) {
        EXPECT_TRUE(add_volume({year}, {"BOU", "DLR"}, {1}));
        pc.front.graphics = true;
        auto& g = machine().graphics;
        g.init(pc::Adapter::ega_colour);
        t().graphics_available = 1;
        select(year, "BOU", "Boulder, CO", 0, 5, 0, 6);
        for (int y = 0; y < 350; ++y)
            for (int x = 0; x < 640; ++x) machine().ega.set_pixel(0, x, y, (x / 7 + y / 5) % 16);
        g.set_colour(14);
        record();
    }
    int open() {
        int result = 0;
        returned = call([&] { result = tellux::graphic_observatory_menu(t(), 0); });
        return result;
    }
    // The entry whose bar is light grey at each wait for a key.
    void record() {
        pc.front.on_present = [this](const pc::Machine& m) {
            if (m.video_mode() != pc::kModeEga640x350) return;
            int lit = -1;
            for (int i = 0; i < tellux::kObservatoryCount; ++i)
                if (m.ega.pixel(0, 229, 21 + 12 * i) == 7) lit = lit == -1 ? i : -2;
            highlighted.push_back(lit);
            texts.push_back(m.graphics.texts(0));
            pages.push_back(plane_copy(m));
        };
    }
    static std::vector<uint8_t> plane_copy(const pc::Machine& m) {
        std::vector<uint8_t> all;
        for (int p = 0; p < 4; ++p) all.insert(all.end(), m.ega.plane(0, p), m.ega.plane(0, p) + 28000);
        return all;
    }
    // The colour a text was drawn in at a wait, -1 when it was not there.
    int drawn_in(size_t wait, const std::string& s) const {
        for (const auto& w : texts[wait])
            if (w.text == s) return w.colour;
        return -1;
    }
    bool drew(size_t wait, const std::string& s) const { return drawn_in(wait, s) >= 0; }
    bool returned = false;
    std::vector<int> highlighted;
    std::vector<std::vector<pc::PageText>> texts;
    std::vector<std::vector<uint8_t>> pages;
};

TEST(GraphicObservatoryMenu, ArrowsWrapAroundAndEscLeavesThePageAsItWas) {
    Menu run;
    const auto before = Menu::plane_copy(run.machine());
    run.t().ui.graphic_obs_index = 0;
    run.press({key::kUp, key::kDown, key::kDown, key::kDown, key::kUp, key::kEsc});
    EXPECT_EQ(run.open(), -1);
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(run.highlighted, (std::vector<int>{0, 12, 0, 1, 2, 1}));
    EXPECT_TRUE(run.drew(0, " BOU Boulder, CO       "));
    EXPECT_TRUE(run.drew(0, " TUC Tucson, AZ        "));
    EXPECT_EQ(Menu::plane_copy(run.machine()), before);
    EXPECT_EQ(run.t().ui.graphic_obs_index, 0);
    EXPECT_EQ(run.machine().graphics.colour(), 14);
}

TEST(GraphicObservatoryMenu, EnterTakesTheObservatoryAndOpensItsFiles) {
    Menu run;
    run.t().ui.graphic_obs_index = 2;
    run.press({key::kDown, key::kDown, key::kEnter});   // BSL, CMO, DLR
    EXPECT_EQ(run.open(), 1);
    ASSERT_TRUE(run.returned) << run.dump();
    const auto& t = run.t();
    EXPECT_EQ(t.ui.graphic_obs_index, 4);
    EXPECT_STREQ(t.sel.obs_id, "DLR");
    EXPECT_EQ(std::string(t.sel.obs_name), "Del Rio, TX" + std::string(11, ' '));
    EXPECT_EQ(std::string(t.home_obs_text), " Del Rio, TX" + std::string(11, ' '));
    EXPECT_NE(t.data.data_stream[0], nullptr);
    // The page is cleared for the new plot.
    const auto page = Menu::plane_copy(run.machine());
    EXPECT_TRUE(std::all_of(page.begin(), page.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(run.machine().graphics.colour(), 14);
}

TEST(GraphicObservatoryMenu, BayStLouisCannotBeChosenIn1985) {
    Menu run(1985);
    run.t().ui.graphic_obs_index = 1;
    run.press({key::kDown, key::kEnter, key::kEsc});
    EXPECT_EQ(run.open(), -1);
    ASSERT_TRUE(run.returned);
    EXPECT_TRUE(run.drew(0, " BSL NO DATA AVAILABLE "));
    EXPECT_EQ(run.t().ui.graphic_obs_index, 2);   // stored, not taken
    EXPECT_STREQ(run.t().sel.obs_id, "BOU");
}

TEST(GraphicObservatoryMenu, F1ShowsTheInformationBoxAndPutsTheMenuBack) {
    Menu run;
    run.t().ui.graphic_obs_index = 2;
    run.press({kF1, ch('x'), key::kEsc});
    EXPECT_EQ(run.open(), -1);
    ASSERT_TRUE(run.returned);
    ASSERT_EQ(run.pages.size(), 3u);
    EXPECT_TRUE(run.drew(1, "BSL (formerly called NORDA)"));
    EXPECT_TRUE(run.drew(1, "Installed April 18, 1986"));
    EXPECT_EQ(run.drawn_in(1, "  STATION ID:  "), run.t().wind.textcolor);   // not the highlight's black
    EXPECT_EQ(run.pages[2], run.pages[0]);   // the box's place as it was
    EXPECT_EQ(run.highlighted[2], 2);
}

TEST(GraphicObservatoryMenu, VShowsTheMapThenTheMenuAgain) {
    Menu run;
    run.press({ch('v'), ch(' '), key::kEsc});
    EXPECT_EQ(run.open(), -1);
    ASSERT_TRUE(run.returned);
    ASSERT_EQ(run.pages.size(), 3u);
    pc::EgaSurface map;
    tellux::show_pcx_image(map, tellux::map_picture(), 0);
    std::vector<uint8_t> map_planes;
    for (int p = 0; p < 4; ++p) map_planes.insert(map_planes.end(), map.plane(0, p), map.plane(0, p) + 28000);
    EXPECT_EQ(run.pages[1], map_planes);
    EXPECT_TRUE(run.drew(2, "Press ENTER to continue!"));
    EXPECT_EQ(run.highlighted[2], 0);
}

TEST(GraphicObservatoryMenu, AltEAndAFullImageMemoryEndTheProgram) {
    struct Case {
        const char* where;
        std::vector<uint16_t> keys;
        size_t image_memory;
        int code;
    };
    const Case cases[] = {
        {"menu", {kAltE}, size_t(-1), 16},
        {"information box", {kF1, kAltE}, size_t(-1), 14},
        {"map", {ch('V'), kAltE}, size_t(-1), 26},
        {"no image memory", {}, 0, 120},
    };
    for (const auto& c : cases) {
        Menu run;
        run.machine().graphics.faults.image_memory_bytes = c.image_memory;
        for (uint16_t k : c.keys) run.press(k);
        run.open();
        EXPECT_FALSE(run.returned) << c.where;
        EXPECT_TRUE(run.exited()) << c.where;
        EXPECT_EQ(run.stdout_text(), tellux::exit_line(c.code)) << c.where;
    }
}

} // namespace
