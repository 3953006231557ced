// The pop-up toolkit: frames, shadows, hot letters, cell operations, pauses.
#include <gtest/gtest.h>

#include "tellux_test.h"
#include "ui/toolkit.h"

using namespace telluxtest;

namespace {

constexpr uint8_t kDot = '.';
constexpr uint8_t kBackground = 0x4E;   // yellow on red: untouched cells

TEST(FrameWindow, DrawsTheFrameTitleAndCaptionAndLeavesTheInteriorCurrent) {
    Session run;
    auto& t = run.t();
    run.fill_screen(kDot, kBackground);
    run.machine().keyboard.push(ch('x'));   // typed ahead: dropped
    ASSERT_EQ(tellux::frame_window(t, " TITLE ", " cap ", 10, 5, 20, 6), 0);

    // Columns 10..30, rows 5..11.
    EXPECT_EQ(run.text(10, 5, 21), "\xC9" + std::string(5, '\xCD') + " TITLE " + std::string(7, '\xCD') + "\xBB");
    for (int row = 6; row <= 10; ++row) {
        EXPECT_EQ(run.text(10, row, 1), "\xBA") << row;
        EXPECT_EQ(run.text(30, row, 1), "\xBA") << row;
        EXPECT_EQ(run.text(11, row, 19), std::string(19, ' ')) << row;
        EXPECT_EQ(run.attr(11, row), kBodyAttr);
    }
    EXPECT_EQ(run.text(10, 11, 21), "\xC8" + std::string(6, '\xCD') + " cap " + std::string(8, '\xCD') + "\xBC");
    EXPECT_EQ(run.attr(10, 5), kFrameAttr);
    EXPECT_EQ(run.attr(17, 5), kFrameAttr);   // title in the frame colours
    EXPECT_EQ(run.attr(30, 11), kFrameAttr);
    EXPECT_EQ(run.text(9, 5, 1), ".");
    EXPECT_EQ(run.text(31, 11, 1), ".");
    EXPECT_EQ(run.text(10, 12, 1), ".");

    const auto info = run.machine().console.info();
    EXPECT_EQ(info.win_left, 11);
    EXPECT_EQ(info.win_top, 6);
    EXPECT_EQ(info.win_right, 29);
    EXPECT_EQ(info.win_bottom, 10);
    EXPECT_EQ(info.attribute, kBodyAttr);
    EXPECT_EQ(run.machine().keyboard.queued(), 0u);
}

TEST(FrameWindow, WithoutBorderClearsTheWholeRectangle) {
    Session run;
    auto& t = run.t();
    t.wind.border = 0;
    run.fill_screen(kDot, kBackground);
    tellux::frame_window(t, " TITLE ", " cap ", 10, 5, 20, 6);
    for (int row = 5; row <= 11; ++row) {
        EXPECT_EQ(run.text(10, row, 21), std::string(21, ' ')) << row;
        EXPECT_EQ(run.attr(10, row), kBodyAttr);
        EXPECT_EQ(run.attr(30, row), kBodyAttr);
    }
    EXPECT_EQ(run.text(9, 5, 1), ".");
    const auto info = run.machine().console.info();
    EXPECT_EQ(info.win_left, 10);
    EXPECT_EQ(info.win_top, 5);
    EXPECT_EQ(info.win_right, 30);
    EXPECT_EQ(info.win_bottom, 11);
}

TEST(FrameWindow, IsCutAtTheLastRow) {
    Session run;
    auto& t = run.t();
    run.fill_screen(kDot, kBackground);
    tellux::frame_window(t, " T ", " C ", 10, 20, 20, 8);   // would end on row 28
    EXPECT_EQ(run.text(10, 20, 1), "\xC9");
    EXPECT_EQ(run.text(30, 20, 1), "\xBB");
    EXPECT_EQ(run.text(18, 20, 3), " T ");
    for (int row = 21; row <= 25; ++row) {
        EXPECT_EQ(run.text(10, row, 1), "\xBA") << row;
        EXPECT_EQ(run.text(30, row, 1), "\xBA") << row;
    }
    EXPECT_EQ(run.text(11, 25, 19), std::string(19, ' '));   // no bottom line, no caption
    EXPECT_EQ(run.text(10, 19, 21), std::string(21, '.'));   // nothing scrolled
    const auto info = run.machine().console.info();
    EXPECT_EQ(info.win_top, 21);
    EXPECT_EQ(info.win_bottom, 24);
}

// Which cells of rows 1..25 carry the shadow attribute 8.
std::string shadow_map(Session& run, int row) {
    std::string s;
    for (int col = 1; col <= 80; ++col) s += run.attr(col, row) == 8 ? '#' : '.';
    return s;
}

TEST(DropShadow, BandsBesideAndBelowAFrame) {
    struct Case {
        int left, top, width, height, columns, rows;
        int right_from, right_to;   // columns of the right band
        int band_top, band_bottom;  // its rows
        int below_from, below_to;   // rows of the bottom band (from > to: none)
        int below_left, below_right;
    };
    const Case cases[] = {
        {10, 5, 19, 6, 0, 0, 31, 31, 6, 12, 12, 12, 11, 31},    // the usual call
        {60, 19, 19, 6, 0, 0, 80, 80, 20, 25, 26, 25, 61, 80},  // touches column 80 and the last row
        {10, 5, 19, 6, 2, 1, 31, 32, 6, 12, 12, 12, 11, 31},    // help screens: two columns wide
    };
    for (const Case& c : cases) {
        Session run;
        auto& t = run.t();
        run.fill_screen(kDot, kBackground);
        run.machine().console.set_window(2, 2, 8, 8);
        run.machine().console.move_to(3, 4);
        tellux::drop_shadow(t, c.left, c.top, c.width, c.height, c.columns, c.rows);
        for (int row = 1; row <= 25; ++row) {
            std::string want(80, '.');
            if (row >= c.band_top && row <= c.band_bottom)
                for (int col = c.right_from; col <= c.right_to; ++col) want[size_t(col - 1)] = '#';
            if (row >= c.below_from && row <= c.below_to)
                for (int col = c.below_left; col <= c.below_right; ++col) want[size_t(col - 1)] = '#';
            EXPECT_EQ(shadow_map(run, row), want) << "frame at " << c.left << "," << c.top << " row " << row;
        }
        EXPECT_EQ(run.text(c.right_from, c.band_top, 1), ".");   // characters are kept
        const auto info = run.machine().console.info();
        EXPECT_EQ(info.win_left, 2);
        EXPECT_EQ(info.cursor_x, 3);
        EXPECT_EQ(info.cursor_y, 4);
    }
}

TEST(PrintHot, HighlightsTheCharacterAtTheIndex) {
    for (int index : {0, 4}) {
        Session run;
        auto& t = run.t();
        auto& con = run.machine().console;
        con.set_window(10, 3, 40, 8);
        con.set_attribute(0x2F);
        con.move_to(7, 2);
        tellux::print_hot(t, "ABCDE", index, 14, 112, 1);
        EXPECT_EQ(run.text(10, 4, 5), "ABCDE");
        for (int i = 0; i < 5; ++i) EXPECT_EQ(run.attr(10 + i, 4), i == index ? 0x7E : 112) << index << " " << i;
        EXPECT_EQ(con.attribute(), 0x2F);
    }
}

TEST(Shade, BrightForegroundsTurnDarkOthersDarkGrey) {
    Session run;
    auto& t = run.t();
    const uint8_t attrs[] = {0x1F, 0x39, 0x58, 0x07};
    for (int i = 0; i < 4; ++i) run.machine().text.set(11 + i, 3, pc::Cell{uint8_t('a' + i), attrs[i]});
    EXPECT_EQ(tellux::shade_row(t, 11, 14, 3), 1);
    const uint8_t want[] = {7, 1, 8, 8};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(run.attr(11 + i, 3), want[i]) << i;
        EXPECT_EQ(run.text(11 + i, 3, 1), std::string(1, char('a' + i)));
    }
    // Off the screen: stops there with -1, the cells before are done.
    run.machine().text.set(80, 24, pc::Cell{'z', 0x1E});
    EXPECT_EQ(tellux::shade_column(t, 24, 26, 80), -1);
    EXPECT_EQ(run.attr(80, 24), 6);
}

TEST(CellBox, DrawsWithoutTheWindowAndRefusesCornersOffTheScreen) {
    Session run;
    auto& t = run.t();
    run.fill_screen(kDot, kBackground);
    const tellux::BoxChars box{{201, 200, 187, 188, 205, 186, 0x1B}};
    run.machine().console.set_window(40, 20, 50, 22);
    EXPECT_EQ(tellux::cell_box(t, box, 2, 2, 6, 4), 1);
    EXPECT_EQ(run.text(2, 2, 5), "\xC9\xCD\xCD\xCD\xBB");
    EXPECT_EQ(run.text(2, 3, 5), "\xBA...\xBA");
    EXPECT_EQ(run.text(2, 4, 5), "\xC8\xCD\xCD\xCD\xBC");
    EXPECT_EQ(run.attr(6, 4), 0x1B);
    EXPECT_EQ(tellux::cell_box(t, box, 70, 20, 81, 23), -1);
    EXPECT_EQ(run.text(70, 20, 1), "\xC9");   // the first corner was written
    EXPECT_EQ(run.text(71, 20, 9), std::string(9, '.'));
}

TEST(WaitSeconds, EndsAfterMoreThanOneAndAtMostTwoSeconds) {
    for (int offset_ms : {0, 500, 985, 995}) {
        Session run;
        auto& t = run.t();
        run.pc.clock.sleep_ms(offset_ms);
        const int64_t before = run.pc.clock.ms();
        tellux::wait_seconds(t, 2.0);
        const int64_t waited = run.pc.clock.ms() - before;
        EXPECT_GT(waited, 1000) << offset_ms;
        EXPECT_LE(waited, 2020) << offset_ms;
    }
}

} // namespace
