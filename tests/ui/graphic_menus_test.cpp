// The COMPONENT menu and the date-range box of the plots, drawn on the
// graphics screen: their keys, what they store and what they leave on the
// page.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tellux_test.h"
#include "ui/date_range.h"
#include "ui/menus.h"

namespace {

using telluxtest::ch;
using telluxtest::Session;
namespace key = pc::key;

// A session on the graphics screen with a pattern on the active page, so
// that what a menu puts back can be compared.
struct GraphicSession {
    Session run;
    explicit GraphicSession() {
        run.pc.front.graphics = true;
        auto& g = run.t().pc.graphics;
        // The driver is registered first, then init gets whatever detect reports; the lines below
        // need the graphics mode this sets up.
        g.register_driver();
        g.init(g.detect());
        // Draws 117 lines, y = 0, 3, ... 348, each sloping to row 349 - y at the right edge. The
        // colours cycle through 1, 4, 7, 10 and 13, never 0, so a patch put back in the wrong
        // place is likely to show.
        for (int y = 0; y < 350; y += 3) {
            g.set_colour(1 + y % 15);
            g.line(0, y, 639, 349 - y);
        }
    }
    // Reads page 0 row by row, so pixel (x, y) is element y * 640 + x of the result.
    std::vector<int> page() {
        std::vector<int> pixels;
        const pc::Machine& m = run.machine();
        for (int y = 0; y < 350; ++y)
            for (int x = 0; x < 640; ++x) pixels.push_back(m.ega.pixel(0, x, y));
        return pixels;
    }
    std::string words() {
        // The bar after each text keeps a search from matching across two neighbouring texts.
        std::string s;
        for (const pc::PageText& text : run.machine().ega.texts[0]) s += text.text + "|";
        return s;
    }
};

// The result is the entry's index from 0 in the set of the orientation, 4 for ALL, and -1 when the
// menu is left without a choice.
TEST(ComponentMenu, KeysChooseAnEntryOrLeave) {
    struct Case {
        char orientation;
        std::vector<uint16_t> keys;
        int result;
    };
    // The highlight starts on entry 0, so UP, DOWN, DOWN goes 0, 4, 0, 1 and ENTER returns 1.
    // Letters count in either case; a key outside the set, such as '7', leaves the menu open for
    // the next one.
    const std::vector<Case> cases = {
        {'H', {ch('z')}, 2},
        {'X', {ch('Z')}, 2},
        {'X', {ch('x')}, 0},
        {'H', {ch('x'), ch('y'), key::kEsc}, -1},   // X and Y are not in the H, D, Z, F set
        {'H', {ch('a')}, 4},
        {'H', {key::kDown, key::kEnter}, 1},
        {'H', {key::kUp, key::kEnter}, 4},          // wraps from the first to ALL
        {'X', {key::kUp, key::kDown, key::kDown, key::kEnter}, 1},
        {'H', {ch('7'), key::kHome}, -1},
    };
    for (const Case& c : cases) {
        // The case number is a pointer difference, which works only while c is a reference into
        // the vector; a copy would break it.
        SCOPED_TRACE(testing::Message() << c.orientation << " case " << (&c - cases.data()));
        GraphicSession s;
        for (uint16_t k : c.keys) s.run.press(k);
        // -99 is no result of the menu, so a call that never stored one can't pass for a choice or
        // for -1.
        int result = -99;
        EXPECT_TRUE(s.run.call([&] { result = tellux::component_menu(s.run.t(), c.orientation); }));
        EXPECT_EQ(result, c.result);
    }
}

TEST(ComponentMenu, ShowsTheSetOfTheOrientationAndPutsThePageBackOnEsc) {
    GraphicSession s;
    const std::vector<int> before = s.page();
    s.run.press(key::kEsc);
    std::string shown;
    // ESC takes the menu off the page before the call returns, so its words are gathered during a
    // present; the first non-empty text is kept.
    s.run.pc.front.on_present = [&](const pc::Machine&) {
        if (shown.empty()) shown = s.words();
    };
    EXPECT_TRUE(s.run.call([&] { tellux::component_menu(s.run.t(), 'X'); }));
    EXPECT_NE(shown.find("  COMPONENT  "), std::string::npos);
    EXPECT_NE(shown.find(" X North / South Intensity  "), std::string::npos);
    EXPECT_EQ(shown.find(" H Horizontal"), std::string::npos);
    EXPECT_TRUE(s.page() == before);
    // Element 50 * 640 + 300 = 32300 is pixel (300, 50), checked here straight from the machine.
    EXPECT_EQ(s.run.machine().ega.pixel(0, 300, 50), before[50 * 640 + 300]);
}

// Unlike ESC, a choice doesn't give back the bare page: the wait message is still there when the
// menu returns.
TEST(ComponentMenu, ChoiceLeavesThePleaseWaitAndAltEEnds) {
    GraphicSession s;
    s.run.press(ch('f'));
    int result = -99;
    EXPECT_TRUE(s.run.call([&] { result = tellux::component_menu(s.run.t(), 'H'); }));
    EXPECT_EQ(result, 3);
    EXPECT_NE(s.words().find("PREPARING GRAPH"), std::string::npos);

    GraphicSession e;
    e.run.press(telluxtest::kAltE);
    EXPECT_FALSE(e.run.call([&] { tellux::component_menu(e.run.t(), 'H'); }));
    // A false call could also mean that the keys ran out, so the exit itself is checked.
    EXPECT_TRUE(e.run.exited());
    EXPECT_NE(e.run.stdout_text().find("Observatory Selection menu"), std::string::npos);
}

TEST(ComponentMenu, NoImageMemoryEndsWithItsCode) {
    GraphicSession s;
    // 100 bytes can't hold the image behind the menu. No key is queued, so the message below, not
    // the false call, proves the cause.
    s.run.t().pc.graphics.faults.image_memory_bytes = 100;
    EXPECT_FALSE(s.run.call([&] { tellux::component_menu(s.run.t(), 'H'); }));
    EXPECT_NE(s.run.stdout_text().find("COMPONENT SELECTION IMAGE MEMORY ERROR"), std::string::npos);
}

// The graphic date-range box: the same keys and results as the text box.
TEST(GraphicDateRange, KeysSetTheRangeAsTheTextBoxDoes) {
    // start and end are year * 1000 + day of the year: 1 March 1989 is 31 + 28 + 1 = 60, hence
    // 1989060. end_month and month_item count from 0. The month letters run from A for January to
    // L for December.
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        const char* text;
        int32_t start, end;
        int end_month, month_item;
    };
    std::vector<uint16_t> march_15_to_april_10 = {ch('c')};
    // The day box opens on the 1st, so 14 steps down reach the 15th.
    for (int i = 0; i < 14; ++i) march_15_to_april_10.push_back(key::kDown);
    march_15_to_april_10.push_back(key::kEnter);
    march_15_to_april_10.push_back(key::kRight);   // 31 March
    // Ten steps on from 31 March cross into April: day 90 + 10 = 100, the expected end 1989100.
    for (int i = 0; i < 10; ++i) march_15_to_april_10.push_back(key::kDown);
    march_15_to_april_10.push_back(key::kEnter);
    const std::vector<Case> cases = {
        {"one day", {ch('c'), key::kEnter, key::kEnter}, " MAR 01  to  MAR 01", 1989060, 1989060, 2, 2},
        {"15 March to 10 April", march_15_to_april_10, " MAR 15  to  APR 10", 1989074, 1989100, 3, 2},
        {"arrows and ENTER", {key::kDown, key::kDown, key::kEnter, key::kRight, key::kEnter, key::kUp, key::kEnter},
         " MAR 30  to  MAR 30", 1989089, 1989089, 2, 2},
        {"December stays in the year", {ch('L'), key::kEnter, key::kRight, key::kDown, key::kDown, key::kEnter},
         " DEC 01  to  DEC 31", 1989335, 1989365, 11, 11},
        {"ESC in the day box, then February", {ch('c'), key::kEsc, key::kUp, key::kEnter, key::kEnter, key::kUp,
                                               key::kEnter},
         " FEB 01  to  FEB 01", 1989032, 1989032, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphicSession s;
        tellux::Tellux& t = s.run.t();
        t.sel.year = 1989;
        for (uint16_t k : c.keys) s.run.press(k);
        int result = -99;
        EXPECT_TRUE(s.run.call([&] { result = tellux::select_date_range_graphic(t, t.home_range_text); }));
        EXPECT_EQ(result, 0);
        EXPECT_STREQ(t.home_range_text, c.text);
        EXPECT_EQ(t.sel.start, c.start);
        EXPECT_EQ(t.sel.end, c.end);
        EXPECT_EQ(t.sel.end_month, c.end_month);
        // The item stays on the month picked in the list: the range into April keeps 2 for March
        // while end_month is 3.
        EXPECT_EQ(t.ui.plot_month_item, c.month_item);
    }
}

// ESC in the day box only goes back to the month list, so the longer scripts need a second ESC to
// leave, even after a first day has been chosen.
TEST(GraphicDateRange, EscAtAnyStageLeavesTheSelectionAndThePage) {
    for (const std::vector<uint16_t>& keys :
         {std::vector<uint16_t>{key::kEsc}, {key::kHome}, {ch('d'), key::kEsc, key::kEsc},
          {ch('d'), key::kDown, key::kEnter, key::kDown, key::kEsc, key::kEsc}}) {
        GraphicSession s;
        tellux::Tellux& t = s.run.t();
        // Months count from 0 here: 0, 5 and 1, 20 are the JAN 05 and FEB 20 of the text below.
        s.run.select(1989, "BOU", "Boulder, CO       ", 0, 5, 1, 20);
        std::strcpy(t.home_range_text, " JAN 05  to  FEB 20");
        const tellux::Selection before = t.sel;
        const std::vector<int> page = s.page();
        for (uint16_t k : keys) s.run.press(k);
        int result = -99;
        EXPECT_TRUE(s.run.call([&] { result = tellux::select_date_range_graphic(t, t.home_range_text); }));
        EXPECT_EQ(result, -1);
        EXPECT_STREQ(t.home_range_text, " JAN 05  to  FEB 20");
        // Comparing the bytes covers the whole selection without naming its fields.
        EXPECT_EQ(std::memcmp(&t.sel, &before, sizeof before), 0);
        EXPECT_TRUE(s.page() == page);
        // Opening April with 'd' would make the item 3; an abandoned range must not store it.
        EXPECT_EQ(t.ui.plot_month_item, 0);
    }
}

// The day box gives the same exit text before and after the first day is chosen; the month list
// has its own.
TEST(GraphicDateRange, AltECodesOfTheMonthListAndTheDayBox) {
    struct Case {
        std::vector<uint16_t> keys;
        const char* exit_text;
    };
    for (const Case& c : {Case{{telluxtest::kAltE}, "Observatory Selection menu"},
                          Case{{ch('a'), telluxtest::kAltE}, "Month/DAY selection menu"},
                          Case{{ch('a'), key::kEnter, telluxtest::kAltE}, "Month/DAY selection menu"}}) {
        GraphicSession s;
        s.run.t().sel.year = 1989;
        for (uint16_t k : c.keys) s.run.press(k);
        EXPECT_FALSE(s.run.call([&] { tellux::select_date_range_graphic(s.run.t(), s.run.t().home_range_text); }));
        EXPECT_NE(s.run.stdout_text().find(c.exit_text), std::string::npos) << s.run.stdout_text();
    }
}

// F1 shows the date-range help on the text screen and comes back to the box
// over the same graphics pages.
TEST(GraphicDateRange, HelpComesBackToTheBoxOverTheSamePages) {
    GraphicSession s;
    tellux::Tellux& t = s.run.t();
    t.sel.year = 1989;
    bool help_seen = false;
    std::vector<int> with_box;
    s.run.pc.front.on_present = [&](const pc::Machine& m) {
        // Only the first graphics picture is kept. Later presents would overwrite it with the page
        // after the help, and the last check would compare that page with itself.
        if (m.video_mode() == pc::kModeEga640x350 && with_box.empty()) with_box = s.page();
        if (m.video_mode() != pc::kModeEga640x350)
            for (int r = 1; r <= 25; ++r)
                if (pc::screen_row(m, r).find("DATE RANGE SELECTION") != std::string::npos) help_seen = true;
    };
    s.run.press({key::kF1, key::kEsc});
    // The ESC closes the help, not the box, which then waits for a key past the script; that is
    // why the call is false.
    EXPECT_FALSE(s.run.call([&] { tellux::select_date_range_graphic(t, t.home_range_text); }));
    // All keys being used up shows that the box is back and waiting, not that the help stopped
    // early.
    EXPECT_TRUE(s.run.script_done());
    EXPECT_TRUE(help_seen);
    EXPECT_EQ(s.run.machine().video_mode(), pc::kModeEga640x350);
    EXPECT_TRUE(s.page() == with_box);
}

} // namespace
