// The plot key bars in text mode, above and below a help screen.
#include <gtest/gtest.h>

#include <string>

#include "plots/plot_page.h"
#include "tellux_test.h"

namespace {

using telluxtest::Session;

// Each case starts a new session, fills the screen with a marker, draws the bars and then checks
// the text and colours of rows 1 and 25 and the cleared row 12 between them. Toggle K is expected
// only for context 12 with one trace; context 13 has the same line for either count.
TEST(PlotKeyBarsText, BothBarsInEachCase) {
    const std::string top = "F1 HELP  F2 FLOW   Observatory   Date   Print   Save   Rescale        Component ";
    struct Case {
        int context, trace_count;
        std::string bottom;
        // Counted from 1; the cell just before it must still have the key colour, so the pair pins
        // down where the colour changes.
        int word_column;   // a word of the bottom line, in textcolor
    } cases[] = {
        {12, 1, " ALT Exit   View map  Toggle K  \x1B previous day  \x1A next day  Beginning day  HOME", 24},
        {12, 4, " ALT Exit   View map   \x1B previous day    \x1A next day    Beginning day    HOME", 26},
        {13, 4, " ALT Exit   View map       \x1B previous month     \x1A next month            HOME", 30},
        {13, 1, " ALT Exit   View map       \x1B previous month     \x1A next month            HOME", 30},
    };
    for (const Case& c : cases) {
        Session run;
        // A visible character on background 4 makes any cell left undrawn fail the checks below.
        run.fill_screen('#', 0x4F);
        tellux::show_plot_key_bars_text(run.t(), c.context, c.trace_count);
        const auto& w = run.t().wind;
        // A text attribute holds the background in its high four bits and the foreground in the
        // low four.
        const uint8_t key_attr = uint8_t(w.bkcolor * 16 + w.errorcolor), word_attr = uint8_t(w.bkcolor * 16 + w.textcolor);
        EXPECT_EQ(run.row(1), top);
        EXPECT_EQ(run.row(25), c.bottom + std::string(80 - c.bottom.size(), ' ')) << c.context << " " << c.trace_count;
        EXPECT_EQ(run.attr(1, 1), key_attr);
        EXPECT_EQ(run.attr(4, 1), word_attr);
        EXPECT_EQ(run.attr(71, 1), key_attr);
        EXPECT_EQ(run.attr(72, 1), word_attr);
        EXPECT_EQ(run.attr(6, 25), key_attr);
        EXPECT_EQ(run.attr(7, 25), word_attr);
        EXPECT_EQ(run.attr(c.word_column, 25), word_attr);
        EXPECT_EQ(run.attr(c.word_column - 1, 25), key_attr);
        // The screen between the bars is cleared on a black background.
        EXPECT_EQ(run.row(12), std::string(80, ' '));
        // The shift leaves just the background, which would still be 4 from the fill had the row
        // not been cleared.
        EXPECT_EQ(run.attr(40, 12) >> 4, 0);
    }
}

} // namespace
