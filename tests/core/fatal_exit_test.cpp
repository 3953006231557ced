// The exit line and the exit screen; the keyboard poll of long runs.
#include <gtest/gtest.h>

#include "core/fatal_exit.h"
#include "tellux_test.h"
#include "ui/toolkit.h"

using namespace telluxtest;

namespace {

// The cases fix which prefix a code takes: -1 to 50 give the user's prefix and 100 to 132 the
// forced one. An empty slot inside a table ends after the blank, while a code outside both tables
// gets UNKNOWN. The CR LF is part of the returned string.
TEST(ExitLine, PrefixBlankAndTextOfTheCode) {
    const struct {
        int code;
        const char* line;
    } cases[] = {
        {1, "USER SELECTED EXIT from -  HOME SCREEN MENU \r\n"},
        {25, "USER SELECTED EXIT from -  START/END OF RANGE message\r\n"},
        {130, "FORCED EXIT SYSTEM ERROR -  computing D compression ratio\r\n"},
        {0, "USER SELECTED EXIT from -  STARTUP - Unable to find year directories\r\n"},
        {100, "FORCED EXIT SYSTEM ERROR -  K-Index memory allocation failed \r\n"},
        // Empty slots of the tables, and codes outside both tables.
        {27, "USER SELECTED EXIT from -  \r\n"},
        {131, "FORCED EXIT SYSTEM ERROR -  \r\n"},
        {-1, "USER SELECTED EXIT from -  UNKNOWN\r\n"},
        {50, "USER SELECTED EXIT from -  UNKNOWN\r\n"},
        {132, "FORCED EXIT SYSTEM ERROR -  UNKNOWN\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(tellux::exit_line(c.code), c.line) << c.code;
}

TEST(FatalExit, LeavesAPlainTextScreenClosesStreamsAndPrintsTheLine) {
    // Each mode needs its own Session, because fatal_exit ends the program that the session runs.
    for (int mode : {pc::kModeEga640x350, pc::kModeText4350}) {
        Session run;
        auto& t = run.t();
        auto& m = run.machine();
        // DAY.BIN has to exist before it is opened for reading; OUT.TXT is created by its own open
        // with "w".
        run.write_file('C', "DAY.BIN", std::string(100, 'd'));
        t.data.data_stream[0] = m.dos.fopen("C:\\DAY.BIN", "rb");
        t.reports.out_stream = m.dos.fopen("C:\\OUT.TXT", "w");
        ASSERT_NE(t.data.data_stream[0], nullptr);
        ASSERT_NE(t.reports.out_stream, nullptr);
        // Written but not closed here, so the read at the end of the loop shows that the exit
        // closed the stream with its text kept. The text-mode stream turns the newline into CR LF.
        t.reports.out_stream->puts("kept\n");
        m.console.set_text_mode(mode);
        m.set_video_mode(mode);
        // The cursor starts hidden, so finding it visible later is the work of the exit.
        tellux::cursor_visible(t, 0);

        // call gives false when the called function does not return. That alone does not tell an
        // exit from a script that ran out of keys, hence the check of exited after it.
        EXPECT_FALSE(run.call([&] { tellux::fatal_exit(t, 1); }));
        EXPECT_TRUE(run.exited());
        EXPECT_EQ(run.stdout_text(), "USER SELECTED EXIT from -  HOME SCREEN MENU \r\n");
        EXPECT_EQ(m.video_mode(), pc::kModeText80) << mode;
        EXPECT_EQ(m.text.rows(), 25) << mode;
        // The message has 43 characters and 37 blanks fill the row to 80.
        EXPECT_EQ(run.row(1), "USER SELECTED EXIT from -  HOME SCREEN MENU" + std::string(37, ' '));
        // All 2000 cells must have attribute 7, light grey on black. ASSERT stops at the first
        // wrong cell instead of reporting each one.
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col) ASSERT_EQ(run.attr(col, row), 7) << col << "," << row;
        EXPECT_EQ(run.row(2), std::string(80, ' '));
        EXPECT_FALSE(m.text.cursor_hidden());
        EXPECT_EQ(t.data.data_stream[0], nullptr);
        EXPECT_EQ(t.reports.out_stream, nullptr);
        EXPECT_EQ(run.read_file('C', "OUT.TXT"), "kept\r\n");
    }
}

// The dialog as it stands while the second key is awaited.
TEST(CheckInterrupt, DialogNamesTheDestination) {
    // Each destination is padded to 26 characters, so a shorter name also wipes what a longer one
    // would leave. The q case stands for a key without a destination of its own, which leads to
    // HOME.
    const struct {
        uint16_t first;
        const char* destination;
    } cases[] = {
        {ch('o'), " Obsevatory Selection Menu"},
        {ch('D'), " Month/Day Selection Menu "},
        {key::kHome, " Main Menu (HOME)         "},
        {ch('q'), " Main Menu (HOME)         "},
    };
    for (const auto& c : cases) {
        Session run;
        auto& t = run.t();
        run.press(c.first);
        EXPECT_FALSE(run.call([&] { tellux::check_interrupt(t); }));   // no second key
        // Confirms that the call stopped while waiting for a second key, with the first one
        // consumed.
        ASSERT_TRUE(run.script_done());
        EXPECT_EQ(run.text(23, 14, 34), "\xC9" + std::string(6, '\xCD') + " Process Interupt " + std::string(8, '\xCD') + "\xBB");
        EXPECT_EQ(run.text(24, 15, 32), " Press Enter to return to the   ");
        EXPECT_EQ(run.text(24, 16, 26), c.destination);
        EXPECT_EQ(run.text(24, 17, 31), " Press ESC to continue current ");
        EXPECT_EQ(run.text(24, 18, 14), " processing. >");
        EXPECT_EQ(run.text(23, 19, 1), "\xC8");
        EXPECT_FALSE(run.machine().text.cursor_hidden());
    }
}

// The first key picks the destination: o gives -2, d gives -3 and the others -1. ENTER confirms it
// and closes the data stream; ESC gives 1, which means continue. With x as second key the stream
// stays open, and the result is 1 after SPACE but still the destination's code after HOME or d.
TEST(CheckInterrupt, KeyTable) {
    const struct {
        const char* name;
        std::vector<uint16_t> keys;
        int result;
        bool closes;
    } cases[] = {
        {"o then ESC", {ch('o'), key::kEsc}, 1, false},
        {"d then ENTER", {ch('d'), key::kEnter}, -3, true},
        {"O then ENTER", {ch('O'), key::kEnter}, -2, true},
        {"SPACE then ENTER", {ch(' '), key::kEnter}, -1, true},
        {"SPACE then x", {ch(' '), ch('x')}, 1, false},
        {"HOME then x", {key::kHome, ch('x')}, -1, false},
        {"ESC then ENTER", {key::kEsc, key::kEnter}, -1, true},
        {"d then x", {ch('d'), ch('x')}, -3, false},
    };
    for (const auto& c : cases) {
        Session run;
        auto& t = run.t();
        run.write_file('C', "DAY.BIN", "x");
        t.data.data_stream[0] = run.machine().dos.fopen("C:\\DAY.BIN", "rb");
        for (uint16_t k : c.keys) run.press(k);
        // No case expects 99, so a result that was never assigned would show.
        int result = 99;
        ASSERT_TRUE(run.call([&] { result = tellux::check_interrupt(t); })) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(t.data.data_stream[0] == nullptr, c.closes) << c.name;
        // The dialog is gone and the rows it stood on are the current window.
        EXPECT_EQ(run.text(23, 14, 34), std::string(34, ' ')) << c.name;
        const auto info = run.machine().console.info();
        EXPECT_EQ(info.win_top, 14) << c.name;
        EXPECT_EQ(info.win_bottom, 24) << c.name;
        // The program's own window record ends at top 2 even though the console window starts at
        // row 14; the two are checked apart.
        EXPECT_EQ(t.wind.top, 2) << c.name;
        EXPECT_TRUE(run.machine().text.cursor_hidden()) << c.name;
    }
}

// The dots and the small window are there to be disturbed: drawing or a window change would show
// in them. With no key waiting the function returns 0 without blocking, so it is called directly
// and not through run.call.
TEST(CheckInterrupt, NoKeyWaitingChangesNothing) {
    Session run;
    auto& t = run.t();
    run.fill_screen('.', 0x4E);
    run.machine().console.set_window(5, 5, 30, 10);
    EXPECT_EQ(tellux::check_interrupt(t), 0);
    EXPECT_EQ(run.text(1, 14, 80), std::string(80, '.'));
    EXPECT_EQ(run.machine().console.info().win_left, 5);
    EXPECT_EQ(t.wind.top, 0);
}

// Alt-E must work both as the interrupting key and as the answer to the dialog, and both ways
// print the same exit line.
TEST(CheckInterrupt, AltEFirstOrSecondEndsTheProgram) {
    for (auto keys : {std::vector<uint16_t>{kAltE}, std::vector<uint16_t>{ch('o'), kAltE}}) {
        Session run;
        auto& t = run.t();
        for (uint16_t k : keys) run.press(k);
        EXPECT_FALSE(run.call([&] { tellux::check_interrupt(t); }));
        EXPECT_TRUE(run.exited());
        EXPECT_EQ(run.stdout_text(), "USER SELECTED EXIT from -  VARNO to WDC conversion module\r\n");
    }
}

} // namespace
