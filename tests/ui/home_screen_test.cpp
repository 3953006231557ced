// The HOME screen: drawing, keys, the choices column and the EXECUTE checks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ui/home.h"
#include "ui/home_fixture.h"

using namespace hometest;

namespace {

constexpr uint8_t kBar = 112;
constexpr uint8_t kHotOnBar = 11 + 16 * 7;    // fgborder on light grey
constexpr uint8_t kHotOnBody = 11 + 16 * 1;   // fgborder on the body

struct Home : Program {
    int mode = -99;
    int result = -99;
    bool run_home() {
        return run([&] { result = tellux::home_screen(t(), mode); });
    }
    // The item rows 3-7: which one carries the bar.
    int highlighted() {
        int found = -1;
        for (int i = 0; i < 5; ++i)
            if (attr(4, 3 + i) == kBar) found = i;
        return found;
    }
};

TEST(HomeScreen, FirstStartDrawing) {
    Home h;
    EXPECT_FALSE(h.run_home());
    EXPECT_EQ(h.text(2, 2, 45),
              "\xC9\xCD\xCD\xCD\xCD\xCD\xCD HOME \xCD\xCD\xCD\xD1\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
              " SELECTIONS \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
    const char* items[] = {" YEAR         ", " DATE RANGE   ", " OBSERVATORY  ", " MODE-OUTPUT  ",
                           " EXECUTE      "};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(h.text(2, 3 + i, 45), std::string("\xBA ") + items[i] + "\xB3" + std::string(27, ' ') + "\xBA");
        EXPECT_EQ(h.attr(5, 3 + i), i == 0 ? kHotOnBar : kHotOnBody) << i;
        EXPECT_EQ(h.attr(6, 3 + i), i == 0 ? kBar : kBody);
    }
    EXPECT_EQ(h.text(2, 8, 45), "\xC8" + std::string(15, '\xCD') + "\xCF\xCD \x18 / \x19 - ENTER to select \xCD\xBC");
    EXPECT_EQ(h.attr(2, 2), kBody);
    EXPECT_EQ(h.highlighted(), 0);

    // Key bar from column 24, key letters in the message colour.
    EXPECT_EQ(h.text(24, 25, 56), "F1 - Help  Preferences  View map  F2 Flow Diagram  About");
    for (int col : {24, 25, 35, 48, 58, 59, 75}) EXPECT_EQ(h.attr(col, 25), 14 + 16 * 7) << col;
    for (int col : {27, 36, 49, 60, 76}) EXPECT_EQ(h.attr(col, 25), kBar) << col;

    // Nothing chosen yet: no choices column.
    for (int row = 3; row <= 7; ++row) EXPECT_EQ(h.text(19, row, 27), std::string(27, ' '));
}

TEST(HomeScreen, IncompleteEntry) {
    Home h;
    h.record();
    h.press({ch('E'), ch('x')});   // any key closes the warning
    EXPECT_FALSE(h.run_home());
    EXPECT_TRUE(h.was_shown(" INCOMPLETE ENTRY "));
    EXPECT_TRUE(h.was_shown(" One of  the  four  main  items:"));
    EXPECT_TRUE(h.was_shown(" MODE-OUTPUT was not completed."));
    EXPECT_FALSE(h.was_shown(" MISSING DATABASE "));
    EXPECT_FALSE(h.was_shown("GRAPHIC'S SYSTEM MESSAGE"));

    // The screen comes back, the mode still unset.
    EXPECT_FALSE(h.shows(" INCOMPLETE ENTRY "));
    EXPECT_EQ(h.mode, -1);
    EXPECT_EQ(h.highlighted(), 0);
}

TEST(HomeScreen, MissingDatabaseComesFirst) {
    Home h;
    auto& t = h.t();
    t.sel.year = 1985;
    std::strcpy(t.sel.obs_id, "BSL");   // range and mode still missing
    h.record();
    h.press({ch('e'), key::kEnter});
    EXPECT_FALSE(h.run_home());
    EXPECT_TRUE(h.was_shown(" MISSING DATABASE "));
    EXPECT_TRUE(h.was_shown(" BSL (Bay St. Louis) was not installed"));
    EXPECT_FALSE(h.was_shown(" INCOMPLETE ENTRY "));
    EXPECT_FALSE(h.shows(" MISSING DATABASE "));
    EXPECT_EQ(h.t().ui.show_choices, 1);
}

TEST(HomeScreen, AltEAtAWarning) {
    Home h;
    h.press({ch('E'), kAltE});
    EXPECT_FALSE(h.run_home());
    EXPECT_TRUE(h.exited());
    EXPECT_NE(h.machine().standard_output.find("HOME SCREEN MENU"), std::string::npos);
}

// Y, D, O, M in lower case, then ENTER on EXECUTE.
TEST(HomeScreen, FullSelectionExecutes) {
    Home h;
    h.press({ch('y'), key::kDown, key::kDown, key::kDown, key::kDown, key::kEnter});   // 1989
    h.press({ch('d'), ch('a'), key::kDown, key::kDown, key::kDown, key::kDown, key::kEnter, key::kRight,
             key::kDown});
    h.repeat(key::kDown, 19);
    h.press({key::kEnter});                                                             // JAN 05 to FEB 20
    h.press({ch('o'), key::kEnter});                                                    // BOU
    h.press({ch('m'), key::kDown, key::kDown, key::kDown, key::kEnter});                // mean hourly text
    h.press({key::kDown, key::kEnter});                                                 // onto EXECUTE
    ASSERT_TRUE(h.run_home());
    EXPECT_EQ(h.result, 0);
    EXPECT_EQ(h.mode, 5);
    auto& t = h.t();
    EXPECT_EQ(t.sel.year, 1989);
    EXPECT_EQ(t.sel.start, 1989005);
    EXPECT_EQ(t.sel.end, 1989051);
    EXPECT_STREQ(t.sel.obs_id, "BOU");
    EXPECT_EQ(t.ui.home_item, 3);

    // Back from the module: the choices stand beside their items, the last
    // used item is highlighted, and the letter E executes as well.
    h.press({ch('E')});
    h.mode = -1;
    ASSERT_TRUE(h.run_home());
    EXPECT_EQ(h.mode, 5);
    EXPECT_FALSE(h.run_home());
    EXPECT_EQ(h.text(19, 3, 11), " YEAR 1989 ");
    EXPECT_EQ(h.text(19, 4, 20), " JAN 05  to  FEB 20 ");
    EXPECT_EQ(h.text(19, 5, 24), " BOU Boulder, CO        ");
    EXPECT_EQ(h.text(19, 6, 27), " MEAN HOURLY VALUES - TEXT ");
    EXPECT_EQ(h.attr(20, 3), kHotOnBody);
    EXPECT_EQ(h.highlighted(), 3);
}

TEST(HomeScreen, AScriptOfTerminalBytesMakesTheWholeSelection) {
    // The selection above as a headless script types it: cursor keys in
    // their CSI and SS3 forms, and ESC with a pause (NUL) before a letter,
    // which leaves the observatory menu before "o" opens it again.
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    const std::string down = "\033[B";
    Home h;
    using namespace std::string_literals;
    h.pc.front.type_script("y" + times(down, 4) + "\r" +                                      // 1989
                           "da" + times(down, 4) + "\r\033[C" + down + times("\033OB", 19) + "\r" + // JAN 05 to FEB 20
                           "o\033\0o\r"s +                                                  // BOU
                           "m" + times(down, 3) + "\r" +                                      // mean hourly text
                           down + "\r");                                                      // onto EXECUTE
    ASSERT_TRUE(h.run_home()) << h.dump();
    EXPECT_EQ(h.result, 0);
    EXPECT_EQ(h.mode, 5);
    EXPECT_EQ(h.t().sel.year, 1989);
    EXPECT_EQ(h.t().sel.start, 1989005);
    EXPECT_EQ(h.t().sel.end, 1989051);
    EXPECT_STREQ(h.t().sel.obs_id, "BOU");
}

TEST(HomeScreen, ArrowsWrapAndOtherKeysDoNothing) {
    Home h;
    h.press({key::kUp});
    EXPECT_FALSE(h.run_home());
    EXPECT_EQ(h.highlighted(), 4);
    h.t().ui.home_item = 4;
    h.press({key::kDown});
    EXPECT_FALSE(h.run_home());
    EXPECT_EQ(h.highlighted(), 0);
    const std::string before = h.dump();
    h.press({ch('5'), ch('-'), 0x3F00 /* F5 */, ch('z')});
    EXPECT_FALSE(h.run_home());
    EXPECT_EQ(h.dump(), before);
}

TEST(HomeScreen, ChoiceShownAfterEachMenu) {
    Home h;
    h.press({ch('M'), key::kUp, key::kEnter});   // VARNO TO WDC, the longest label
    h.press({ch('M'), key::kUp, key::kEnter});   // K-INDEX: nothing of the longer one stays
    h.record();
    h.press({ch('O'), key::kEsc});
    EXPECT_FALSE(h.run_home());
    EXPECT_EQ(h.text(19, 6, 27), " K-INDEX VALUES     - TEXT ");
    EXPECT_EQ(h.attr(19, 6), kHotOnBody);
    EXPECT_EQ(h.mode, 3);
    // While the observatory menu is open the key bar offers F1 - INFO.
    EXPECT_TRUE(h.was_shown("F1 - INFO"));
    EXPECT_EQ(h.text(24, 25, 9), "F1 - Help");
}

TEST(HomeScreen, PlotModeWithoutGraphics) {
    Home h;
    h.press({ch('M'), key::kEnter});   // ONE MINUTE VALUES - PLOT
    h.press({key::kEnter});            // the graphics-missing message
    EXPECT_FALSE(h.run_home());
    EXPECT_EQ(h.mode, 4);
    EXPECT_EQ(h.t().ui.home_mode, 4);
    EXPECT_STREQ(h.t().home_mode_text, " ONE MINUTE VALUES - TEXT ");
    EXPECT_EQ(h.text(19, 6, 26), " ONE MINUTE VALUES - TEXT ");
    EXPECT_EQ(h.highlighted(), 3);

    // A plot mode that reaches EXECUTE anyway is run as one-minute text.
    Home g;
    auto& t = g.t();
    t.sel.year = 1989;
    t.sel.start_month = 0;
    std::strcpy(t.sel.obs_id, "BOU");
    t.ui.home_mode = 2;
    g.record();
    g.press({ch('E'), key::kEnter, ch('E')});
    ASSERT_TRUE(g.run_home());
    EXPECT_TRUE(g.was_shown("GRAPHIC'S SYSTEM MESSAGE"));
    EXPECT_EQ(g.result, 0);
    EXPECT_EQ(g.mode, 4);
}

TEST(HomeScreen, LeapDayRangeAfterTheYearChanges) {
    Home h;
    h.press({ch('Y'), key::kUp, key::kUp, key::kEnter});   // 1988
    h.press({ch('D'), ch('B')});
    h.repeat(key::kDown, 28);
    h.press({key::kEnter, key::kEnter});                   // FEB 29 to FEB 29
    h.press({ch('Y'), key::kUp, key::kEnter});             // 1989
    EXPECT_FALSE(h.run_home());
    EXPECT_EQ(h.t().sel.year, 1989);
    EXPECT_STREQ(h.t().home_range_text, " FEB 28  to  FEB 28");
    EXPECT_EQ(h.text(19, 3, 11), " YEAR 1989 ");
    EXPECT_EQ(h.text(19, 4, 20), " FEB 28  to  FEB 28 ");
    EXPECT_EQ(h.t().sel.end, 1989059);
}

TEST(HomeScreen, EscapeInTheDayBoxReopensTheMonthList) {
    Home h;
    h.t().sel.year = 1989;
    h.press({ch('D'), ch('C'), key::kEsc});
    EXPECT_FALSE(h.run_home());
    // The month list is open again over a restored screen: no day box.
    EXPECT_TRUE(h.shows(" SELECT MONTH "));
    EXPECT_FALSE(h.shows(" SELECT DAY(s) "));

    Home g;
    g.t().sel.year = 1989;
    g.press({ch('D'), ch('C'), key::kEsc, key::kEsc});
    EXPECT_FALSE(g.run_home());
    EXPECT_FALSE(g.shows(" SELECT MONTH "));
    EXPECT_EQ(g.t().ui.home_item, 1);
    EXPECT_EQ(g.t().sel.start_month, -1);
}

TEST(HomeScreen, PreferencesReturnOne) {
    Home h;
    h.press({ch('p'), key::kEnter});
    ASSERT_TRUE(h.run_home());
    EXPECT_EQ(h.result, 1);
    EXPECT_EQ(h.t().ui.show_choices, 1);
}

TEST(HomeScreen, AltE) {
    Home h;
    h.press({key::kDown, kAltE});
    EXPECT_FALSE(h.run_home());
    EXPECT_TRUE(h.exited());
    EXPECT_NE(h.machine().standard_output.find("HOME SCREEN MENU"), std::string::npos);
}


TEST(HomeScreen, HelpFlowDiagramAndAboutComeBackToTheSameScreen) {
    Home plain;
    plain.press({key::kDown, key::kDown});
    EXPECT_FALSE(plain.run_home());
    const std::string before = plain.dump();

    struct {
        std::vector<uint16_t> keys;
        const char* shown;
    } cases[] = {{{key::kF1, key::kEsc}, " HELP - HOME SCREEN "},
                 {{key::kF1, key::kEnter, key::kEnter, key::kEnter, key::kEsc}, " HELP - HOME SCREEN "},
                 {{kF2, key::kF1, key::kEsc, key::kEsc}, "VARNO CD_ROM SOFTWARE FLOW DIAGRAM"},
                 {{ch('a'), ch('q')}, "TELLUX Presentation Software, Version 1.61"}};
    for (const auto& c : cases) {
        Home h;
        h.record();
        h.press({key::kDown, key::kDown});
        for (uint16_t k : c.keys) h.press({k});
        EXPECT_FALSE(h.run_home());
        EXPECT_TRUE(h.was_shown(c.shown)) << c.shown;
        EXPECT_EQ(h.machine().text.rows(), 25);
        EXPECT_EQ(h.t().screen_rows, 25);
        EXPECT_EQ(h.dump(), before) << c.shown;
        EXPECT_EQ(h.highlighted(), 2);
    }
}

TEST(HomeScreen, ViewMapWithoutGraphicsReturnsOne) {
    Home h;
    h.press({ch('v'), key::kEnter});
    ASSERT_TRUE(h.run_home());
    EXPECT_EQ(h.result, 1);
    EXPECT_EQ(h.machine().video_mode(), pc::kModeText80);
}

} // namespace
