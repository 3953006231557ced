// The YEAR, OBSERVATORY and MODE-OUTPUT menus.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ui/date_range.h"
#include "ui/home_fixture.h"
#include "ui/menus.h"
#include "ui/toolkit.h"

using namespace hometest;

namespace {

// The frame corner, equal to the wind.left and wind.top that Program::t() sets. The interior
// starts at L + 1, and entry i, counted from 0, stands on row T + 1 + i.
constexpr int L = 48, T = 2;

TEST(YearMenu, ChoosesWithArrowsAndWraps) {
    Program p;
    auto& t = p.t();
    p.press({key::kUp, key::kEnter});   // from 1985 up to 1989
    int year = 0;
    ASSERT_TRUE(p.run([&] { year = tellux::year_menu(t, t.home_year_text); }));
    EXPECT_EQ(year, 1989);
    EXPECT_EQ(t.sel.year, 1989);
    EXPECT_STREQ(t.home_year_text, "1989");

    // The bar starts on 1985 again although 1989 is chosen: two steps down reach 1987 on row T +
    // 3, where a start from 1989 would reach 1986. With no key left the run stops inside the menu,
    // so the open menu can be read from the screen.
    p.press({key::kDown, key::kDown});
    EXPECT_FALSE(p.run([&] { tellux::year_menu(t, t.home_year_text); }));
    EXPECT_EQ(p.text(L, T, 9), "\xC9 YEAR \xCD\xBB");
    EXPECT_EQ(p.text(L + 1, T + 1, 7), " 1985  ");
    EXPECT_EQ(p.text(L + 1, T + 5, 7), " 1989  ");
    // The bar is narrower than the seven interior cells: it covers the blank in L + 1 and the
    // digits in L + 2 to L + 5.
    EXPECT_EQ(p.attr(L + 1, T + 3), 112);   // 1987 under the bar, from its blank on
    EXPECT_EQ(p.attr(L + 5, T + 3), 112);
    EXPECT_EQ(p.attr(L + 6, T + 3), kBody);
    EXPECT_EQ(p.attr(L + 2, T + 1), kBody);
}

TEST(YearMenu, EscapeBeforeAndAfterAChoice) {
    Program p;
    auto& t = p.t();
    p.press({key::kDown, key::kEsc});
    // A value the menu does not return, so the 0 below must have come from the menu.
    int year = -5;
    ASSERT_TRUE(p.run([&] { year = tellux::year_menu(t, t.home_year_text); }));
    EXPECT_EQ(year, 0);
    EXPECT_STREQ(t.home_year_text, "");   // the four blanks are gone

    // One key queue serves two runs: the first takes Down and ENTER and stores 1986, the second
    // takes Down and ESC and still returns 1986.
    p.press({key::kDown, key::kEnter, key::kDown, key::kEsc});
    ASSERT_TRUE(p.run([&] { tellux::year_menu(t, t.home_year_text); }));
    ASSERT_TRUE(p.run([&] { year = tellux::year_menu(t, t.home_year_text); }));
    EXPECT_EQ(year, 1986);
    EXPECT_STREQ(t.home_year_text, "1986");
}

TEST(YearMenu, SingleYearAcceptsWithEnterOrEscape) {
    for (uint16_t last : {key::kEnter, key::kEsc}) {
        Program p;
        auto& t = p.t();
        // Changed after t() has filled in the five years, which it does on its first call only.
        // The year is expected from the digits of this name, and the count of 1 keeps the other
        // four names out of the menu.
        std::strcpy(t.year_dirs[0], "MAG1987");
        t.year_dir_count = 1;
        // Arrows and F1 are ignored with one year.
        p.press({key::kDown, key::kUp, key::kF1, ch('x'), last});
        int year = 0;
        ASSERT_TRUE(p.run([&] { year = tellux::year_menu(t, t.home_year_text); }));
        EXPECT_EQ(year, 1987);
        EXPECT_STREQ(t.home_year_text, "1987");
    }
}

TEST(YearMenu, AltE) {
    Program p;
    p.press({kAltE});
    EXPECT_FALSE(p.run([&] { tellux::year_menu(p.t(), p.t().home_year_text); }));
    // run() is also false when the keys run out; exited() tells that ALT-E really ended the
    // program.
    EXPECT_TRUE(p.exited());
    EXPECT_NE(p.machine().standard_output.find("YEAR SELECTION"), std::string::npos);
}

TEST(ObservatoryMenu, BayStLouisIn1985) {
    Program p;
    auto& t = p.t();
    t.sel.year = 1985;
    t.ui.obs_item = 2;
    // ENTER on BSL keeps the menu open; the next row can be chosen.
    p.press({key::kEnter, key::kEnter});
    EXPECT_FALSE(p.run([&] { tellux::observatory_menu(t, t.home_obs_text); }));
    EXPECT_EQ(p.text(L + 1, T + 3, 23), " BSL NO DATA AVAILABLE ");
    EXPECT_EQ(p.attr(L + 2, T + 3), 112);
    EXPECT_STREQ(t.sel.obs_id, "");

    // The stopped run stored nothing, so the bar starts on entry 2 again. ENTER there is refused
    // but sets bit 2, and Down and ENTER choose entry 3 and set bit 3: 4 + 8 = 12.
    p.press({key::kEnter, key::kDown, key::kEnter});
    int mask = 0;
    ASSERT_TRUE(p.run([&] { mask = tellux::observatory_menu(t, t.home_obs_text); }));
    EXPECT_EQ(mask, 1 << 2 | 1 << 3);   // every ENTER counts, the refused one too
    EXPECT_STREQ(t.sel.obs_id, "CMO");
    EXPECT_EQ(t.ui.obs_item, 3);

    // Any other year shows the name again, and BSL can be chosen.
    t.sel.year = 1986;
    // The bar starts on CMO, the entry stored last, so one step up is BSL. The mask starts from
    // zero in a new call: the 12 of the run before is not carried over.
    p.press({key::kUp, key::kEnter});
    ASSERT_TRUE(p.run([&] { mask = tellux::observatory_menu(t, t.home_obs_text); }));
    EXPECT_EQ(mask, 1 << 2);
    EXPECT_STREQ(t.sel.obs_id, "BSL");
    EXPECT_STREQ(t.home_obs_text, " BSL Bay St. Louis, MS ");
}

TEST(ObservatoryMenu, WrapsAndStoresTheChoice) {
    Program p;
    auto& t = p.t();
    t.sel.year = 1989;
    p.press({key::kUp});   // BOU -> TUC
    EXPECT_FALSE(p.run([&] { tellux::observatory_menu(t, t.home_obs_text); }));
    EXPECT_EQ(p.text(L, T, 27), "\xC9\xCD\xCD\xCD\xCD\xCD OBSERVATORY \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
    EXPECT_EQ(p.text(L + 1, T + 13, 23), " TUC Tucson, AZ        ");
    EXPECT_EQ(p.attr(L + 1, T + 13), 112);
    EXPECT_EQ(p.attr(L + 1, T + 1), kBody);

    p.press({key::kUp, key::kDown, key::kDown, key::kUp});   // TUC, BOU, BRW, BOU
    // From BOU, entry 0, the first step up wraps to TUC, entry 12, and the other seven lead down
    // to entry 5.
    p.repeat(key::kUp, 8);                                    // TUC ... FRD
    p.press({key::kEnter});
    int mask = 0;
    ASSERT_TRUE(p.run([&] { mask = tellux::observatory_menu(t, t.home_obs_text); }));
    EXPECT_EQ(mask, 1 << 5);
    EXPECT_EQ(t.sel.obs_index, 5);
    EXPECT_STREQ(t.sel.obs_id, "FRD");
    EXPECT_STREQ(t.sel.obs_name, "Fredericksburg, VA ");
    // The text is built from a blank, the three-letter id, a blank and the name, which brings its
    // own trailing blank.
    EXPECT_STREQ(t.home_obs_text, " FRD Fredericksburg, VA ");
    // The menu's area is cleared for the caller.
    EXPECT_EQ(p.text(L, T, 27), std::string(27, ' '));
}

TEST(ObservatoryMenu, EscapeAndHomeChangeNothing) {
    for (uint16_t out : {key::kEsc, key::kHome}) {
        Program p;
        auto& t = p.t();
        t.sel.year = 1989;
        t.ui.obs_item = 4;
        std::strcpy(t.home_obs_text, " DLR Del Rio, TX       ");
        // A copy of the whole selection, compared by bytes below, so that a change in a field the
        // test does not name is noticed too.
        const tellux::Selection before = t.sel;
        p.press({key::kDown, key::kDown, out});
        int mask = 0;
        ASSERT_TRUE(p.run([&] { mask = tellux::observatory_menu(t, t.home_obs_text); }));
        EXPECT_EQ(mask, -1);
        EXPECT_EQ(t.ui.obs_item, 4);
        EXPECT_EQ(std::memcmp(&before, &t.sel, sizeof before), 0);
        EXPECT_STREQ(t.home_obs_text, " DLR Del Rio, TX       ");
    }
}

TEST(ModeMenu, FirstEscapeGivesTheFirstMode) {
    Program p;
    auto& t = p.t();
    p.press({key::kDown, key::kDown, key::kEsc});
    int mode = 0;
    ASSERT_TRUE(p.run([&] { mode = tellux::mode_menu(t, t.home_mode_text); }));
    // ESC ignores the bar, which stands on the third entry here, and stores entry 0. The year menu
    // differs: without a choice its ESC returns 0.
    EXPECT_EQ(mode, 1);
    EXPECT_STREQ(t.home_mode_text, " ONE MINUTE VALUES  - PLOT");
    EXPECT_EQ(t.ui.mode_item, 0);
}

TEST(ModeMenu, EntriesModesAndRemembering) {
    struct {
        int downs;
        int mode;
        const char* text;
    } cases[] = {{0, 1, " ONE MINUTE VALUES  - PLOT"}, {1, 4, " ONE MINUTE VALUES  - TEXT"},
                 {2, 2, " MEAN HOURLY VALUES - PLOT"}, {3, 5, " MEAN HOURLY VALUES - TEXT"},
                 {4, 3, " K-INDEX VALUES     - TEXT"}, {5, 6, " VARNO TO WDC FORMAT - DISK"},
                 {6, 1, " ONE MINUTE VALUES  - PLOT"}};
    for (const auto& c : cases) {
        Program p;
        auto& t = p.t();
        p.repeat(key::kDown, c.downs);
        p.press({key::kEnter});
        int mode = 0;
        ASSERT_TRUE(p.run([&] { mode = tellux::mode_menu(t, t.home_mode_text); }));
        EXPECT_EQ(mode, c.mode);
        EXPECT_STREQ(t.home_mode_text, c.text);
        // ESC afterwards gives the remembered entry back.
        std::strcpy(t.home_mode_text, "");
        // Up takes the bar off the chosen entry first, so the answer must come from the remembered
        // entry and not from the bar.
        p.press({key::kUp, key::kEsc});
        ASSERT_TRUE(p.run([&] { mode = tellux::mode_menu(t, t.home_mode_text); }));
        EXPECT_EQ(mode, c.mode);
        EXPECT_STREQ(t.home_mode_text, c.text);
    }
}

TEST(ModeMenu, DrawingAndDarkenedShadow) {
    Program p;
    auto& t = p.t();
    // What lies beneath: bright white on blue, light grey on blue.
    for (int col = 1; col <= 80; ++col) {
        tellux::write_cells(t, col, 10, 'x', 15 + 16, 1, 0);
        tellux::write_cells(t, col, 5, 'y', 7 + 16, 1, 0);
    }
    // Entry 5 is the last one, so Up puts the bar on entry 4, on row T + 5.
    t.ui.mode_item = 5;
    p.press({key::kUp});
    EXPECT_FALSE(p.run([&] { tellux::mode_menu(t, t.home_mode_text); }));
    // Every label stands on its own row; the longest one fills the interior.
    EXPECT_EQ(p.text(L + 1, T + 1, 27), " ONE MINUTE VALUES  - PLOT ");
    EXPECT_EQ(p.text(L + 1, T + 6, 27), " VARNO TO WDC FORMAT - DISK");
    EXPECT_EQ(p.text(L + 28, T + 6, 1), "\xBA");
    EXPECT_EQ(p.attr(L + 1, T + 5), 112);   // K-INDEX now under the bar
    EXPECT_EQ(p.attr(L + 26, T + 5), 112);
    EXPECT_EQ(p.attr(L + 1, T + 6), kBody);
    // Shadow: the row below keeps its characters, darkened; column 77 too.
    EXPECT_EQ(p.text(L + 1, 10, 28), std::string(28, 'x'));
    // Six entries and two border rows fill rows 2 to 9, so the shadow falls on row 10. Darkening
    // drops the blue background and dims the letter: 15 + 16 becomes 7, and 7 + 16 becomes 8.
    EXPECT_EQ(p.attr(L + 1, 10), 7);
    EXPECT_EQ(p.attr(L + 28, 10), 7);
    // The shadow is shifted one column to the right, so the cell under the left border keeps its
    // colours.
    EXPECT_EQ(p.attr(L, 10), 15 + 16);
    EXPECT_EQ(p.attr(L + 29, 5), 8);
    EXPECT_EQ(p.text(L + 29, 5, 1), "y");
}

TEST(ModeMenu, EnterRestoresTheWindowStyle) {
    Program p;
    auto& t = p.t();
    const tellux::Wind before = t.wind;
    p.press({key::kDown, key::kEnter});
    ASSERT_TRUE(p.run([&] { tellux::mode_menu(t, t.home_mode_text); }));
    EXPECT_EQ(std::memcmp(&before, &t.wind, sizeof before), 0);
    EXPECT_EQ(t.ui.mode_item, 1);
    // The frame was drawn once more in the text colours, titled HOME.
    EXPECT_EQ(p.text(L + 11, T, 6), " HOME ");
    EXPECT_EQ(p.attr(L, T), 10 + 16);
}

TEST(ModeMenu, AltE) {
    Program p;
    p.press({key::kDown, kAltE});
    EXPECT_FALSE(p.run([&] { tellux::mode_menu(p.t(), p.t().home_mode_text); }));
    EXPECT_TRUE(p.exited());
    EXPECT_NE(p.machine().standard_output.find("SYSTEM MODE selection"), std::string::npos);
}

} // namespace

namespace {

// F1 in each menu opens its help over the menu and comes back to the same
// entry with the screen as it was.
TEST(MenuHelp, EachMenuComesBackUnchanged) {
    struct Case {
        const char* name;
        std::vector<uint16_t> before;   // keys up to the entry F1 is pressed on
        const char* help_text;
        // Lambdas without captures convert to this plain function pointer, which gives the menus
        // one signature although each fills a different text.
        int (*menu)(tellux::Tellux&);
    } cases[] = {
        {"year", {key::kDown}, " HELP:  YEAR SELECTION ",
         [](tellux::Tellux& t) { return tellux::year_menu(t, t.home_year_text); }},
        {"observatory", {key::kDown, key::kDown}, "BSL (formerly called NORDA)",
         [](tellux::Tellux& t) { return tellux::observatory_menu(t, t.home_obs_text); }},
        {"mode", {key::kDown, key::kDown, key::kDown}, " HELP: MEAN HOURLY VALUES - TEXT ",
         [](tellux::Tellux& t) { return tellux::mode_menu(t, t.home_mode_text); }},
    };
    for (const auto& c : cases) {
        // The reference: the same keys without F1, stopped with the menu open. The year has to
        // match as well, because 1985 would change the BSL row.
        Program plain;
        plain.t().sel.year = 1989;
        for (uint16_t k : c.before) plain.press({k});
        EXPECT_FALSE(plain.run([&] { c.menu(plain.t()); }));
        // One Down is one row: the three of the mode case give 2 + 1 + 3 = 6.
        const int row = T + 1 + int(c.before.size());
        EXPECT_EQ(plain.attr(L + 2, row), 112) << c.name;

        Program p;
        auto& t = p.t();
        t.sel.year = 1989;
        const tellux::Wind style = t.wind;
        p.record();
        for (uint16_t k : c.before) p.press({k});
        p.press({key::kF1, ch('x'), key::kEsc});   // any key redraws the topic, ESC closes it
        EXPECT_FALSE(p.run([&] { c.menu(t); }));
        EXPECT_TRUE(p.was_shown(c.help_text)) << c.name;
        EXPECT_EQ(p.dump(), plain.dump()) << c.name;
        EXPECT_EQ(p.attr(L + 2, row), 112) << c.name;
        EXPECT_EQ(std::memcmp(&style, &t.wind, sizeof style), 0) << c.name;
    }
}

} // namespace

namespace {

// Where each pop-up of these menus drops its shadow, opened at column 14 on
// a plain screen (attribute 7): the cells of the band turn dark grey, the
// cell beyond it stays.
TEST(MenuShadows, BandsBesideAndBelowEachFrame) {
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        int (*open)(tellux::Tellux&);
        // Pairs of column and row. The year frame covers columns 14 to 22 and rows 2 to 8, so its
        // shadow is column 23 from row 3 and row 9 from column 15; the plain cells lie just
        // outside that band.
        std::vector<std::pair<int, int>> dark, plain;
    } cases[] = {
        {"year", {}, [](tellux::Tellux& t) { return tellux::year_menu(t, t.home_year_text); },
         {{23, 3}, {23, 9}, {15, 9}, {22, 9}},
         {{24, 3}, {23, 2}, {14, 9}, {23, 10}}},
        {"observatory", {}, [](tellux::Tellux& t) { return tellux::observatory_menu(t, t.home_obs_text); },
         {{41, 3}, {41, 17}, {15, 17}},
         {{42, 3}, {41, 2}, {14, 17}, {41, 18}}},
        {"day box", {key::kEnter}, [](tellux::Tellux& t) { return tellux::select_date_range(t, t.home_range_text); },
         {{31, 10}, {46, 3}, {48, 3}, {48, 7}, {33, 6}, {46, 7}, {25, 7}},
         {{49, 3}, {46, 2}, {48, 8}, {32, 10}}},
    };
    for (const auto& c : cases) {
        Program p;
        auto& t = p.t();
        t.sel.year = 1989;
        // Must follow the first t() call, which sets the column to 48; later calls leave it alone.
        t.wind.left = 14;
        for (uint16_t k : c.keys) p.press({k});
        // The run has to stop with the pop-up still open, since the shadow is read from the screen
        // it leaves.
        EXPECT_FALSE(p.run([&] { c.open(t); }));
        for (auto [col, row] : c.dark) EXPECT_EQ(p.attr(col, row), 8) << c.name << " " << col << "," << row;
        for (auto [col, row] : c.plain) EXPECT_EQ(p.attr(col, row), 7) << c.name << " " << col << "," << row;
    }
}

} // namespace
