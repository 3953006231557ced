// The title bar with its key line, and the message about missing graphics.
#include <gtest/gtest.h>

#include "core/preferences.h"
#include "plots/plots.h"
#include "tellux_test.h"

using namespace telluxtest;

namespace {

TEST(TitleScreen, PlainFormDrawsTheBarsAndReturnsAtOnce) {
    Session run;
    auto& t = run.t();
    run.fill_screen('.', 0x4E);
    run.machine().keyboard.push(ch('x'));   // typed ahead: dropped
    ASSERT_TRUE(run.call([&] { tellux::title_screen(t, 0); }));

    EXPECT_EQ(run.row(1), std::string(14, ' ') + "QUENDRA - VARNO" + std::string(51, ' '));
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(run.attr(col, 1), 112) << col;
    for (int row = 2; row <= 24; ++row) {
        EXPECT_EQ(run.row(row), std::string(80, ' ')) << row;
        EXPECT_EQ(run.attr(40, row), kBodyAttr) << row;
    }
    EXPECT_EQ(run.row(25), " ALT E  -exit to DOS" + std::string(60, ' '));
    EXPECT_EQ(run.attr(1, 25), 0x70 | 14);   // errorcolor on light grey
    EXPECT_EQ(run.attr(7, 25), 0x70 | 14);
    EXPECT_EQ(run.attr(8, 25), 0x70);        // black on light grey
    EXPECT_EQ(run.attr(80, 25), 112);
    EXPECT_TRUE(run.machine().text.cursor_hidden());
    EXPECT_EQ(run.machine().keyboard.queued(), 0u);
    const auto info = run.machine().console.info();
    EXPECT_EQ(info.win_top, 2);
    EXPECT_EQ(info.win_bottom, 24);
    EXPECT_EQ(info.attribute, kBodyAttr);
}

TEST(GraphicsMissing, ShowsTheMessageAndWaitsForAKey) {
    Session run;
    auto& t = run.t();
    run.fill_screen(' ', kBodyAttr);
    EXPECT_FALSE(run.call([&] { tellux::show_graphics_missing(t); }));   // waits
    EXPECT_EQ(run.text(20, 6, 39), "\xC9" + std::string(5, '\xCD') + " GRAPHIC'S SYSTEM MESSAGE " + std::string(6, '\xCD') + "\xBB");
    EXPECT_EQ(run.text(21, 7, 37), " This program was unable to find the ");
    EXPECT_EQ(run.text(21, 13, 36), " Observatory map).                  ");
    EXPECT_EQ(run.text(21, 14, 37), std::string(37, ' '));
    EXPECT_EQ(run.text(21, 17, 37), " needed.                             ");
    EXPECT_EQ(run.text(20, 18, 39), "\xC8" + std::string(5, '\xCD') + " Press \"ENTER\" to continue" + std::string(6, '\xCD') + "\xBC");
    EXPECT_EQ(run.attr(59, 7), 8);    // shadow down the right side
    EXPECT_EQ(run.attr(21, 19), 8);   // and under the frame
    EXPECT_EQ(run.attr(20, 19), kBodyAttr);

    run.press(ch(' '));
    EXPECT_TRUE(run.call([&] { tellux::show_graphics_missing(t); }));
}

TEST(ViewMap, WithoutGraphicsShowsTheMessage) {
    Session run;
    auto& t = run.t();
    run.press(key::kEnter);
    int result = 0;
    ASSERT_TRUE(run.call([&] { result = tellux::view_map(t, 1); }));
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(run.shows("GRAPHIC'S SYSTEM MESSAGE"));
    EXPECT_EQ(run.machine().video_mode(), pc::kModeText80);
}

TEST(ViewMap, WithGraphicsWaitsInGraphicsModeAndComesBack) {
    Session run;
    auto& t = run.t();
    t.graphics_available = 1;
    bool in_graphics = false;
    run.pc.front.on_present = [&](const pc::Machine& m) { in_graphics |= m.video_mode() == pc::kModeEga640x350; };
    run.press(ch('x'));
    int result = 0;
    ASSERT_TRUE(run.call([&] { result = tellux::view_map(t, 1); }));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(in_graphics);
    EXPECT_EQ(run.machine().video_mode(), pc::kModeText80);

    run.press(kAltE);
    EXPECT_FALSE(run.call([&] { tellux::view_map(t, 1); }));
    EXPECT_EQ(run.stdout_text(), "USER SELECTED EXIT from -  VIEW MAP\r\n");
}

} // namespace
