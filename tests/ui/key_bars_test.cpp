// The key bars of the text modules and the start/end of range message.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tellux_test.h"
#include "ui/key_bars.h"

namespace {

using namespace tellux;
using telluxtest::Session;

// Blanks fill the text to the 80 columns that row() returns, so a comparison also covers the cells
// right of the last word. A longer text would be cut.
std::string padded(std::string s) {
    s.resize(80, ' ');
    return s;
}

TEST(DrawTextKeyBars, BarsOfEachMode) {
    const std::string top_minutes = "     F1 Help    F2 FLOW    Observatory    Date    Print    Save    Component";
    const std::string top_days = "           F1 Help    F2 FLOW    Observatory    Date    Print    Save";
    // \x1a and \x1b are the right and left arrows of code page 437, \xf1 the plus-minus sign. The
    // blank after \xf1 has to stay: without it the 3 of 3Hours would be read as part of the hex
    // escape.
    const std::string bottom_minutes =
        "ALT Exit  View map   \x1a/\x1b \xf1 3Hours   PgDn/PgUp \xf1 day   Beginning day   HOME";
    const std::string bottom_days =
        " ALT Exit    View map    \x1b previous day    \x1a next day    Beginning day    HOME";
    struct Case {
        int mode;
        std::string top, bottom;
        // Columns count from 1. Five leading blanks put F1 in columns 6 and 7 and the H of Help in
        // 9; eleven blanks move them to 12, 13 and 15.
        int key_col, word_col;   // a key letter and a letter of its word, top bar
    } cases[] = {
        {3, top_days, bottom_days, 13, 15},
        {4, top_minutes, bottom_minutes, 7, 9},
        {5, top_days, bottom_days, 13, 15},
    };
    for (const Case& c : cases) {
        Session run;
        run.fill_screen('Z', 7);
        draw_text_key_bars(run.t(), c.mode);
        EXPECT_EQ(run.row(1), padded(c.top)) << c.mode;
        EXPECT_EQ(run.row(25), padded(c.bottom)) << c.mode;
        EXPECT_EQ(run.attr(c.key_col, 1), 14 + 112);   // "F" of F1 in errorcolor on light grey
        EXPECT_EQ(run.attr(c.word_col, 1), 112);       // "Help" in black
        EXPECT_EQ(run.attr(1, 1), 14 + 112);
        EXPECT_EQ(run.attr(c.mode == 4 ? 1 : 2, 25), 14 + 112);   // "ALT"
        EXPECT_EQ(run.attr(c.mode == 4 ? 6 : 7, 25), 112);        // "xit"
        // Row 2 is left alone; the work window is cleared in the text colours.
        EXPECT_EQ(run.row(2), std::string(80, 'Z'));
        EXPECT_EQ(run.row(3), std::string(80, ' '));
        EXPECT_EQ(run.attr(40, 24), telluxtest::kBodyAttr);
        const pc::ConsoleInfo w = run.machine().console.info();
        EXPECT_EQ(w.win_top, 3);
        EXPECT_EQ(w.win_bottom, 24);
        EXPECT_EQ(w.attribute, telluxtest::kBodyAttr);
    }
}

TEST(DrawTextKeyBars, TallScreenPutsTheBottomBarOnItsLastRow) {
    Session run;
    run.machine().console.set_text_mode(pc::kModeText4350);
    // The text mode is set on the machine directly, so the program's own row count has to be set
    // to match it.
    run.t().screen_rows = 43;
    draw_text_key_bars(run.t(), 5);
    EXPECT_EQ(run.text(1, 43, 9), " ALT Exit");
    EXPECT_EQ(run.machine().console.info().win_bottom, 42);
}

// A headless display that shows the test each screen the program presents.
struct WatchingFront : pc::HeadlessFrontEnd {
    std::function<void(pc::Machine&)> on_present;
    // Null until the machine exists, since the machine takes this front end in its constructor;
    // until then present() skips the callback. present() itself gets a const machine, and this
    // pointer lets the callback push keys.
    pc::Machine* machine = nullptr;
    void present(const pc::Machine& m) override {
        HeadlessFrontEnd::present(m);
        if (on_present && machine) on_present(*machine);
    }
};

TEST(ShowRangeMessage, StandsInTheTopBarThenTheBarComesBack) {
    for (int which : {0, 1}) {
        pc::TestPc pc;
        WatchingFront front;
        pc::Machine machine(pc.config, front, pc.clock, pc.printer);
        front.machine = &machine;
        Tellux t(machine);
        telluxtest::set_default_preferences(t);
        draw_text_key_bars(t, 5);
        const std::string bar = pc::screen_row(machine, 1);

        // Holds the last screen presented, so the check below also needs that nothing is presented
        // once the bar is back.
        std::string shown;
        front.on_present = [&](pc::Machine& m) {
            shown = pc::screen_row(m, 1);
            m.keyboard.push(pc::key::kRight);   // typed while the message stands
        };
        const int64_t before = pc.clock.ms();
        show_range_message(t, which);
        front.on_present = nullptr;

        const std::string message = which == 0
            ? "Start of Date Range - Select HOME, O, D, B, or \x1a to Continue."
            : " End of Date Range - Select HOME, O, D, B, or \x1b to Continue.";
        EXPECT_EQ(shown, padded(std::string(11, ' ') + message));
        // Column 12 is the S of Start or the leading blank of the End message; both carry the
        // message colours.
        EXPECT_EQ(pc::screen_attr(machine, 12, 1), 14 + 112);
        EXPECT_EQ(front.bells, 1);
        EXPECT_GE(pc.clock.ms() - before, 2750);
        EXPECT_EQ(pc::screen_row(machine, 1), bar);
        EXPECT_EQ(machine.keyboard.queued(), 0u);   // those keys have no effect afterwards
    }
}

} // namespace
