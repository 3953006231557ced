// The help screens on the headless PC: their texts and colours at their
// places, what they answer to, and what they put back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/fatal_exit.h"
#include "core/tellux.h"
#include "data/observatories.h"
#include "pc/keyboard.h"
#include "tellux_test.h"
#include "ui/help.h"
#include "ui/help_texts.h"
#include "ui/toolkit.h"

namespace {

using tellux::Tellux;
namespace key = pc::key;

using telluxtest::ch;

// A program on the headless PC with the default colours and a body screen
// worth restoring: a title bar, a body of text, a key bar.
struct HelpRun : telluxtest::Session {
    explicit HelpRun(int rows = 25) {
        Tellux& t = this->t();
        auto& con = t.pc.console;
        if (rows > 25) con.set_text_mode(pc::kModeText4350);
        t.screen_rows = int16_t(rows);
        con.set_window(1, 1, 80, rows);
        con.set_attribute(112);
        con.clear();
        con.print(" QUENDRA - VARNO");
        con.set_window(1, 2, 80, rows - 1);
        con.set_attribute(tellux::text_attr(t));
        con.clear();
        for (int row = 1; row < rows - 2; ++row) {
            con.move_to(1, row);
            con.printf("line %02d of the screen beneath the help", row);
        }
        con.move_to(5, 3);
    }
    pc::Machine& m() { return machine(); }
    // false when the program ended or waited for a key past the script.
    bool run(const std::function<void()>& f) { return call(f); }
    std::vector<pc::Cell> cells() { return machine().text.cells(); }
};

bool same_wind(const tellux::Wind& a, const tellux::Wind& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height &&
           a.ulchar == b.ulchar && a.llchar == b.llchar && a.urchar == b.urchar &&
           a.lrchar == b.lrchar && a.hchar == b.hchar && a.vchar == b.vchar &&
           a.textcolor == b.textcolor && a.bkcolor == b.bkcolor && a.fgborder == b.fgborder &&
           a.bkborder == b.bkborder && a.errorcolor == b.errorcolor && a.border == b.border;
}

TEST(HelpScreen, BslInformationScreen) {
    HelpRun r;
    EXPECT_FALSE(r.run([&] { tellux::help_screen(r.t(), 7, tellux::kBslIndex); }));
    // Frame at (12, 12), 54 wide: title in its top line, interior from (13, 13).
    EXPECT_EQ(r.text(12, 12, 1), "\xD5");
    EXPECT_TRUE(r.text(12, 12, 55).find(" OBSERVATORY INFORMATION ") != std::string::npos);
    EXPECT_TRUE(r.text(12, 22, 55).find(" press ESC to continue ") != std::string::npos);
    EXPECT_EQ(r.text(13, 13, 15 + 27), "  STATION ID:  BSL (formerly called NORDA)");
    EXPECT_EQ(r.text(13, 14, 15 + 30), "  LOCATION:    Bay St. Louis, Mississippi USA");
    EXPECT_EQ(r.text(13, 15, 19), "  CO-LATITUDE: 59.6");
    EXPECT_EQ(r.text(13, 18, 44), "  INSTRUMENT:  Fluxgate, Proton Magnetometer");
    EXPECT_EQ(r.text(13, 19, 18), "  ORIENTATION: HDZ");
    EXPECT_EQ(r.text(13, 20, 15 + 24), "  COMMENT:     Installed April 18, 1986");
    // Black on light grey (the user's background is blue), white frame.
    EXPECT_EQ(r.attr(20, 13), 0 + 16 * 7);
    EXPECT_EQ(r.attr(12, 14), 15 + 16 * 7);
    // The shadow: two columns right of the frame, one row below it.
    EXPECT_EQ(r.attr(67, 14), 8);
    EXPECT_EQ(r.attr(68, 14), 8);
    EXPECT_EQ(r.attr(30, 23), 8);
}

TEST(HelpScreen, AnyKeyRedrawsTheTopicAndEscPutsEverythingBack) {
    HelpRun first;
    EXPECT_FALSE(first.run([&] { tellux::help_screen(first.t(), 2, 2); }));
    EXPECT_TRUE(first.shows(" HELP:  OBSERVATORY MENU "));

    HelpRun again;
    again.press({ch('x'), key::kDown, key::kF1});
    EXPECT_FALSE(again.run([&] { tellux::help_screen(again.t(), 2, 2); }));
    EXPECT_EQ(again.cells(), first.cells());

    HelpRun closed;
    const auto before = closed.cells();
    const tellux::Wind wind = closed.t().wind;
    const pc::ConsoleInfo info = closed.t().pc.console.info();
    closed.press({ch('x'), key::kEsc});
    EXPECT_TRUE(closed.run([&] { tellux::help_screen(closed.t(), 2, 2); }));
    EXPECT_EQ(closed.cells(), before);
    EXPECT_TRUE(same_wind(closed.t().wind, wind));
    const pc::ConsoleInfo after = closed.t().pc.console.info();
    EXPECT_EQ(after.win_top, info.win_top);
    EXPECT_EQ(after.win_bottom, info.win_bottom);
    EXPECT_EQ(after.cursor_x, 5);
    EXPECT_EQ(after.cursor_y, 3);
    EXPECT_EQ(after.attribute, tellux::text_attr(closed.t()));
}

TEST(HelpScreen, HelpColoursFollowTheUserBackground) {
    struct Case {
        int bkcolor;
        uint8_t body, frame;
    };
    // Black on light grey over any background but black; light grey on
    // black over black. Frames white in both.
    for (const Case c : {Case{1, 0 + 16 * 7, 15 + 16 * 7}, Case{4, 0 + 16 * 7, 15 + 16 * 7}, Case{0, 7, 15}}) {
        SCOPED_TRACE(c.bkcolor);
        HelpRun r;
        r.t().wind.bkcolor = r.t().wind.bkborder = int16_t(c.bkcolor);
        // The year topic, frame (12, 13, 58, 7).
        EXPECT_FALSE(r.run([&] { tellux::help_screen(r.t(), 8, 0); }));
        EXPECT_EQ(r.text(13, 14, 56).find(" The year(s) displayed by the  YEAR MENU"), 0u);
        EXPECT_EQ(r.attr(14, 14), c.body);
        EXPECT_EQ(r.attr(12, 13), c.frame);
        EXPECT_EQ(r.text(12, 13, 1), "\xD5");
        EXPECT_EQ(r.text(12, 15, 1), "\xB3");

        HelpRun closed;
        closed.t().wind.bkcolor = closed.t().wind.bkborder = int16_t(c.bkcolor);
        const tellux::Wind user = closed.t().wind;
        closed.press({key::kEsc});
        EXPECT_TRUE(closed.run([&] { tellux::help_screen(closed.t(), 8, 0); }));
        EXPECT_TRUE(same_wind(closed.t().wind, user));
    }
}

TEST(HelpScreen, PreferencesHelpNamesF10AndTheConfigurationFile) {
    HelpRun r;
    EXPECT_FALSE(r.run([&] { tellux::help_screen(r.t(), 1, 0); }));
    EXPECT_TRUE(r.shows(" HELP:  PREFERENCES "));
    EXPECT_TRUE(r.shows(" F10 Will restore  the PREFERENCE values"));
    EXPECT_TRUE(r.shows("VARNO_CD.CFG"));
    EXPECT_FALSE(r.shows("PARMS.CD"));
    EXPECT_FALSE(r.shows("F9 Will"));
}

TEST(HelpScreen, TopicsBelowTheRowBaseMoveDownOnFortyThreeRows) {
    HelpRun r(43);
    EXPECT_FALSE(r.run([&] { tellux::help_screen(r.t(), 2, 1); }));
    // Frame (10, 22 + 8, 59, 12).
    EXPECT_TRUE(r.text(10, 30, 60).find(" HELP:  DATE RANGE SELECTION ") != std::string::npos);
    EXPECT_EQ(r.text(11, 31, 57), "  The maximum date range that may be selected at one time");
}

TEST(HelpScreen, ComponentTopicPrintsItsKeyLettersInColourTen) {
    HelpRun r;
    EXPECT_FALSE(r.run([&] { tellux::help_screen(r.t(), 16, 16); }));
    // Interior from (14, 6); the letters stand in interior column 9.
    EXPECT_EQ(r.text(14, 6, 44), "        H    Horizontal Intensity in 0.1 nT ");
    const char letters[] = "HDZFA";
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r.text(22, 6 + i, 1), std::string(1, letters[i]));
        EXPECT_EQ(r.attr(22, 6 + i) & 15, 10);
    }
    EXPECT_EQ(r.text(14, 16, 4), " ALL");
    EXPECT_EQ(r.attr(15, 16) & 15, 10);
    EXPECT_EQ(r.attr(14, 12) & 15, 0);
}

TEST(HomeHelp, ThreePagesThenBackToTheFirst) {
    HelpRun r;
    const auto before = r.cells();
    r.press({key::kEnter});
    EXPECT_FALSE(r.run([&] { tellux::home_help(r.t()); }));
    EXPECT_TRUE(r.shows("                  HOME MENU SELECTIONS"));
    EXPECT_EQ(r.attr(15, 23), 8);   // under the taller frame

    HelpRun r3;
    r3.press({key::kEnter, key::kEnter});
    EXPECT_FALSE(r3.run([&] { tellux::home_help(r3.t()); }));
    EXPECT_TRUE(r3.shows("HOME SCREEN  HOT-KEY  SELECTIONS"));
    EXPECT_TRUE(r3.shows("< press \"ENTER\" to repeat HELP Home-Screen >"));

    // Page 1 again: the rows that only the taller frame covered show the
    // screen beneath once more.
    HelpRun r1;
    r1.press({key::kEnter, key::kEnter, ch(' ')});
    EXPECT_FALSE(r1.run([&] { tellux::home_help(r1.t()); }));
    EXPECT_TRUE(r1.shows("  To select a YEAR, DATE-RANGE, OBSERVATORY,  or OUTPUT-"));
    for (int row = 18; row <= 23; ++row)
        for (int col = 14; col <= 73; ++col)
            ASSERT_EQ(r1.cells()[size_t((row - 1) * 80 + col - 1)], before[size_t((row - 1) * 80 + col - 1)]);

    HelpRun closed;
    closed.press({key::kEnter, key::kEsc});
    EXPECT_TRUE(closed.run([&] { tellux::home_help(closed.t()); }));
    EXPECT_EQ(closed.cells(), before);
}

TEST(HotkeyHelp, ModuleKeysAndFrameHeight) {
    struct Case {
        int module;
        const char* line;   // a line only this kind of module shows
        int bottom;         // row of the frame's bottom line
    };
    for (const Case c : {Case{4, " PgDn/PgUp Decrements / increments the day being viewed.", 22},
                         Case{13, "Toggle to the other month if appropriate.", 21},
                         Case{5, "Move to the previous day of the selected range.", 21}}) {
        SCOPED_TRACE(c.module);
        HelpRun r;
        EXPECT_FALSE(r.run([&] { tellux::hotkey_help(r.t(), c.module); }));
        EXPECT_TRUE(r.text(11, 6, 59).find(" HOT KEY SELECTION ") != std::string::npos);
        EXPECT_EQ(r.text(12, 7, 56), "     Hot Keys - keys that cause an immediate action     ");
        EXPECT_TRUE(r.shows(c.line));
        EXPECT_TRUE(r.shows(" HOME   Press the \"HOME\" key to return to the HOME menu."));
        EXPECT_EQ(r.text(11, c.bottom, 1), "\xD4");
    }
}

// The entries of the context menu start at (26, 7), one a row.
TEST(ContextHelp, OneMinuteTextListsSevenEntriesAndNoRescale) {
    HelpRun r;
    EXPECT_FALSE(r.run([&] { tellux::context_help(r.t(), 4); }));
    const char* rows[] = {" Values: One Minute Text  ", " OBSERVATORY MENU        ", " DATE SELECTION MENU     ",
                          " PRINT / PRINTER         ", " SAVE                    ", " COMPONENT MENU          ",
                          " HOT KEY SELECTIONS      "};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(r.text(26, 7 + i, int(std::strlen(rows[i]))), rows[i]);
    EXPECT_FALSE(r.shows("RESCALE"));
    EXPECT_TRUE(r.text(25, 6, 32).find(" HELP: \x18/\x19 - ENTER to select ") != std::string::npos);
    EXPECT_TRUE(r.text(25, 14, 32).find(" ESC to continue ") != std::string::npos);
    // The current entry in light grey on black with its letter in colour 6,
    // the others black on light grey with the letter in colour 10.
    EXPECT_EQ(r.attr(26, 7), 7);
    EXPECT_EQ(r.attr(27, 7), 6);
    EXPECT_EQ(r.attr(26, 8), 112);
    EXPECT_EQ(r.attr(27, 8), 112 + 10);

    HelpRun typed_r;
    typed_r.press({ch('r'), ch('R')});
    EXPECT_FALSE(typed_r.run([&] { tellux::context_help(typed_r.t(), 4); }));
    EXPECT_EQ(typed_r.cells(), r.cells());

    HelpRun closed;
    const auto before = closed.cells();
    closed.press({ch('f')});
    int result = 0;
    EXPECT_TRUE(closed.run([&] { result = tellux::context_help(closed.t(), 4); }));
    EXPECT_EQ(result, ch('f'));
    EXPECT_EQ(closed.cells(), before);
}

TEST(ContextHelp, PlotModuleOpensRescaleAndSaveToPcx) {
    HelpRun r;
    r.press({ch('r')});
    EXPECT_FALSE(r.run([&] { tellux::context_help(r.t(), 12); }));
    EXPECT_TRUE(r.shows(" HELP:  RESCALE "));
    EXPECT_TRUE(r.shows(" The default plot scaling  AUTO computes the best"));

    HelpRun s;
    s.press({ch('s')});
    EXPECT_FALSE(s.run([&] { tellux::context_help(s.t(), 13); }));
    EXPECT_TRUE(s.shows(" SAVE screen. This will save the currently displayed"));

    HelpRun v;
    v.press({key::kEnter});
    EXPECT_FALSE(v.run([&] { tellux::context_help(v.t(), 13); }));
    EXPECT_TRUE(v.shows(" HELP: MEAN HOURLY VALUES - PLOT "));
}

TEST(ContextHelp, HighlightWrapsAtBothEnds) {
    // K-index text: six entries, rows 7-12.
    HelpRun up;
    up.press({key::kUp});
    EXPECT_FALSE(up.run([&] { tellux::context_help(up.t(), 3); }));
    EXPECT_EQ(up.attr(26, 12), 7);
    EXPECT_EQ(up.attr(26, 7), 112);

    HelpRun down;
    down.press({key::kUp, key::kDown});
    EXPECT_FALSE(down.run([&] { tellux::context_help(down.t(), 3); }));
    EXPECT_EQ(down.attr(26, 7), 7);
    EXPECT_EQ(down.attr(26, 12), 112);

    // ENTER on the last entry opens the hot-key help of the module; ESC
    // there comes back to the menu with the same entry current.
    HelpRun enter;
    enter.press({key::kUp, key::kEnter});
    EXPECT_FALSE(enter.run([&] { tellux::context_help(enter.t(), 3); }));
    EXPECT_TRUE(enter.shows(" HOT KEY SELECTION "));
    HelpRun back;
    back.press({key::kUp, key::kEnter, key::kEsc});
    EXPECT_FALSE(back.run([&] { tellux::context_help(back.t(), 3); }));
    EXPECT_EQ(back.cells(), up.cells());
}

TEST(HelpScreens, AltEEndsTheProgramWithCodeThirteen) {
    const std::vector<std::function<void(Tellux&)>> screens = {
        [](Tellux& t) { tellux::help_screen(t, 15, 3); },
        [](Tellux& t) { tellux::home_help(t); },
        [](Tellux& t) { tellux::hotkey_help(t, 12); },
        [](Tellux& t) { tellux::context_help(t, 5); },
    };
    for (size_t i = 0; i < screens.size(); ++i) {
        SCOPED_TRACE(i);
        HelpRun r;
        r.press({0x1200});
        EXPECT_FALSE(r.run([&] { screens[i](r.t()); }));
        EXPECT_EQ(r.why, pc::ProgramEnd::Why::exit);
        EXPECT_NE(r.t().pc.standard_output.find(tellux::exit_line(13)), std::string::npos);
    }
}

// Lays a text out as the console does; false when it would wrap at the
// right edge or scroll at the bottom of a w x h interior.
bool fits(const char* text, int w, int h, std::string& why) {
    int x = 1, y = 1;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '\r': x = 1; break;
        case '\n':
            if (++y > h) return why = "scrolls", false;
            break;
        case '\b':
            if (x > 1) --x;
            break;
        default:
            if (++x > w) return why = "wraps on line " + std::to_string(y), false;
        }
    }
    return true;
}

TEST(HelpTexts, EveryTextFitsInsideItsFrame) {
    std::string why;
    int count = 0;
    const tellux::HelpTopic* topics = tellux::help_topics(count);
    for (int rows : {25, 43}) {
        const int base = rows <= 25 ? 2 : 22;
        for (int i = 0; i < count; ++i) {
            const tellux::HelpTopic& topic = topics[i];
            SCOPED_TRACE(topic.title);
            // Interior: width - 1 columns, height - 1 rows.
            EXPECT_TRUE(fits(topic.text, topic.width - 1, topic.height - 1, why)) << why;
            const int top = topic.top + (topic.from_base ? base : 0);
            // The flow diagram's own help shows only on its 43 rows.
            if (topic.type != 0x3C00 || rows == 43) {
                EXPECT_LE(top + topic.height, rows);
            }
            EXPECT_LE(topic.left + topic.width, 80);
            EXPECT_LT(int(std::strlen(topic.title)), topic.width);
        }
    }
    EXPECT_TRUE(fits(tellux::kHomeHelpPage[0], 57, 8, why)) << why;
    EXPECT_TRUE(fits(tellux::kHomeHelpPage[1], 57, 14, why)) << why;
    EXPECT_TRUE(fits(tellux::kHomeHelpPage[2], 57, 14, why)) << why;
    for (int module : {3, 4, 5, 12, 13}) {
        SCOPED_TRACE(module);
        char text[2000];
        tellux::hotkey_text(module, text, sizeof text);
        EXPECT_TRUE(fits(text, 57, module == 4 ? 15 : 14, why)) << why;
    }
    // Observatory information: the values from interior column 16 of a
    // 53-column interior.
    for (int n = 0; n < tellux::kObservatoryCount; ++n) {
        const tellux::Observatory& obs = tellux::observatory(n);
        for (const char* value : {obs.station_id, obs.location, obs.colatitude, obs.longitude, obs.elevation,
                                  obs.comment})
            EXPECT_LT(15 + int(std::strlen(value)), 53) << value;
    }
    for (int i = 0; i < tellux::kInfoLabelCount; ++i) EXPECT_LT(int(std::strlen(tellux::info_label(i))), 53);
}

} // namespace
