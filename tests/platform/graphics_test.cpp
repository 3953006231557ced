// The graphics library: start-up and its failures, drawing and text
// placement as small pixel tables, images, palette, the texts kept per page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/graphics.h"
#include "pc/headless.h"

namespace pc {
namespace {

// A machine with the library set up on a graphics display.
struct Gfx {
    // The display has to be set to graphics before detect() runs, otherwise it finds no adapter
    // and init() fails with not_detected. EXPECT is used because the ASSERT macros return from the
    // function, which a constructor does not allow.
    Gfx() {
        pc.front.graphics = true;
        EXPECT_EQ(g().init(g().detect()), GraphicsError::none);
    }
    Graphics& g() { return pc.machine().graphics; }
    EgaSurface& ega() { return pc.machine().ega; }
    // Pixels of the active page as rows: '.' for colour 0, else a hex digit.
    std::vector<std::string> rows(int x, int y, int w, int h) {
        std::vector<std::string> out;
        for (int r = 0; r < h; ++r) {
            std::string line;
            for (int c = 0; c < w; ++c) {
                // Reads the surface in screen coordinates, so a viewport set in the library does
                // not shift the result. The value indexes a 16-character string and must stay
                // within 0-15.
                const int v = ega().pixel(ega().active_page, x + c, y + r);
                line += v ? "0123456789ABCDEF"[v] : '.';
            }
            out.push_back(line);
        }
        return out;
    }
    // The smallest rectangle holding every non-zero pixel of the active page.
    struct Box {
        // The start values lie outside the 640 x 350 page, so the first pixel found replaces all
        // four. On an empty page they stay, and tests take right == -1 to mean that nothing was
        // drawn.
        int left = 9999, top = 9999, right = -1, bottom = -1;
        bool operator==(const Box&) const = default;
    };
    // Scans the whole page, so whatever was drawn earlier counts too. Tests that compare the box
    // of one drawing start with a fresh Gfx.
    Box ink() {
        Box b;
        for (int y = 0; y < EgaSurface::kHeight; ++y)
            for (int x = 0; x < EgaSurface::kWidth; ++x)
                if (ega().pixel(ega().active_page, x, y)) {
                    b.left = std::min(b.left, x);
                    b.top = std::min(b.top, y);
                    b.right = std::max(b.right, x);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    }
    TestPc pc;
};

// Lets a failed comparison print the corners of a box instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const Gfx::Box& b) {
    return os << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

// At size 1 this is 16 x 8 pixels, so its box shows directly where the justification put the text.
const std::string kBlock2 = "\xDB\xDB";   // two full blocks: the block is the ink

// ---- Start and end ----

TEST(GraphicsStart, EachStepReportsItsFailure) {
    {
        // Each block has a machine of its own, so a fault switched on in one does not reach the
        // next.
        TestPc pc;
        pc.front.graphics = true;
        auto& g = pc.machine().graphics;
        g.faults.refuse_driver = true;
        EXPECT_EQ(g.register_driver(), GraphicsError::driver_refused);
        EXPECT_EQ(g.result(), GraphicsError::driver_refused);
        EXPECT_EQ(g.result(), GraphicsError::none);   // read once
        // The fault is still on, so init() fails at the driver as well, although the error of the
        // registration has already been read.
        EXPECT_EQ(g.init(Adapter::ega_colour), GraphicsError::driver_refused);
        EXPECT_FALSE(g.initialised());
    }
    {
        TestPc pc;
        pc.front.graphics = false;
        auto& g = pc.machine().graphics;
        // Registering the driver needs no graphics display; the lack of one shows only in detect()
        // and then in init(). The screen must still be in its text mode afterwards.
        EXPECT_EQ(g.register_driver(), GraphicsError::none);
        EXPECT_EQ(g.detect(), Adapter::none);
        EXPECT_EQ(g.init(g.detect()), GraphicsError::not_detected);
        EXPECT_EQ(pc.machine().video_mode(), kModeText80);
    }
    {
        TestPc pc;
        pc.front.graphics = true;
        auto& g = pc.machine().graphics;
        // This fault comes into play after the adapter has been found, at the last step of the
        // start, and the text mode must survive it too.
        g.faults.refuse_mode = true;
        EXPECT_EQ(g.register_driver(), GraphicsError::none);
        EXPECT_EQ(g.detect(), Adapter::ega_colour);
        EXPECT_EQ(g.init(g.detect()), GraphicsError::mode_refused);
        EXPECT_EQ(pc.machine().video_mode(), kModeText80);
    }
}

// The error is reported through result(), since bar() itself returns nothing. Pixel (5, 5) lies
// inside the bar asked for and has to stay 0.
TEST(GraphicsStart, DrawingBeforeInitDrawsNothingAndSaysSo) {
    TestPc pc;
    auto& g = pc.machine().graphics;
    g.bar(0, 0, 10, 10);
    EXPECT_EQ(g.result(), GraphicsError::not_initialised);
    EXPECT_EQ(pc.machine().ega.pixel(0, 5, 5), 0);
}

TEST(GraphicsStart, ReturnsToTheTextModeActiveBeforeAndCloseIsHarmlessUnused) {
    TestPc pc;
    pc.front.graphics = true;
    Machine& m = pc.machine();
    // Never set up: closing leaves the text screen alone.
    m.console.print("kept");
    m.graphics.close();
    EXPECT_EQ(screen_text(m, 1, 1, 4), "kept");

    // Leaves the 80-column default first, so that a return to a fixed text mode would be noticed.
    m.console.set_text_mode(kModeText4350);
    ASSERT_EQ(m.graphics.init(Adapter::ega_colour), GraphicsError::none);
    EXPECT_EQ(m.video_mode(), kModeEga640x350);
    m.graphics.restore_text_mode();
    EXPECT_EQ(m.video_mode(), kModeText4350);
    EXPECT_EQ(m.text.rows(), 43);
    // Works without another init(): going back to text for a while does not end the library. The
    // close() after it must still find the 43-row mode that was active before init(), not the
    // graphics mode just left.
    EXPECT_EQ(m.graphics.set_graphics_mode(), GraphicsError::none);
    m.graphics.close();
    EXPECT_EQ(m.video_mode(), kModeText4350);
}

// Moves each setting away from its default first, so that the checks after the second mode change
// cannot pass by chance.
TEST(GraphicsStart, SettingTheModeAgainRestoresPaletteStateAndClearsPages) {
    Gfx f;
    auto& g = f.g();
    g.set_palette(9, 0);
    g.set_palette(4, 0x20);
    g.set_active_page(1);
    g.set_visual_page(1);
    g.set_viewport(10, 10, 20, 20, false);
    g.set_colour(3);
    g.set_fill_style(FillStyle::interleave, 4);
    g.set_line_style(LineStyle::dotted);
    g.set_text_style(TextDirection::vertical, 2);
    g.set_text_justify(HorizontalJustify::centre, VerticalJustify::bottom);
    g.bar(0, 0, 5, 5);
    // The bar covers screen pixels 10-15 both ways. Row 12 has the pattern 0xCC, whose bit for
    // column 12 (12 % 8 = 4) is set, so the pixel has colour 4. The test stops here if page 1
    // holds no ink, as the clearing could not be seen then.
    ASSERT_EQ(f.ega().pixel(1, 12, 12), 4);

    EXPECT_EQ(g.set_graphics_mode(), GraphicsError::none);
    EXPECT_EQ(g.palette(), Graphics::default_palette());
    // Page 1 was the active page before, while page 0 is active now, so the mode change cleared
    // more than the page it returns to.
    EXPECT_EQ(f.ega().pixel(1, 12, 12), 0);
    EXPECT_EQ(g.active_page(), 0);
    EXPECT_EQ(g.visual_page(), 0);
    const Viewport v = g.viewport();
    EXPECT_EQ(v.left, 0);
    EXPECT_EQ(v.right, 639);
    EXPECT_EQ(v.bottom, 349);
    EXPECT_TRUE(v.clip);
    EXPECT_EQ(g.colour(), 15);
    EXPECT_EQ(g.fill_settings().style, FillStyle::solid);
    EXPECT_EQ(g.line_settings().pattern, 0xFFFF);
    EXPECT_EQ(g.text_settings().direction, TextDirection::horizontal);
    EXPECT_EQ(g.text_settings().horizontal, HorizontalJustify::left);
    EXPECT_EQ(g.text_settings().vertical, VerticalJustify::top);
}

// ---- Text placement ----

struct JustifyCase {
    HorizontalJustify h;
    VerticalJustify v;
    Gfx::Box box;   // where "██" lands when written at (100, 50)
};

// The given point is a pixel of the text, not an edge beside it. Right puts the last column on x,
// 100 - 15 = 85, and bottom the last row on y, 50 - 7 = 43. Centre takes off half the size: 100 -
// 8 = 92 and 50 - 4 = 46.
TEST(GraphicsText, HorizontalJustificationPlacesTheBlock) {
    using H = HorizontalJustify;
    using V = VerticalJustify;
    const JustifyCase cases[] = {
        {H::left, V::top, {100, 50, 115, 57}},     {H::left, V::bottom, {100, 43, 115, 50}},
        {H::left, V::centre, {100, 46, 115, 53}},  {H::centre, V::top, {92, 50, 107, 57}},
        {H::right, V::top, {85, 50, 100, 57}},     {H::right, V::bottom, {85, 43, 100, 50}},
        {H::centre, V::centre, {92, 46, 107, 53}},
    };
    for (const auto& c : cases) {
        Gfx f;
        f.g().set_text_justify(c.h, c.v);
        f.g().out_text_xy(100, 50, kBlock2);
        EXPECT_EQ(f.ink(), c.box) << int(c.h) << "/" << int(c.v);
    }
}

// The turned block is 8 wide and 16 high. Left now ends at x (93-100) and right begins there
// (100-107), the reverse of horizontal text. Bottom ends at y, 50 - 15 = 35, top begins at y, and
// centre takes off half: 100 - 4 = 96 and 50 - 8 = 42.
TEST(GraphicsText, VerticalTextRunsUpAndTurnsTheJustification) {
    using H = HorizontalJustify;
    using V = VerticalJustify;
    const JustifyCase cases[] = {
        {H::left, V::bottom, {93, 35, 100, 50}},   // feet at x, text starts at y
        {H::left, V::top, {93, 50, 100, 65}},      {H::left, V::centre, {93, 42, 100, 57}},
        {H::centre, V::centre, {96, 42, 103, 57}}, {H::right, V::bottom, {100, 35, 107, 50}},
    };
    for (const auto& c : cases) {
        Gfx f;
        f.g().set_text_style(TextDirection::vertical);
        f.g().set_text_justify(c.h, c.v);
        f.g().out_text_xy(100, 50, kBlock2);
        EXPECT_EQ(f.ink(), c.box) << int(c.h) << "/" << int(c.v);
    }
}

TEST(GraphicsText, VerticalGlyphsAreTurnedToTheLeftFirstCharacterAtTheBottom) {
    Gfx f;
    f.g().set_text_style(TextDirection::vertical);
    // For vertical text right and top make the given point the upper left corner, so the two cells
    // fill columns 0-7 and rows 0-15.
    f.g().set_text_justify(HorizontalJustify::right, VerticalJustify::top);
    // Lower half block first (bottom), then the left half block above it.
    f.g().out_text_xy(0, 0, "\xDC\xDD");
    // A turn to the left takes glyph pixel (x, y) to (y, 7 - x) within its cell. Rows 0-7 of the
    // table are the second character, rows 8-15 the first.
    const std::vector<std::string> want = {
        // left half (columns 0-3 of the glyph) turned left: the bottom rows
        "........", "........", "........", "........", "FFFFFFFF", "FFFFFFFF", "FFFFFFFF", "FFFFFFFF",
        // lower half (rows 4-7) turned left: the right columns
        "....FFFF", "....FFFF", "....FFFF", "....FFFF", "....FFFF", "....FFFF", "....FFFF", "....FFFF",
    };
    EXPECT_EQ(f.rows(0, 0, 8, 16), want);
}

// A character is 8 x 8 pixels times the size, so three characters at size 2 are 3 * 8 * 2 = 48
// wide and 16 high. One block at (3, 5) then reaches 3 + 15 = 18 and 5 + 15 = 20.
TEST(GraphicsText, SizeEnlargesAndWidthAndHeightFollowIt) {
    Gfx f;
    auto& g = f.g();
    EXPECT_EQ(g.text_width("ABC"), 24);
    EXPECT_EQ(g.text_height("ABC"), 8);
    g.set_text_style(TextDirection::horizontal, 2);
    EXPECT_EQ(g.text_width("ABC"), 48);
    EXPECT_EQ(g.text_height("ABC"), 16);
    g.out_text_xy(3, 5, "\xDB");
    EXPECT_EQ(f.ink(), (Gfx::Box{3, 5, 18, 20}));
}

TEST(GraphicsText, IsTransparentAndInTheDrawingColour) {
    Gfx f;
    auto& g = f.g();
    g.set_fill_style(FillStyle::solid, 1);
    g.bar(0, 0, 15, 7);
    g.set_colour(14);
    g.out_text_xy(0, 0, "\xDC");   // lower half block
    // The table starts at row 2: rows 2 and 3 lie in the empty upper half of the glyph and keep
    // the bar's colour 1, rows 4 and 5 show the text. Columns 8 and 9 are past the character.
    EXPECT_EQ(f.rows(0, 2, 10, 4), (std::vector<std::string>{"1111111111", "1111111111", "EEEEEEEE11",
                                                              "EEEEEEEE11"}));
}

// ---- Current position ----

TEST(GraphicsPosition, OnlyHorizontalLeftJustifiedTextAdvancesIt) {
    struct Case {
        TextDirection dir;
        HorizontalJustify h;
        // Only x is listed, because y has to stay at 20 in all the cases. Three characters of 8
        // pixels make the advance of 24.
        int x_after;
    };
    const Case cases[] = {
        {TextDirection::horizontal, HorizontalJustify::left, 10 + 24},
        {TextDirection::horizontal, HorizontalJustify::centre, 10},
        {TextDirection::horizontal, HorizontalJustify::right, 10},
        {TextDirection::vertical, HorizontalJustify::left, 10},
    };
    for (const auto& c : cases) {
        Gfx f;
        auto& g = f.g();
        g.set_text_style(c.dir);
        g.set_text_justify(c.h, VerticalJustify::bottom);
        g.move_to(10, 20);
        g.out_text("abc");
        EXPECT_EQ(g.x(), c.x_after);
        EXPECT_EQ(g.y(), 20);
        // Text written at a point of its own leaves the current position alone, even with the
        // justification that would advance it.
        g.out_text_xy(50, 60, "abc");
        EXPECT_EQ(g.x(), c.x_after);
    }
}

TEST(GraphicsPosition, MovesAndLinesCarryItViewportResetsIt) {
    Gfx f;
    auto& g = f.g();
    g.set_viewport(100, 100, 200, 200, true);
    g.move_to(5, 5);
    // Relative to the position: (5 + 3, 5 - 2) gives (8, 3).
    g.move_rel(3, -2);
    EXPECT_EQ(std::pair(g.x(), g.y()), std::pair(8, 3));
    g.line_to(8, 10);
    EXPECT_EQ(std::pair(g.x(), g.y()), std::pair(8, 10));
    g.line_rel(4, 0);
    EXPECT_EQ(std::pair(g.x(), g.y()), std::pair(12, 10));
    // The lines were drawn relative to the viewport.
    EXPECT_EQ(f.ega().pixel(0, 108, 103), 15);
    EXPECT_EQ(f.ega().pixel(0, 112, 110), 15);
    // Drawing calls that carry both of their corners neither use nor move the position.
    g.line(0, 0, 50, 50);
    g.bar(0, 0, 3, 3);
    EXPECT_EQ(std::pair(g.x(), g.y()), std::pair(12, 10));
    // Goes back to the whole screen, and the position returns to the viewport's origin. Clearing a
    // viewport has the same effect, which is why the position is moved away again before that
    // check.
    g.set_viewport(0, 0, 639, 349, true);
    EXPECT_EQ(std::pair(g.x(), g.y()), std::pair(0, 0));
    g.move_to(7, 7);
    g.clear_viewport();
    EXPECT_EQ(std::pair(g.x(), g.y()), std::pair(0, 0));
}

// ---- Viewport and clipping ----

TEST(GraphicsViewport, ClipsWhenAskedAndIsTheOriginEitherWay) {
    for (bool clip : {true, false}) {
        Gfx f;
        auto& g = f.g();
        // The corners are inclusive, so the viewport covers columns 4-9 and rows 2-5. The bar
        // becomes columns 2-7 and rows 1-3 on the screen, of which clipping leaves 4-7 and 2-3.
        // The line becomes columns 7-13 on row 5, of which 7-9 remain.
        g.set_viewport(4, 2, 9, 5, clip);
        g.set_fill_style(FillStyle::solid, 2);
        g.bar(-2, -1, 3, 1);   // from outside the viewport's top-left into it
        g.set_colour(7);
        g.line(3, 3, 9, 3);    // out past its right edge
        const std::vector<std::string> clipped = {
            "............",
            "............",
            "....2222....",
            "....2222....",
            "............",
            ".......777..",
            "............",
        };
        const std::vector<std::string> unclipped = {
            "............",
            "..222222....",
            "..222222....",
            "..222222....",
            "............",
            ".......7777777",
            "............",
        };
        auto got = f.rows(0, 0, 12, 7);
        // The unclipped line runs to column 13, past the 12 columns read, so its row is read again
        // 14 wide to show its end.
        if (!clip) got[5] = f.rows(0, 5, 14, 1)[0];
        EXPECT_EQ(got, clip ? clipped : unclipped) << "clip " << clip;
    }
}

TEST(GraphicsViewport, ClearViewportPaintsTheBackgroundInsideOnly) {
    Gfx f;
    auto& g = f.g();
    g.set_fill_style(FillStyle::solid, 5);
    g.bar(0, 0, 9, 3);
    g.set_viewport(2, 1, 5, 2, true);
    g.clear_viewport();
    EXPECT_EQ(f.rows(0, 0, 10, 4),
              (std::vector<std::string>{"5555555555", "55....5555", "55....5555", "5555555555"}));
    // The left edge 5 is greater than the right edge 2, which makes the call invalid.
    g.set_viewport(5, 5, 2, 9, true);   // inverted: refused, the old one stays
    EXPECT_EQ(g.result(), GraphicsError::invalid_argument);
    EXPECT_EQ(g.viewport().left, 2);
}

// The second block covers columns 8-15 and is cut at 11 instead of being dropped whole; rows 6 and
// 7 are cut from both.
TEST(GraphicsViewport, TextIsClippedToThePixel) {
    Gfx f;
    auto& g = f.g();
    g.set_viewport(0, 0, 11, 5, true);
    g.out_text_xy(0, 0, kBlock2);
    EXPECT_EQ(f.ink(), (Gfx::Box{0, 0, 11, 5}));
}

TEST(GraphicsViewport, BarsPastTheScreenEdgeStopThere) {
    Gfx f;
    auto& g = f.g();
    // With clipping off the viewport no longer limits the bar, so only the edge of the 640 x 350
    // page does.
    g.set_viewport(0, 0, 639, 349, false);
    g.set_fill_style(FillStyle::solid, 7);
    g.bar(630, 340, 640, 360);   // the key bars ask for x = 640
    EXPECT_EQ(f.ink(), (Gfx::Box{630, 340, 639, 349}));
}

// ---- Fills and lines ----

TEST(GraphicsFill, InterleavePatternIsTiedToTheScreen) {
    Gfx f;
    auto& g = f.g();
    g.set_fill_style(FillStyle::interleave, 9);
    // The pattern bit is picked by the pixel's place on the screen, not within the bar. The bar
    // starts at column 1, so its first row begins with the second bit of 0xCC, and bars side by
    // side join without a seam.
    g.bar(1, 0, 10, 3);
    EXPECT_EQ(f.rows(0, 0, 12, 4), (std::vector<std::string>{
                                       ".9..99..99..",   // 0xCC from x = 0, bar from x = 1
                                       "..99..99..9.",   // 0x33
                                       ".9..99..99..",
                                       "..99..99..9.",
                                   }));
}

TEST(GraphicsFill, EmptyAndUserPatternsPaintTheBackgroundWhereBitsAreClear) {
    Gfx f;
    auto& g = f.g();
    g.set_fill_style(FillStyle::solid, 3);
    g.bar(0, 0, 7, 2);
    // The highest bit is the leftmost pixel: 0x81 sets columns 0 and 7, 0xF0 columns 0-3. Clear
    // bits paint colour 0 over the 3s drawn before instead of letting them show through.
    g.set_fill_pattern({0x81, 0x00, 0xF0, 0, 0, 0, 0, 0}, 12);
    EXPECT_EQ(g.fill_settings().style, FillStyle::user);
    g.bar(0, 0, 7, 2);
    EXPECT_EQ(f.rows(0, 0, 8, 3), (std::vector<std::string>{"C......C", "........", "CCCC...."}));
    g.set_fill_style(FillStyle::solid, 3);
    g.bar(0, 0, 7, 0);
    g.set_fill_style(FillStyle::empty, 3);
    // The empty style paints colour 0, not the colour 3 passed with it.
    g.bar(2, 0, 5, 0);
    EXPECT_EQ(f.rows(0, 0, 8, 1)[0], "33....33");
    g.set_fill_style(FillStyle::user, 3);   // the user pattern is kept
    EXPECT_EQ(g.fill_pattern()[0], 0x81);
}

// The 16 pattern bits are used from the highest down, starting at the first point given, not at a
// screen column as fills do. With 0xF000 from x = 0 the pixels 0-3 are set, 4-15 are clear, and
// the pattern starts again at 16. Drawn from 19 to 0 the dots begin at the right end.
TEST(GraphicsLine, StylesRunTheirPatternFromTheFirstPoint) {
    struct Case {
        LineStyle style;
        uint16_t user;
        int x1, x2;
        std::string pixels;   // x = 0..19 of the line's row
    };
    const Case cases[] = {
        {LineStyle::solid, 0, 2, 17, "..FFFFFFFFFFFFFFFF.."},
        {LineStyle::dotted, 0, 0, 19, "FF..FF..FF..FF..FF.."},
        {LineStyle::dotted, 0, 19, 0, "..FF..FF..FF..FF..FF"},   // drawn from the right
        {LineStyle::user, 0xCCCC, 1, 19, ".FF..FF..FF..FF..FF."},
        {LineStyle::user, 0xF000, 0, 19, "FFFF............FFFF"},
    };
    for (const auto& c : cases) {
        Gfx f;
        f.g().set_line_style(c.style, c.user);
        f.g().line(c.x1, 4, c.x2, 4);
        EXPECT_EQ(f.rows(0, 4, 20, 1)[0], c.pixels) << int(c.style) << " " << c.x1;
    }
}

// One line runs upward, from row 3 to row 0, and must still cover both of its ends. The dotted one
// takes its pattern down the rows: 0 and 1 set, 2 and 3 clear.
TEST(GraphicsLine, SlantedAndVerticalLinesIncludeBothEnds) {
    Gfx f;
    auto& g = f.g();
    g.set_colour(2);
    g.line(0, 0, 3, 3);
    g.line(5, 3, 5, 0);
    g.set_line_style(LineStyle::dotted);
    g.line(7, 0, 7, 3);
    EXPECT_EQ(f.rows(0, 0, 8, 4), (std::vector<std::string>{"2....2.2", ".2...2.2", "..2..2..", "...2.2.."}));
}

TEST(GraphicsLine, FarOffEndsDrawTheVisiblePartOnly) {
    Gfx f;
    auto& g = f.g();
    g.set_viewport(0, 0, 9, 9, true);
    // The ends are 4000000000 apart, more than a 32-bit int holds, so the distance between them
    // cannot be worked out in plain int.
    g.line(5, -2000000000, 5, 2000000000);
    g.line(-2000000000, 3, 2000000000, 3);
    g.bar(2000000000, 2000000000, -2000000000, 8);
    // The two lines alone reach all four sides of the 10 x 10 viewport; the pixels checked next
    // lie just beyond it.
    EXPECT_EQ(f.ink(), (Gfx::Box{0, 0, 9, 9}));
    EXPECT_EQ(f.ega().pixel(0, 5, 10), 0);
    EXPECT_EQ(f.ega().pixel(0, 10, 3), 0);
}

// Thick is three pixels, one on each side of the line. The horizontal line on row 1 fills rows 0-2
// and the vertical one at column 7 fills columns 6-8. The length does not grow: the first still
// covers columns 1-4.
TEST(GraphicsLine, ThickLinesWidenAcrossTheirMajorAxis) {
    Gfx f;
    auto& g = f.g();
    g.set_line_style(LineStyle::solid, 0, LineThickness::thick);
    g.line(1, 1, 4, 1);
    g.line(7, 0, 7, 2);
    EXPECT_EQ(f.rows(0, 0, 9, 3), (std::vector<std::string>{".FFFF.FFF", ".FFFF.FFF", ".FFFF.FFF"}));
}

TEST(GraphicsPixel, PutAndGetAreViewportRelative) {
    Gfx f;
    auto& g = f.g();
    g.set_viewport(10, 10, 20, 20, true);
    // Lands on the screen at (10 + 2, 10 + 3). The second point would be at column 60, past the
    // viewport's right edge at 20.
    g.put_pixel(2, 3, 6);
    g.put_pixel(50, 3, 6);   // outside the viewport: clipped
    EXPECT_EQ(f.ega().pixel(0, 12, 13), 6);
    EXPECT_EQ(g.get_pixel(2, 3), 6);
    EXPECT_EQ(f.ega().pixel(0, 60, 13), 0);
}

// ---- Images ----

TEST(GraphicsImage, GetAndPutRoundTripAtAnyAlignment) {
    Gfx f;
    auto& g = f.g();
    // Neighbours differ by 7 across and by 3 down, modulo 16, so an image shifted by a pixel or
    // with its rows mixed up does not match. All four planes get used.
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 6; ++y) g.put_pixel(x, y, (x * 7 + y * 3) % 16);
    const auto before = f.rows(3, 1, 21, 4);
    const size_t bytes = g.image_size(3, 1, 23, 4);
    // Both corners count, so the image is 21 x 4. The size is 4 bytes of header plus 4 rows of 3
    // bytes in each of the 4 planes, 52 in all.
    EXPECT_EQ(bytes, 4u + 4u * 3u * 4u);   // 21 pixels: 3 bytes a plane row
    ImageBuffer image = g.allocate_image(bytes);
    ASSERT_FALSE(image.empty());
    ASSERT_TRUE(g.get_image(3, 1, 23, 4, image));
    // 0 and 8 start on a byte of the plane, 5 and 13 inside one, and at 619 the last column is
    // 639, the edge of the screen.
    for (int x0 : {0, 5, 8, 13, 619}) {
        // Wipes the copy of the round before, which would otherwise show up in the checks beside
        // the image.
        g.set_fill_style(FillStyle::solid, 0);
        g.bar(0, 100, 639, 120);
        g.put_image(x0, 110, image);
        EXPECT_EQ(f.rows(x0, 110, 21, 4), before) << x0;
        // The pixels next to the image must stay 0, because the padding bits of its last byte are
        // not part of it. Column -1 and the column past the right edge do not exist, hence the two
        // conditions.
        if (x0 > 0) {
            EXPECT_EQ(f.ega().pixel(0, x0 - 1, 110), 0);
        }
        if (x0 < 600) {
            EXPECT_EQ(f.ega().pixel(0, x0 + 21, 111), 0);
        }
    }
    // Too small a buffer: nothing saved.
    ImageBuffer small = g.allocate_image(bytes - 1);
    EXPECT_FALSE(g.get_image(3, 1, 23, 4, small));
}

TEST(GraphicsImage, OffTheScreenReadsBlackAndPutsAreClipped) {
    Gfx f;
    auto& g = f.g();
    g.set_fill_style(FillStyle::solid, 12);
    g.bar(630, 0, 639, 1);
    // Of these 20 columns 630-639 hold colour 12, and 640-649 lie off the screen and are read as
    // 0.
    ImageBuffer image = g.allocate_image(g.image_size(630, 0, 649, 1));
    ASSERT_TRUE(g.get_image(630, 0, 649, 1, image));
    g.clear_page();
    // Image columns 5-9 land on screen columns 0-4; from there on the black part follows.
    g.put_image(-5, 0, image);   // its first 5 columns fall off the left edge
    EXPECT_EQ(f.rows(0, 0, 16, 2), (std::vector<std::string>{"CCCCC...........", "CCCCC..........."}));
    // Four columns wide, 100-103, so the same image is now cut on its right by the viewport
    // instead of on its left by the screen.
    g.set_viewport(100, 100, 103, 200, true);
    g.put_image(0, 0, image);
    EXPECT_EQ(f.rows(98, 100, 8, 1)[0], "..CCCC..");
}

// Each operation works on what the one before left, so their order matters. With the image at 5
// and the screen at 6: 6 xor 5 = 3, 3 or 5 = 7, 7 and 5 = 5. The inverted image is the four-bit
// complement of 5, which is A.
TEST(GraphicsImage, OperationsCombineWithTheScreen) {
    Gfx f;
    auto& g = f.g();
    g.set_fill_style(FillStyle::solid, 0x5);
    g.bar(0, 0, 3, 0);
    ImageBuffer image = g.allocate_image(g.image_size(0, 0, 3, 0));
    ASSERT_TRUE(g.get_image(0, 0, 3, 0, image));
    g.set_fill_style(FillStyle::solid, 0x6);
    g.bar(10, 0, 13, 0);
    g.put_image(10, 0, image, ImageOp::xor_with);
    EXPECT_EQ(f.rows(10, 0, 4, 1)[0], "3333");
    g.put_image(10, 0, image, ImageOp::or_with);
    EXPECT_EQ(f.rows(10, 0, 4, 1)[0], "7777");
    g.put_image(10, 0, image, ImageOp::and_with);
    EXPECT_EQ(f.rows(10, 0, 4, 1)[0], "5555");
    g.put_image(10, 0, image, ImageOp::inverted);
    EXPECT_EQ(f.rows(10, 0, 4, 1)[0], "AAAA");
}

TEST(GraphicsImage, MemoryThatCannotBeHadIsReported) {
    Gfx f;
    auto& g = f.g();
    // Room for one block of 600 bytes but not for two, which would need 1200.
    g.faults.image_memory_bytes = 1000;
    ImageBuffer a = g.allocate_image(600);
    EXPECT_FALSE(a.empty());
    ImageBuffer b = g.allocate_image(600);
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(g.result(), GraphicsError::no_memory);
    a.reset();   // freed: the memory is there again
    b = g.allocate_image(600);
    EXPECT_FALSE(b.empty());
    ImageBuffer moved = std::move(b);
    EXPECT_FALSE(moved.empty());
    // Moving a buffer hands its 600 bytes on without freeing them, so there is still no room for
    // another. Had the move given them back, this allocation would succeed.
    EXPECT_TRUE(g.allocate_image(600).empty());
}

TEST(GraphicsImage, AnImageLargerThanItsBufferIsRefused) {
    Gfx f;
    auto& g = f.g();
    ImageBuffer image = g.allocate_image(64);
    ASSERT_FALSE(image.empty());
    // The header bytes are overwritten too, so the size stored in the image no longer fits the 64
    // bytes that hold it. put_image() has to compare the two before it reads any pixels.
    std::fill(image.data(), image.data() + image.size(), uint8_t(0xFF));   // claims 65536 x 65536
    g.put_image(0, 0, image);
    EXPECT_EQ(g.result(), GraphicsError::invalid_argument);
    EXPECT_EQ(f.ink().right, -1);
    g.put_image(0, 0, ImageBuffer{});   // nothing at all: nothing drawn
    EXPECT_EQ(f.ink().right, -1);
}

// ---- Palette ----

TEST(GraphicsPalette, EntriesAreSixBitEgaValues) {
    Gfx f;
    auto& g = f.g();
    EXPECT_EQ(g.palette()[6], 0x14);   // brown
    g.set_palette(9, 9);
    EXPECT_EQ(g.palette()[9], 9);
    // Entries go from 0 to 63, so 64 is the first value refused, and entry 3 has to keep its
    // default.
    g.set_palette(3, 64);
    EXPECT_EQ(g.result(), GraphicsError::invalid_argument);
    EXPECT_EQ(g.palette()[3], 3);
    Palette grey{};
    grey.fill(0x38);
    // Replaces all sixteen entries at once; the surface is checked because it holds the palette
    // that is displayed.
    g.set_all_palette(grey);
    EXPECT_EQ(f.ega().palette, grey);
    g.set_background_colour(1);   // entry 0 shows blue
    EXPECT_EQ(g.palette()[0], 0x01);
    EXPECT_EQ(g.background_colour(), 1);
}

// ---- Pages ----

// What the program reads back through the EGA's registers (the PCX writer)
// is what the library drew, and front ends see the page change.
TEST(GraphicsPage, DrawingIsInThePlanesTheRegistersRead) {
    Gfx f;
    auto& g = f.g();
    // A count that grows when the surface changes, which is how a front end can tell that it has
    // to show the page anew.
    const uint64_t before = f.ega().generation;
    g.set_active_page(1);
    g.set_fill_style(FillStyle::solid, 5);   // planes 0 and 2
    g.bar(8, 2, 15, 2);
    EXPECT_GT(f.ega().generation, before);
    for (int plane = 0; plane < 4; ++plane) {
        // Index 4 selects the register that names the plane for reads, and the data port then sets
        // it. The index is written again on each turn, so the loop does not rely on it staying
        // selected.
        f.ega().port_out(EgaSurface::kGraphicsIndex, 4);
        f.ega().port_out(EgaSurface::kGraphicsData, uint8_t(plane));
        // A row takes 80 bytes, so this is byte 1 of row 2 on page 1, pixels 8-15, exactly the
        // bar. Colour 5 is binary 0101, which fills the byte in planes 0 and 2.
        EXPECT_EQ(f.ega().memory_read(EgaSurface::kPageOffset + 2 * 80 + 1), (plane == 0 || plane == 2) ? 0xFF : 0x00)
            << plane;
    }
}

TEST(GraphicsPage, DrawingGoesToTheActivePageOnly) {
    Gfx f;
    auto& g = f.g();
    g.set_active_page(1);
    // Drawing must follow the active page even while the other one is shown.
    g.set_visual_page(0);
    g.set_fill_style(FillStyle::solid, 4);
    g.bar(0, 0, 7, 0);
    g.out_text_xy(0, 10, "x");
    EXPECT_EQ(f.ega().pixel(1, 0, 0), 4);
    EXPECT_EQ(f.ega().pixel(0, 0, 0), 0);
    EXPECT_EQ(g.texts(1).size(), 1u);
    EXPECT_TRUE(g.texts(0).empty());
    // There are only pages 0 and 1, and a refused number leaves page 1 active. The clear_page()
    // below therefore acts on page 1 and empties both its pixels and its list of texts.
    g.set_active_page(2);
    EXPECT_EQ(g.result(), GraphicsError::invalid_argument);
    EXPECT_EQ(g.active_page(), 1);
    g.clear_page();
    EXPECT_EQ(f.ega().pixel(1, 0, 0), 0);
    EXPECT_TRUE(g.texts(1).empty());
}

// ---- The texts kept per page ----

TEST(GraphicsTexts, KeepPlaceColourAndDirection) {
    Gfx f;
    auto& g = f.g();
    g.set_text_justify(HorizontalJustify::left, VerticalJustify::bottom);
    g.set_colour(14);
    g.out_text_xy(10, 8, "F1 HELP");
    g.set_text_style(TextDirection::vertical);
    g.set_text_justify(HorizontalJustify::centre, VerticalJustify::centre);
    g.set_colour(7);
    g.out_text_xy(60, 100, " 54 ");
    ASSERT_EQ(g.texts(0).size(), 2u);
    // The kept place is the upper left corner of the first cell, not the point given: with bottom
    // justification y = 8 becomes 8 - 7 = 1.
    EXPECT_EQ(g.texts(0)[0], (PageText{10, 1, "F1 HELP", 14, false, 1}));
    // Vertical: the first character's cell is the bottom one.
    EXPECT_EQ(g.texts(0)[1], (PageText{56, 108, " 54 ", 7, true, 1}));
}

TEST(GraphicsTexts, BarsClearsAndImagesForgetTheCharactersTheyPaintHalfOf) {
    Gfx f;
    auto& g = f.g();
    g.out_text_xy(0, 16, "\xBA                        \xBA");   // a menu's side line, 26 cells
    g.set_fill_style(FillStyle::solid, 1);
    g.bar(8, 14, 192, 24);   // an entry's bar over the inner cells
    ASSERT_EQ(g.texts(0).size(), 2u);
    EXPECT_EQ(g.texts(0)[0], (PageText{0, 16, "\xBA", 15, false, 1}));
    EXPECT_EQ(g.texts(0)[1], (PageText{192, 16, " \xBA", 15, false, 1}));   // the bar ends in the blank's first column

    g.out_text_xy(300, 0, "ABCDEF");
    ImageBuffer image = g.allocate_image(g.image_size(0, 0, 9, 9));
    ASSERT_TRUE(g.get_image(0, 0, 9, 9, image));
    g.put_image(317, 2, image);   // most of C (316-323), three columns of D (324-331)
    ASSERT_EQ(g.texts(0).size(), 4u);
    EXPECT_EQ(g.texts(0)[2].text, "AB");
    EXPECT_EQ(g.texts(0)[3], (PageText{324, 0, "DEF", 15, false, 1}));
    // A bar over a title's last row leaves it.
    g.out_text_xy(0, 40, "TITLE");
    g.bar(0, 47, 100, 57);
    EXPECT_EQ(g.texts(0).back(), (PageText{0, 40, "TITLE", 15, false, 1}));
    g.bar(0, 30, 100, 57);
    EXPECT_NE(g.texts(0).back().text, "TITLE");

    g.set_viewport(0, 10, 639, 30, true);
    g.clear_viewport();
    ASSERT_EQ(g.texts(0).size(), 2u);
    EXPECT_EQ(g.texts(0)[0].text, "AB");
}

// A menu saves the rectangle it covers and puts it back when it closes:
// the words that stood there come back with their pixels.
TEST(GraphicsTexts, ASavedImageBringsItsCharactersBack) {
    Gfx f;
    auto& g = f.g();
    g.out_text_xy(0, 20, "Boulder, CO   JANUARY 01");
    ImageBuffer saved = g.allocate_image(g.image_size(40, 10, 300, 40));
    ASSERT_TRUE(g.get_image(40, 10, 300, 40, saved));
    g.set_fill_style(FillStyle::solid, 1);
    g.bar(40, 10, 300, 40);
    g.set_colour(2);
    g.out_text_xy(48, 24, "MENU");
    ASSERT_EQ(g.texts(0).size(), 2u);
    EXPECT_EQ(g.texts(0)[0].text, "Bould");
    g.put_image(40, 10, saved);
    ASSERT_EQ(g.texts(0).size(), 2u);
    EXPECT_EQ(g.texts(0)[0].text, "Bould");
    EXPECT_EQ(g.texts(0)[1], (PageText{40, 20, "er, CO   JANUARY 01", 15, false, 1}));
    // Another operation than a copy brings no words.
    g.put_image(40, 10, saved, ImageOp::xor_with);
    EXPECT_EQ(g.texts(0).size(), 1u);
}

// A picture's words, whose pixels came through the planes, are kept as a
// drawn text would be.
TEST(GraphicsTexts, RecordedTextsOfAPicture) {
    Gfx f;
    auto& g = f.g();
    g.set_active_page(1);
    g.record_text(0, PageText{220, 332, "PRESS ANY KEY", 0, false, 1});
    g.record_text(0, PageText{176, 14, "WELCOME", 9, false, 2});
    g.record_text(0, PageText{0, 0, "", 9, false, 1});
    ASSERT_EQ(g.texts(0).size(), 2u);
    EXPECT_TRUE(g.texts(1).empty());
    EXPECT_EQ(g.texts(0)[1].size, 2);
    g.set_graphics_mode();
    EXPECT_TRUE(g.texts(0).empty());
}

TEST(GraphicsTexts, ANewCharacterReplacesAnOlderOneOnItsCellBlanksDoNot) {
    Gfx f;
    auto& g = f.g();
    g.out_text_xy(0, 0, "F1       F2");
    // Starts one cell further right than the first text. HELP falls on columns 24-55, where the
    // first text has blanks, while its own blanks lie over the 1 and the F2 without removing them.
    g.out_text_xy(8, 0, "  HELP     flow");   // the key bar's interleaved words
    g.out_text_xy(0, 0, "G");
    // The old text loses its F to the G and its blanks under HELP.
    ASSERT_EQ(g.texts(0).size(), 4u);
    // The first text is now in two pieces, the 1 with the blank before HELP, and two blanks with
    // the F2 from 7 * 8 = 56 on. Both stand ahead of the newer texts, so the list stays in the
    // order of writing.
    EXPECT_EQ(g.texts(0)[0], (PageText{8, 0, "1 ", 15, false, 1}));
    EXPECT_EQ(g.texts(0)[1], (PageText{56, 0, "  F2", 15, false, 1}));
    EXPECT_EQ(g.texts(0)[2], (PageText{8, 0, "  HELP     flow", 15, false, 1}));
    EXPECT_EQ(g.texts(0)[3].text, "G");
}

TEST(GraphicsTexts, CharactersClippedAwayAreNotKept) {
    Gfx f;
    auto& g = f.g();
    // The right edge is column 20. The a covers 8-15 and the b 16-23, while the c would start at
    // 24.
    g.set_viewport(0, 0, 20, 20, true);
    g.out_text_xy(8, 0, "abcdef");
    ASSERT_EQ(g.texts(0).size(), 1u);
    EXPECT_EQ(g.texts(0)[0].text, "ab");   // b is cut at x = 20 but still shows
}

// ---- The font ----

// Where a box-drawing character's strokes meet its cell's edges: a single
// line at row 3 / column 4, a double one at rows 2 and 4 / columns 3 and 5,
// so that neighbours join into unbroken frames.
TEST(GraphicsFont, BoxDrawingStrokesMeetTheCellEdges) {
    // Up, down, left and right give the number of strokes that leave the cell on that side: 0, 1
    // or 2. So 213 has one going down and two going right.
    struct Arms {
        uint8_t code;
        int up, down, left, right;
    };
    const Arms cases[] = {
        {179, 1, 1, 0, 0}, {186, 2, 2, 0, 0}, {187, 0, 2, 2, 0}, {188, 2, 0, 2, 0}, {196, 0, 0, 1, 1},
        {197, 1, 1, 1, 1}, {200, 2, 0, 0, 2}, {201, 0, 2, 0, 2}, {205, 0, 0, 2, 2}, {206, 2, 2, 2, 2},
        {191, 0, 1, 1, 0}, {192, 1, 0, 0, 1}, {199, 2, 2, 0, 1}, {209, 0, 1, 2, 2}, {204, 2, 2, 0, 2},
        {213, 0, 1, 0, 2}, {214, 0, 2, 0, 1}, {215, 2, 2, 1, 1}, {216, 1, 1, 2, 2}, {202, 2, 0, 2, 2},
    };
    // Builds the eight pixels expected along one edge. The left and right edges are read down the
    // rows, the top and bottom ones across the columns, and the strokes sit one place further on
    // there. Two strokes give ..#.#... on a side edge and ...#.#.. at the top or bottom.
    auto strokes = [](int kind, bool across_rows) {
        std::string s(8, '.');
        if (kind == 1) s[across_rows ? 3 : 4] = '#';
        if (kind == 2) {
            s[across_rows ? 2 : 3] = '#';
            s[across_rows ? 4 : 5] = '#';
        }
        return s;
    };
    const auto& font = font_8x8();
    for (const auto& c : cases) {
        const uint8_t* g = &font[size_t(c.code) * 8];
        // A glyph is eight bytes, one a row from the top, with the leftmost pixel in the highest
        // bit; x = 0 therefore shifts by 7.
        auto bit = [g](int x, int y) { return (g[y] >> (7 - x) & 1) ? '#' : '.'; };
        std::string top, bottom, left, right;
        for (int i = 0; i < 8; ++i) {
            top += bit(i, 0);
            bottom += bit(i, 7);
            left += bit(0, i);
            right += bit(7, i);
        }
        EXPECT_EQ(top, strokes(c.up, false)) << int(c.code);
        EXPECT_EQ(bottom, strokes(c.down, false)) << int(c.code);
        EXPECT_EQ(left, strokes(c.left, true)) << int(c.code);
        EXPECT_EQ(right, strokes(c.right, true)) << int(c.code);
    }
}

TEST(GraphicsFont, EveryCharacterButTheBlanksHasInk) {
    const auto& font = font_8x8();
    for (int c = 0; c < 256; ++c) {
        int ink = 0;
        // Collects the bits of all eight rows, so the result is 0 only for a glyph without a
        // single pixel. The blanks are 0, 32 and 255.
        for (int r = 0; r < 8; ++r) ink |= font[size_t(c) * 8 + size_t(r)];
        EXPECT_EQ(ink != 0, c != 0 && c != 32 && c != 255) << c;
    }
}

TEST(GraphicsFont, DoubleFrameCornersCloseTheirLines) {
    // The top-left corner: the outer line turns without a gap, the inner
    // line turns inside it.
    const auto& font = font_8x8();
    // The outer line runs along row 2 and down column 3, the inner one along row 4 and down column
    // 5. Row 3 has only the outer line's pixel, which keeps the two apart.
    const uint8_t* g = &font[201 * 8];
    EXPECT_EQ(g[2], 0x1F);   // ...#####
    EXPECT_EQ(g[3], 0x10);   // ...#....
    EXPECT_EQ(g[4], 0x17);   // ...#.###
    EXPECT_EQ(g[5], 0x14);   // ...#.#..
}

} // namespace
} // namespace pc
