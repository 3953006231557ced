// The plot page as drawn: range labels, extremes, the trace rules, both
// panels, titles, key bars and the waiting-key message.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "plot_fixture.h"
#include "core/exit_codes.h"
#include "ui/toolkit.h"

namespace {

using plottest::PlotPage;
using plottest::set_header;
using namespace tellux;

// A straight ramp of `span` over the day in component c.
void ramp(PlotPage& p, int c, int32_t from, int32_t span) {
    for (int i = 0; i < 1440; ++i) p.minute(c, i, from + int32_t(int64_t(span) * i / 1439));
}

TEST(PlotPage, RangeLabelIsTheBoxHeightInNanotesla) {
    struct Case {
        int trace_count;
        int32_t span;       // of H; sets the common scale
        const char* label;  // every nT box
    } cases[] = {
        {4, 8 * 60, " 54 "},     // 480 / 60 + 1 = 9
        {1, 8 * 200, " 180 "},   // 1600 / 200 + 1 = 9
        {4, 0, " 18 "},          // the least scale, 3
    };
    for (const Case& c : cases) {
        PlotPage p;
        ramp(p, 0, 200000, c.span);
        ramp(p, 2, 400000, 10);
        ramp(p, 3, 500000, 10);
        p.state.trace_count = int16_t(c.trace_count);
        p.state.trace_component[0] = 0;
        EXPECT_EQ(p.draw_day() * (c.trace_count == 4 ? 60 : 200) / 10, std::atoi(c.label));
        EXPECT_EQ(p.count(c.label), c.trace_count == 4 ? 3 : 1) << c.label;   // H, Z, F; D is in minutes
        const pc::PageText* t = p.find(c.label);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->vertical);
        EXPECT_EQ(t->colour, 7);
    }
}

TEST(PlotPage, DeclinationInMinutesWithItsOwnScale) {
    PlotPage p;
    ramp(p, 0, 200000, 480);   // common scale 9
    ramp(p, 1, -7, 90);        // D -0.7' .. 8.3'
    p.draw_day();
    // truncate(9 / 5.8 + 1) = 2 tenths of a minute a pixel: 12 minutes a box.
    EXPECT_NE(p.find(" 12 "), nullptr);
    EXPECT_NE(p.find("(min)"), nullptr);
    EXPECT_EQ(p.count("(nT)"), 3);   // H, Z and F
    // Extremes in whole minutes, from 0.1 minutes after the round trip.
    EXPECT_NE(p.find("  8"), nullptr);    // 82 / 10
    EXPECT_NE(p.find("  0"), nullptr);    // -6 / 10
    EXPECT_EQ(p.count(" No Values For This Period "), 2);
}

TEST(PlotPage, ExtremeLabelsInWholeNanotesla) {
    PlotPage p;
    ramp(p, 0, 201234, 480);
    p.draw_day();
    EXPECT_NE(p.find("  20123"), nullptr);
    EXPECT_NE(p.find("  20171"), nullptr);
    // The maximum's tick stands (max - min) / scale above the box bottom:
    // 480 / 9 = 53 pixels up from 92.
    EXPECT_EQ(p.pixel(561, 92), 10);
    EXPECT_EQ(p.pixel(563, 92 - 53), 10);
}

TEST(PlotPage, TraceOfAKnownRamp) {
    PlotPage p;
    ramp(p, 0, 0, 1439);   // v = i; scale 24 -> S 24
    ASSERT_EQ(p.draw_day(), 24);
    const int bottom = 32 + 60;
    // Column 80 + k holds points 3k - 2 .. 3k: y = bottom - i / 24, one
    // pixel or a short run joining the column before.
    struct Column {
        int x, y;
    } on[] = {{80, bottom}, {88, bottom - 1}, {240, bottom - 20}, {400, bottom - 40}, {559, bottom - 59}};
    for (const Column& c : on) {
        const std::vector<int> rows = p.rows_of(10, c.x, 32, 93);
        ASSERT_FALSE(rows.empty()) << c.x;
        EXPECT_EQ(rows.front(), c.y) << c.x;
        EXPECT_LE(rows.back() - rows.front(), 1) << c.x;
    }
    // The extremes' ticks right of the box: at the bottom and 1439 / 24 = 59 up.
    EXPECT_EQ(p.rows_of(10, 562, 32, 93), (std::vector<int>{bottom - 59, bottom}));
}

TEST(PlotPage, GapsMoveThePenAndHighValuesArePointsAtTheTop) {
    PlotPage p;
    ramp(p, 0, 0, 1439);
    for (int i = 600; i < 900; ++i) p.minute(0, i, i % 2 ? kMissing : -999999);   // a gap of both marks
    p.draw_day();
    const int bottom = 92;
    for (int x = 281; x < 380; x += 7) EXPECT_TRUE(p.rows_of(10, x, 20, 338).empty()) << x;
    EXPECT_EQ(p.pixel(380, bottom - 900 / 24), 10);   // the trace goes on after the gap

    // Extremes of the whole valid range overflow a 60-pixel box by a pixel:
    // the values past its top are single points on the top line.
    PlotPage q;
    for (int i = 0; i < 1440; ++i) q.minute(0, i, i < 720 ? -999998 : 999998);
    q.draw_day();
    EXPECT_EQ(q.rows_of(10, 400, 20, 338), std::vector<int>{32});
    EXPECT_EQ(q.rows_of(10, 200, 20, 338), std::vector<int>{bottom});
}

TEST(PlotPage, KPanelBarsAndLabels) {
    PlotPage p;
    ramp(p, 0, 200000, 1000);
    for (int h = 0; h < 24; ++h) p.hour(0, h, 200000 + 40 * h);
    const int32_t k[8] = {0, 30, 99, 100, 999, 75, 120, -20};
    for (int j = 0; j < 8; ++j) p.day.w[word::kvalues + j] = k[j];
    p.state.trace_count = 1;
    p.state.trace_component[0] = 0;
    p.draw_day();
    const int base = 322;
    // Bar tops: truncate(P - k * 0.75); K 99 at 247.
    struct Bar {
        int j, top;
    } bars[] = {{0, base}, {1, 299}, {2, 247}, {5, 265}};
    for (const Bar& b : bars) {
        const int x = 80 + 60 * b.j + 20;
        EXPECT_EQ(p.pixel(x, b.top), 9) << b.j;
        EXPECT_NE(p.pixel(x, b.top - 1), 9) << b.j;
    }
    for (int j : {3, 4, 6}) EXPECT_TRUE(p.rows_of(9, 80 + 60 * j + 20, 240, 321).empty()) << j;
    EXPECT_TRUE(p.rows_of(9, 80 + 60 * 7 + 20, 323, 325).empty());   // no bar below the base
    for (const char* label : {"  0.0 ", "  3.0 ", "  9.9 ", "  7.5 ", "  -2.0 ", "K-INDEX", "- 0", "- 10.0"})
        EXPECT_NE(p.find(label), nullptr) << label;
    EXPECT_EQ(p.count("  N/A"), 3);
    // Hourly bars, hatched in colour 9 under the trace (pattern 0xCC/0x33):
    // hour 12 reaches 480 / scale 6 = 80 pixels up.
    const int bottom = 232;
    const auto hatch = p.rows_of(9, 80 + 20 * 12 + 4, 32, bottom);
    ASSERT_FALSE(hatch.empty());
    EXPECT_EQ(hatch.front(), bottom - 80);
    EXPECT_EQ(hatch.back(), bottom);
    EXPECT_EQ(hatch.size(), 41u);   // every other row
}

TEST(PlotPage, AkPanelDivisorsAndLabels) {
    struct Case {
        int32_t largest;
        int divisor;
        const char* half;
        const char* full;
    } cases[] = {
        {0, 1, "- 50", "- 100"}, {98, 1, "- 50", "- 100"}, {99, 2, "- 100", "- 200"},
        {150, 2, "- 100", "- 200"}, {499, 6, "- 300", "- 600"}, {-40, 1, "- 50", "- 100"},
    };
    for (const Case& c : cases) {
        PlotPage p;
        p.run.select(1989, "BOU", "Boulder, CO        ", 0, 1, 0, 31);
        p.hours.ak[0][3] = c.largest;
        p.hours.ak[0][4] = 600;   // missing, not counted
        p.state.trace_count = 1;
        p.state.trace_component[0] = 0;
        p.draw_month();
        EXPECT_NE(p.find(c.half), nullptr) << c.largest;
        EXPECT_NE(p.find(c.full), nullptr) << c.largest;
        // The largest entry is drawn divided: 150 -> 75 -> 60 pixels.
        const int base = 332, x = 134 + 12 * 3 + 5;
        const int32_t a = c.largest / c.divisor;
        const int top = a * 0.8 > 80 ? base - 80 : int(base - a * 0.8);
        EXPECT_EQ(p.rows_of(9, x, 240, 349).front(), std::min(top, base)) << c.largest;
    }
}

TEST(PlotPage, AkBarsStartAtTheRangesFirstDay) {
    PlotPage p;
    p.run.select(1989, "BOU", "Boulder, CO        ", 2, 15, 3, 10);   // 15 March .. 10 April
    set_header(p.hours.month[0].header, p.run.t().sel.start, "HDZF", 58000);
    set_header(p.hours.month[1].header, p.run.t().sel.end, "HDZF", 58000);
    for (int i = 0; i < 31; ++i) p.hours.ak[0][i] = p.hours.ak[1][i] = 50;
    p.state.trace_count = 1;
    for (int month : {0, 1}) {
        p.run.t().plot.shown_month = int16_t(month);
        p.draw_month();
        const int first = month == 0 ? 302 : 134;
        const int days = month == 0 ? 17 : 30;   // to the month's end: 15..31, 1..30
        EXPECT_TRUE(p.rows_of(9, first - 2, 280, 331).empty()) << month;
        EXPECT_EQ(p.pixel(first, 300), 9) << month;
        EXPECT_EQ(p.pixel(first + 12 * (days - 1) + 10, 300), 9) << month;
        EXPECT_NE(p.pixel(first + 12 * days + 1, 300), 9) << month;
        // The box is as wide as the month: 31 days of March, 30 of April.
        EXPECT_EQ(p.pixel(134 + 12 * (month == 0 ? 31 : 30), 100), 8) << month;
        EXPECT_NE(p.pixel(134 + 12 * (month == 0 ? 31 : 30) + 12, 100), 8) << month;
    }
}

TEST(PlotPage, HourAndDayLabels) {
    PlotPage p;
    p.draw_day();
    for (const char* label : {"00 UT", "04", "08", "12", "16", "20", "24"}) EXPECT_EQ(p.count(label), 1) << label;
    EXPECT_NE(p.find("QUENDRA - VARNO"), nullptr);
    EXPECT_NE(p.find("Boulder, CO         FEBRUARY 01, 1989  day 32"), nullptr);

    struct Case {
        int month, days;
        const char* last;
        const char* none;
    } cases[] = {{0, 31, "30", "35"}, {1, 28, "25", "30"}};
    for (const Case& c : cases) {
        PlotPage m;
        m.run.select(1989, "BOU", "Boulder, CO        ", c.month, 1, c.month, c.days);
        set_header(m.hours.month[0].header, m.run.t().sel.start, "HDZF", 58000);
        m.draw_month();
        EXPECT_EQ(m.count("   01"), 1);
        EXPECT_EQ(m.count("05"), 1);
        EXPECT_EQ(m.count(c.last), 1) << c.month;
        EXPECT_EQ(m.count(c.none), 0) << c.month;
        EXPECT_NE(m.find(c.month == 0 ? "MEAN HOURLY VALUES  JANUARY 1989" : "MEAN HOURLY VALUES  FEBRUARY 1989"),
                  nullptr);
        EXPECT_NE(m.find("Boulder, CO        "), nullptr);
    }
}

TEST(PlotPage, KeyBars) {
    struct Case {
        int trace_count;
        bool hourly;
        std::string keys, words;
    } cases[] = {
        {1, false, " ALT E      V         T         \x1B               \x1A           B              HOME",
         "      xit    iew map   oggle K    previous day    next day   eginning day"},
        {4, false, " ALT E      V          \x1B                \x1A             B               HOME",
         "      xit    iew map     previous day     next day     eginning day"},
        {4, true, " ALT E      V            \x1B                    \x1A                        HOME",
         "      xit    iew map       previous month       next month"},
    };
    for (const Case& c : cases) {
        PlotPage p;
        p.state.trace_count = int16_t(c.trace_count);
        p.run.t().plot.scale_mode = kScaleOverride;
        if (c.hourly) p.draw_month();
        else p.draw_day();
        EXPECT_EQ(p.row_chars(1, 342, 6, 14), c.keys);
        EXPECT_EQ(p.row_chars(1, 342, 6, 10), c.words);
        EXPECT_EQ(p.row_chars(1, 1, 10, 14), "F1       F2       O            D     P      S     R                 C");
        EXPECT_EQ(p.row_chars(1, 1, 10, 10), "   HELP     flow   bservatory   ate   rint   ave   escale            omponent");
        EXPECT_NE(p.find("    OVERRIDE"), nullptr);
        // Left as the page promises: left/bottom, horizontal, solid bkcolor, colour 10.
        const auto ts = p.g().text_settings();
        EXPECT_EQ(ts.horizontal, pc::HorizontalJustify::left);
        EXPECT_EQ(ts.vertical, pc::VerticalJustify::bottom);
        EXPECT_EQ(ts.direction, pc::TextDirection::horizontal);
        EXPECT_EQ(p.g().fill_settings().style, pc::FillStyle::solid);
        EXPECT_EQ(p.g().fill_settings().colour, 1);
        EXPECT_EQ(p.g().colour(), 10);
        EXPECT_EQ(p.g().active_page(), 1);
    }
}

TEST(PlotPage, WaitingKeyShowsPreparingOnTheShownPageOnce) {
    // The pause is 500 ms more than a page drawn without a key.
    PlotPage quiet;
    quiet.state.trace_count = 1;
    int64_t before = quiet.run.pc.clock.now_ms();
    quiet.draw_day();
    const int64_t plain = quiet.run.pc.clock.now_ms() - before;
    EXPECT_EQ(quiet.count("PREPARING NEXT SCREEN", 0), 0);

    PlotPage p;
    p.run.press(telluxtest::ch('x'));
    before = p.run.pc.clock.now_ms();
    p.state.trace_count = 1;
    p.draw_day();   // looks before the box and before each of 24 hours
    EXPECT_EQ(p.run.pc.clock.now_ms() - before, plain + 500);
    EXPECT_EQ(p.count("PREPARING NEXT SCREEN", 0), 1);
    EXPECT_EQ(p.count("PREPARING NEXT SCREEN", 1), 0);
    EXPECT_EQ(p.count("      xit    iew map", 0), 1);   // the shown page's bottom bar, drawn again
    EXPECT_EQ(p.g().active_page(), 1);
    EXPECT_EQ(p.state.active_page, 1);
    EXPECT_TRUE(key_waiting(p.run.t()));   // looked at, not taken
}

TEST(PlotPage, TopBarMessageGoesToTheOtherPage) {
    PlotPage p;
    p.g().set_colour(5);
    const int bells = p.run.pc.front.bells;
    show_top_bar_message(p.run.t(), 1, "Last Day Of Plot Range!", 1, 228, 8);
    EXPECT_EQ(p.run.pc.front.bells, bells + 1);
    EXPECT_NE(p.find("Last Day Of Plot Range!", 0), nullptr);
    EXPECT_EQ(p.find("Last Day Of Plot Range!", 0)->colour, 14);
    EXPECT_EQ(p.g().active_page(), 1);
    EXPECT_EQ(p.g().colour(), 5);
}

TEST(PlotPage, ZeroFactorEndsWithCode130OnTheTextScreen) {
    PlotPage p;
    p.day.w[word::d_conversion] = 0;
    EXPECT_FALSE(p.run.call([&] { p.draw_day(); }));
    EXPECT_TRUE(p.run.exited());
    EXPECT_EQ(p.run.machine().video_mode(), pc::kModeText80);
    EXPECT_EQ(p.run.stdout_text(), exit_line(130));
    EXPECT_NE(exit_line(130).find("computing D compression ratio"), std::string::npos);
}

// Damaged days: nothing crashes and no trace leaves its box (a pixel of
// slack for the truncations of the D conversion).
TEST(PlotPage, DamagedDaysStayInTheirBoxes) {
    struct Case {
        const char* what;
        int32_t factor;
        const char* orientation;
        int32_t a, b;   // alternating minute values
    } cases[] = {
        {"all missing", 58000, "HDZF", kMissing, kMissing},
        {"extremes", 58000, "HDZF", 999998, -999998},
        {"beyond the marks", 58000, "HDZF", 2147483647, -2147483647 - 1},
        {"huge factor", 2147483647, "HDZF", 5000, -5000},
        {"negative factor", -58000, "HDZF", 5000, -5000},
        {"tiny factor", 1, "HDZF", 999998, -999998},
        {"odd letters", 58000, "DDDD", 999998, 0},
    };
    for (const Case& c : cases) {
        for (int count : {4, 1}) {
            PlotPage p;
            p.day.w[word::d_conversion] = c.factor;
            std::memcpy(&p.day.w[word::orientation], c.orientation, 4);
            for (int comp = 0; comp < 4; ++comp)
                for (int i = 0; i < 1440; ++i) p.minute(comp, i, i % 7 < 3 ? c.a : c.b);
            for (int h = 0; h < 24; ++h) p.hour(0, h, h % 2 ? c.a : c.b);
            for (int j = 0; j < 8; ++j) p.day.w[word::kvalues + j] = j % 2 ? c.a : c.b;
            p.state.trace_count = int16_t(count);
            p.state.trace_component[0] = 0;
            ASSERT_TRUE(p.run.call([&] { p.draw_day(); })) << c.what;
            const int height = count == 4 ? 60 : 200;
            for (int box = 0; box < count; ++box) {
                const int comp = count == 4 ? box : 0;
                static const int kColour[4] = {10, 13, 11, 6};
                const int colour = kColour[comp];
                const int top = 32 + box * (height + 16);
                // Between the titles and the hour labels, inside the box's columns.
                for (int x = 81; x < 560; x += 5)
                    for (int y : p.rows_of(colour, x, 32, 328))
                        EXPECT_TRUE(y >= top && y <= top + height + 1) << c.what << " box " << box << " " << x
                                                                        << "," << y;
            }
        }
    }
}

} // namespace
