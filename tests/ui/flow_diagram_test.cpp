// The flow diagram on the headless PC: the picture in the 43-line mode,
// the highlighted box of each location, its help and its way out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/fatal_exit.h"
#include "core/tellux.h"
#include "pc/keyboard.h"
#include "tellux_test.h"
#include "ui/flow_diagram.h"
#include "ui/toolkit.h"

namespace {

using tellux::Tellux;
namespace key = pc::key;

constexpr uint8_t kGrey = 112, kHighlight = 26, kShadow = 8;

// A program on the headless PC with a selection for the diagram's status lines.
struct FlowRun : telluxtest::Session {
    int result = 0;

    FlowRun() {
        std::strcpy(t().home_obs_text, " BOU Boulder, CO       ");
        std::strcpy(t().home_year_text, "1989");
        std::strcpy(t().home_range_text, " JAN 05  to  FEB 20");
    }
    pc::Machine& m() { return machine(); }
    bool show(int location) {
        return call([&] { result = tellux::flow_diagram(t(), location); });
    }
    // Every cell of a rectangle has the attribute.
    bool all_attr(int left, int top, int right, int bottom, uint8_t a) {
        for (int row = top; row <= bottom; ++row)
            for (int col = left; col <= right; ++col)
                if (attr(col, row) != a) return false;
        return true;
    }
};

TEST(FlowDiagram, TheWholePictureInFortyThreeRows) {
    FlowRun r;
    EXPECT_FALSE(r.show(3));
    EXPECT_EQ(r.m().text.rows(), 43);
    EXPECT_EQ(r.text(23, 2, 34), "VARNO CD_ROM SOFTWARE FLOW DIAGRAM");
    EXPECT_EQ(r.text(30, 4, 20), "\xC9\xCD\xCD HOME  SCREEN \xCD\xCD\xBB");
    EXPECT_EQ(r.text(30, 8, 20), "\xBA     -MODE-OUTPUT \xBA");
    EXPECT_EQ(r.text(30, 11, 20), "\xC8\xCD\xD1\xCD\xCD\xD1\xCD\xCD\xD1\xCD\xCD\xD1\xCD\xCD\xD1\xCD\xCD\xD1\xCD\xBC");
    // Connectors: box 1's turns on row 13, box 4's on row 17.
    EXPECT_EQ(r.text(8, 13, 1), "\xDA");
    EXPECT_EQ(r.text(9, 13, 23), std::string(23, '\xC4'));
    EXPECT_EQ(r.text(32, 13, 1), "\xD9");
    EXPECT_EQ(r.text(41, 17, 6), "\xC0\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(r.text(72, 14, 1), "\xB3");
    // The mode boxes with their top junctions.
    EXPECT_EQ(r.text(2, 18, 77), "\xC9\xCD\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xBB \xC9\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xBB "
                                 "\xC9\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xBB \xC9\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xBB "
                                 "\xC9\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xBB \xC9\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xBB");
    EXPECT_EQ(r.text(2, 19, 77), "\xBA 1-MINUTE \xBA \xBA 1-MINUTE \xBA \xBAHOUR-MEANS\xBA \xBAHOUR-MEANS\xBA \xBA K INDICES\xBA \xBA VARNO TO \xBA");
    EXPECT_EQ(r.text(67, 22, 12), "\xBA Disk only\xBA");
    EXPECT_EQ(r.text(67, 24, 1), "\xC8");
    // The single trace box hangs under box 1 and reaches box 3's bottom.
    EXPECT_EQ(r.text(10, 25, 1), "\xD1");
    EXPECT_EQ(r.text(8, 27, 12), "\xC9\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
    EXPECT_EQ(r.text(19, 28, 10), "\xC7\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
    EXPECT_EQ(r.text(28, 26, 7), "\xDA\xC4\xC4\xC4\xC4\xC4\xD9");
    EXPECT_EQ(r.text(34, 25, 1), "\xD1");
    EXPECT_EQ(r.text(31, 30, 19), "  GENERAL  ACCESS  ");
    EXPECT_EQ(r.text(31, 38, 19), "  ALT E exit to DOS");
    // Status lines and the closing line.
    EXPECT_EQ(r.text(2, 5, 28), "OBS : BOU Boulder, CO       ");
    EXPECT_EQ(r.text(2, 6, 16), "YEAR: 1989      ");
    EXPECT_EQ(r.text(2, 7, 28), "DATE: JAN 05  to  FEB 20    ");
    EXPECT_EQ(r.text(28, 43, 24), "  press ESC to continue ");
    EXPECT_EQ(r.attr(28, 43), kGrey);
    EXPECT_EQ(r.attr(1, 1), kGrey);
}

TEST(FlowDiagram, ALongObservatoryLineStopsShortOfTheHomeBox) {
    // The FRD label is 24 characters; its last one, a blank, would fall on
    // the HOME box's left side.
    FlowRun r;
    std::strcpy(r.t().home_obs_text, " FRD Fredericksburg, VA ");
    EXPECT_FALSE(r.show(3));
    EXPECT_EQ(r.text(2, 5, 29), "OBS : FRD Fredericksburg, VA\xBA");
}

TEST(FlowDiagram, EachLocationHighlightsItsBox) {
    struct Case {
        int location;
        int left, top, right, bottom;   // the box
        int shadow_column;              // its right shadow band
    };
    for (const Case c : {Case{2, 30, 4, 49, 11, 50}, Case{13, 28, 18, 39, 25, 40}, Case{12, 2, 18, 13, 25, 14},
                         Case{3, 54, 18, 65, 25, 66}, Case{4, 15, 18, 26, 25, 27}, Case{5, 41, 18, 52, 25, 53},
                         Case{7, 8, 27, 19, 34, 20}}) {
        SCOPED_TRACE(c.location);
        FlowRun r;
        EXPECT_FALSE(r.show(c.location));
        EXPECT_TRUE(r.all_attr(c.left, c.top, c.right, c.bottom, kHighlight));
        EXPECT_TRUE(r.all_attr(c.shadow_column, c.top + 1, c.shadow_column, c.bottom + 1, kShadow));
        EXPECT_TRUE(r.all_attr(c.left + 1, c.bottom + 1, c.shadow_column, c.bottom + 1, kShadow));
        EXPECT_EQ(r.attr(c.left - 1, c.top), kGrey);
        // A highlighted bottom line shows no junctions.
        EXPECT_EQ(r.text(c.left + 1, c.bottom, c.right - c.left - 1).find('\xD1'), std::string::npos);
        // Only that box: the GENERAL ACCESS box is never highlighted.
        EXPECT_TRUE(r.all_attr(30, 29, 50, 39, kGrey));
    }
    FlowRun home;
    EXPECT_FALSE(home.show(2));
    EXPECT_EQ(home.text(30, 11, 20), "\xC8" + std::string(18, '\xCD') + "\xBC");
    EXPECT_EQ(home.text(30, 4, 20), "\xC9\xCD\xCD HOME  SCREEN \xCD\xCD\xBB");
    EXPECT_TRUE(home.all_attr(28, 18, 39, 25, kGrey));

    FlowRun hourly;
    EXPECT_FALSE(hourly.show(13));
    EXPECT_EQ(hourly.text(32, 11, 1), "\xD1");
    EXPECT_TRUE(hourly.all_attr(30, 4, 49, 11, kGrey));
    EXPECT_EQ(hourly.text(29, 19, 10), "HOUR-MEANS");
    EXPECT_EQ(hourly.text(29, 20, 10), "   PLOT   ");
}

TEST(FlowDiagram, EscLeavesTheTallModeForTheCaller) {
    FlowRun r;
    r.t().screen_rows = 25;
    r.press({pc::key::from_ascii('x'), key::kDown, key::kEsc});
    EXPECT_TRUE(r.show(2));
    EXPECT_EQ(r.result, key::kEsc);
    EXPECT_EQ(r.t().screen_rows, 25);
    EXPECT_EQ(r.m().text.rows(), 43);
    EXPECT_TRUE(r.m().text.cursor_hidden());
    EXPECT_EQ(r.t().pc.console.attribute(), tellux::text_attr(r.t()));
}

TEST(FlowDiagram, F1ShowsItsHelpAndPutsTheDiagramBack) {
    FlowRun before;
    EXPECT_FALSE(before.show(4));

    FlowRun r;
    r.press({key::kF1});
    EXPECT_FALSE(r.show(4));
    EXPECT_NE(r.text(19, 20, 43).find(" HELP - FLOW DIAGRAM "), std::string::npos);
    EXPECT_EQ(r.text(20, 22, 40), " The FLOW DIAGRAM is presented as a tool");
    EXPECT_EQ(r.text(20, 26, 10), " location.");
    EXPECT_EQ(r.attr(21, 22), 7 + 16 * 1);    // light grey on blue
    EXPECT_EQ(r.attr(19, 21), 15 + 16 * 1);
    EXPECT_EQ(r.attr(62, 24), kShadow);       // three columns of shadow
    EXPECT_EQ(r.attr(30, 30), kShadow);       // two rows

    FlowRun back;
    back.press({key::kF1, key::kEsc});
    EXPECT_FALSE(back.show(4));
    EXPECT_EQ(back.m().text.cells(), before.m().text.cells());
    EXPECT_EQ(back.t().screen_rows, 43);
}

TEST(FlowDiagram, AltEEndsTheProgramWithCodeFifteen) {
    FlowRun r;
    r.press({0x1200});
    EXPECT_FALSE(r.show(5));
    EXPECT_EQ(r.why, pc::ProgramEnd::Why::exit);
    EXPECT_NE(r.t().pc.standard_output.find(tellux::exit_line(15)), std::string::npos);
}

} // namespace
