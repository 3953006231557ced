// The console as the program's screens rely on it.
#include <gtest/gtest.h>

#include "pc/headless.h"

namespace pc {
namespace {

// Google Test builds a new fixture for each test, so no screen contents carry over. The order of
// the members matters: m refers into pc and con into m, and members are initialized in the order
// they are declared.
class ConsoleTest : public ::testing::Test {
protected:
    TestPc pc;
    Machine& m = pc.machine();
    Console& con = m.console;
};

// The window starts at screen column 11, row 6. After "abc" the position is column 4, and "\n"
// changes the row alone, so "def" starts at screen column 11 + 3 = 14 in row 7.
TEST_F(ConsoleTest, CarriageReturnAndLineFeedAreSeparateMoves) {
    con.set_window(11, 6, 30, 10);
    con.print("abc\ndef");
    EXPECT_EQ(screen_text(m, 11, 6, 3), "abc");
    EXPECT_EQ(screen_text(m, 14, 7, 3), "def"); // "\n" keeps the column
    con.print("\rX");
    EXPECT_EQ(screen_text(m, 11, 7, 1), "X");
    // where_x and where_y count from 1 within the window, while the text cursor holds screen
    // positions: 11 + 2 - 1 = 12 and 6 + 2 - 1 = 7.
    EXPECT_EQ(con.where_x(), 2);
    EXPECT_EQ(con.where_y(), 2);
    EXPECT_EQ(m.text.cursor_col, 12);
    EXPECT_EQ(m.text.cursor_row, 7);
}

// After ">y" the position is column 3, so one backspace gives 2. Three more would pass the left
// edge and are held at 1.
TEST_F(ConsoleTest, BackspaceMovesBackWithoutErasingAndStopsAtColumnOne) {
    con.set_window(5, 5, 20, 8);
    con.print(">y\b");
    EXPECT_EQ(con.where_x(), 2);
    EXPECT_EQ(screen_text(m, 5, 5, 2), ">y");
    con.print("\b\b\b");
    EXPECT_EQ(con.where_x(), 1);
}

// The blank expected after the "A" shows that the bell took up no cell.
TEST_F(ConsoleTest, BellRingsAndPrintsNothing) {
    con.print("\aA");
    EXPECT_EQ(pc.front.bells, 1);
    EXPECT_EQ(screen_text(m, 1, 1, 2), "A ");
}

TEST_F(ConsoleTest, OutputWrapsAtTheWindowEdgeAndScrollsOnlyTheWindow) {
    // Row 4 lies just above the window, so a scroll that reached too far up would disturb the
    // marks.
    for (int col = 1; col <= 80; ++col) m.text.set(col, 4, Cell{'#', 7}); // outside the window
    // The window is five columns by two rows, which makes both the wrap and the scroll happen
    // within a few characters.
    con.set_window(10, 5, 14, 6);
    con.set_attribute(0x1E);
    con.print("12345678"); // wraps after 5
    EXPECT_EQ(screen_text(m, 10, 5, 5), "12345");
    EXPECT_EQ(screen_text(m, 10, 6, 5), "678  ");
    con.print("\n\rZ"); // below the bottom: the window scrolls up
    EXPECT_EQ(screen_text(m, 10, 5, 5), "678  ");
    EXPECT_EQ(screen_text(m, 10, 6, 5), "Z    ");
    EXPECT_EQ(screen_attr(m, 14, 6), 0x1E); // the new line is in the current attribute
    EXPECT_EQ(screen_text(m, 9, 5, 1), " ");
    EXPECT_EQ(screen_text(m, 10, 4, 5), "#####");
}

// The window holds six cells. Writing "f" into the last one scrolls without waiting for another
// character, so "def" ends up in row 1 and the position is column 1 of an empty row 2.
TEST_F(ConsoleTest, WritingTheBottomRightCellScrollsAtOnce) {
    con.set_window(1, 1, 3, 2);
    con.print("abcdef");
    EXPECT_EQ(screen_text(m, 1, 1, 3), "def");
    EXPECT_EQ(screen_text(m, 1, 2, 3), "   ");
    EXPECT_EQ(con.where_x(), 1);
    EXPECT_EQ(con.where_y(), 2);
}

TEST_F(ConsoleTest, InvalidWindowsAndPositionsAreIgnored) {
    con.set_window(10, 5, 40, 12);
    con.move_to(3, 4);
    // The faults in turn: left edge below 1, right edge before the left, right edge past 80,
    // bottom past 25, and bottom above the top.
    const struct { int l, t, r, b; } bad[] = {{0, 1, 10, 10}, {5, 5, 4, 10}, {1, 1, 81, 10}, {1, 1, 80, 26}, {1, 9, 80, 8}};
    for (auto w : bad) con.set_window(w.l, w.t, w.r, w.b);
    ConsoleInfo i = con.info();
    EXPECT_EQ(i.win_left, 10);
    EXPECT_EQ(i.win_bottom, 12);
    EXPECT_EQ(i.cursor_x, 3);
    // The window is 31 columns by 8 rows, so column 32 and row 9 are each one too far. A move with
    // one bad coordinate is dropped whole: the valid column 1 in the second call is not taken
    // either.
    con.move_to(32, 1); // one past the right edge
    con.move_to(1, 9);
    EXPECT_EQ(con.where_x(), 3);
    EXPECT_EQ(con.where_y(), 4);
    con.set_window(1, 1, 80, 25); // a valid one homes the position
    EXPECT_EQ(con.where_x(), 1);
    EXPECT_EQ(con.where_y(), 1);
}

// Column 30, just right of the window, must keep attribute 7, and the text in row 1 must stay.
TEST_F(ConsoleTest, ClearFillsTheWindowInTheCurrentAttribute) {
    con.print("outside");
    con.set_window(20, 10, 29, 11);
    con.set_attribute(0x4F);
    con.print("junk");
    con.clear();
    EXPECT_EQ(screen_text(m, 20, 10, 10), std::string(10, ' '));
    EXPECT_EQ(screen_attr(m, 29, 11), 0x4F);
    EXPECT_EQ(screen_attr(m, 30, 11), 7);
    EXPECT_EQ(screen_text(m, 1, 1, 7), "outside");
}

// The low four bits are the foreground, the next three the background and the top bit is blink.
// Foreground 14 turns 0x17 into 0x1E. 4 + 128 is 0x84, which gives 0x94 with background 1 kept.
// Background 7 then gives 0xF4 with blink kept.
TEST_F(ConsoleTest, ForegroundAndBackgroundChangeTheirOwnBits) {
    con.set_attribute(0x17);
    con.set_foreground(14);
    EXPECT_EQ(con.attribute(), 0x1E);
    con.set_foreground(4 + 128); // blinking red
    EXPECT_EQ(con.attribute(), 0x94);
    con.set_background(7);
    EXPECT_EQ(con.attribute(), 0xF4);
}

TEST_F(ConsoleTest, InsertLineShiftsTheWindowDownFromThePrintRow) {
    con.set_window(1, 1, 10, 3);
    // These 28 characters fill two rows and eight cells of the third. Filling the last cell would
    // scroll the window.
    con.print("aaaaaaaaaabbbbbbbbbbcccccccc");
    con.move_to(4, 2);
    con.set_attribute(0x70);
    // The whole row moves although the position is in column 4.
    con.insert_line();
    EXPECT_EQ(screen_text(m, 1, 1, 10), "aaaaaaaaaa");
    EXPECT_EQ(screen_text(m, 1, 2, 10), std::string(10, ' '));
    EXPECT_EQ(screen_attr(m, 1, 2), 0x70);
    EXPECT_EQ(screen_text(m, 1, 3, 10), "bbbbbbbbbb"); // "c" fell off the window
    EXPECT_EQ(screen_text(m, 11, 3, 1), " ");
}

TEST_F(ConsoleTest, SavedRectangleComesBackExactly) {
    con.set_attribute(0x1F);
    con.move_to(5, 3);
    con.print("saved");
    // Columns 4 to 13 by rows 3 to 4 are 20 cells of two bytes, the character first and then its
    // attribute. Column 5 is the second cell, so its "s" is at index 2 and its attribute at index
    // 3.
    std::vector<uint8_t> buffer(size_t(10 * 2 * 2));
    ASSERT_TRUE(con.save_rect(4, 3, 13, 4, buffer.data()));
    EXPECT_EQ(buffer[2], 's');
    EXPECT_EQ(buffer[3], 0x1F);
    con.set_attribute(7);
    con.clear();
    ASSERT_TRUE(con.restore_rect(4, 3, 13, 4, buffer.data()));
    EXPECT_EQ(screen_text(m, 5, 3, 5), "saved");
    EXPECT_EQ(screen_attr(m, 5, 3), 0x1F);
    // A rectangle that leaves the screen is refused: here the right edge is 81, and below the
    // bottom is 26.
    EXPECT_FALSE(con.save_rect(1, 1, 81, 1, buffer.data()));
    EXPECT_FALSE(con.restore_rect(1, 25, 2, 26, buffer.data()));
}

TEST_F(ConsoleTest, BiosCellOperationsLeaveTheConsoleAlone) {
    con.set_window(5, 5, 30, 10);
    con.set_attribute(0x1E);
    con.move_to(3, 2);
    // BIOS positions count from 0 and from the screen's corner, so (0, 24) is column 1 of row 25
    // whatever the window is.
    con.bios_set_cursor(0, 24);
    // From column 0 of the last row 80 cells fit, and the other two have nowhere to go. The write
    // leaves the cursor where it was.
    con.bios_write_cells(0xC4, 0x70, 82); // past the row's end
    EXPECT_EQ(screen_attr(m, 80, 25), 0x70);
    EXPECT_EQ(m.text.cursor_col, 1);
    EXPECT_EQ(m.text.cursor_row, 25);
    con.bios_set_cursor(79, 24);
    uint8_t ch = 0, attr = 0;
    con.bios_read_cell(ch, attr);
    EXPECT_EQ(ch, 0xC4);
    EXPECT_EQ(attr, 0x70);
    int col0 = -1, row0 = -1;
    con.bios_get_cursor(col0, row0);
    EXPECT_EQ(col0, 79);
    EXPECT_EQ(row0, 24);
    ConsoleInfo i = con.info();
    EXPECT_EQ(i.win_left, 5);
    EXPECT_EQ(i.cursor_x, 3);
    EXPECT_EQ(i.cursor_y, 2);
    EXPECT_EQ(i.attribute, 0x1E);
    con.print("x"); // the console writes at its own position again
    // Window position (3, 2) is screen column 5 + 2 = 7 and row 5 + 1 = 6.
    EXPECT_EQ(screen_text(m, 7, 6, 1), "x");
    // Bit 5 of the cursor's start line, 0x20, hides it.
    con.bios_set_cursor_shape(0x20, 0);
    EXPECT_TRUE(m.text.cursor_hidden());
}

TEST_F(ConsoleTest, TextModesSetRowsAndResetTheConsole) {
    // The front end is told its tall row count before the mode is set, and the mode then comes up
    // with 50 rows.
    pc.front.tall_rows = 50;
    con.set_window(3, 3, 10, 10);
    con.set_attribute(0x1E);
    con.print("x");
    con.set_text_mode(kModeText4350);
    ConsoleInfo i = con.info();
    EXPECT_EQ(i.screen_rows, 50);
    EXPECT_EQ(i.win_bottom, 50);
    EXPECT_EQ(i.attribute, 7);
    EXPECT_EQ(i.mode, kModeText4350);
    EXPECT_EQ(screen_text(m, 3, 3, 1), " ");
    // Row 50 can be reached because the mode change also replaced the small window with one of
    // full height.
    con.move_to(1, 50);
    con.print("bottom");
    EXPECT_EQ(screen_text(m, 1, 50, 6), "bottom");
    con.set_text_mode(kModeText80);
    EXPECT_EQ(m.text.rows(), 25);
    EXPECT_EQ(con.info().win_bottom, 25);
}

TEST_F(ConsoleTest, GraphicsModeAndBackClearsBothPagesAndTheText) {
    con.print("text");
    // Page 1 and one palette entry are changed while still in text mode, so that entering the
    // graphics mode has something to reset.
    m.ega.set_pixel(1, 5, 5, 9);
    m.ega.palette[1] = 0x3F;
    con.bios_set_video_mode(kModeEga640x350);
    EXPECT_EQ(con.bios_video_mode(), kModeEga640x350);
    EXPECT_EQ(m.video_mode(), kModeEga640x350);
    EXPECT_EQ(m.ega.pixel(1, 5, 5), 0);
    EXPECT_EQ(m.ega.palette, EgaSurface::kDefaultPalette);
    con.bios_set_video_mode(kModeText80);
    EXPECT_EQ(con.bios_video_mode(), kModeText80);
    EXPECT_EQ(screen_text(m, 1, 1, 4), "    ");
}

TEST_F(ConsoleTest, ModeCo80CommandLeavesAPlain80By25Screen) {
    con.set_text_mode(kModeText4350);
    con.print("x");
    // The command is accepted in mixed case and with two spaces before its argument. A command the
    // machine does not know returns -1, as the last check shows.
    EXPECT_EQ(m.run_command("MODE  co80"), 0);
    EXPECT_EQ(m.text.rows(), 25);
    EXPECT_EQ(con.info().win_bottom, 25);
    EXPECT_EQ(screen_text(m, 1, 1, 1), " ");
    EXPECT_EQ(m.run_command("format c:"), -1);
}

} // namespace
} // namespace pc
