// The two plot modules on the headless PC with graphics: paging, the
// messages at the ends of the range and their pauses on the virtual clock,
// rescale, the K-panel switch, printing and saving, on a generated volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "plots/plot_modules.h"
#include "reports/range_fixture.h"
#include "tellux_test.h"

namespace {

using telluxtest::ch;
using telluxtest::Session;
namespace key = pc::key;

// The words drawn on a page, in drawing order, each followed by '|'.
std::string page_words(const pc::Machine& m, int page) {
    std::string s;
    for (const pc::PageText& text : m.ega.texts[size_t(page)]) s += text.text + "|";
    return s;
}

// What the visual page said at each present, with the virtual time.
struct Timeline {
    struct Moment {
        int64_t ms;
        std::string words;
    };
    std::vector<Moment> moments;

    // The day of the year in the visual page's title, 0 when none: each new
    // one in the order they were shown.
    std::vector<int> days_shown() const {
        std::vector<int> days;
        for (const Moment& at : moments) {
            const size_t p = at.words.find("  day ");
            if (p == std::string::npos) continue;
            const int day = std::atoi(at.words.c_str() + p + 6);
            if (days.empty() || days.back() != day) days.push_back(day);
        }
        return days;
    }
    // How long a text stood on the visual page the first time it showed
    // (-1 if it never did).
    int64_t shown_ms(const std::string& text) const {
        int64_t from = -1;
        for (const Moment& at : moments) {
            const bool on = at.words.find(text) != std::string::npos;
            if (on && from < 0) from = at.ms;
            if (!on && from >= 0) return at.ms - from;
        }
        return from < 0 ? -1 : moments.back().ms - from;
    }
    bool ever_shown(const std::string& text) const { return shown_ms(text) >= 0; }
};

// A plot run of BOU 1989 on a generated volume of March and April.
class PlotRun {
public:
    PlotRun(int m1, int d1, int m2, int d2, const std::function<void(Session&)>& before = {}) {
        run.pc.front.graphics = true;
        std::string error;
        if (before)
            before(run);
        else
            EXPECT_TRUE(run.add_volume({1989}, {"BOU"}, {3, 4}, &error)) << error;
        tellux::Tellux& t = run.t();
        auto& g = t.pc.graphics;
        g.register_driver();
        g.init(g.detect());
        g.restore_text_mode();
        t.graphics_available = 1;
        run.select(1989, "BOU", "Boulder, CO       ", m1, d1, m2, d2);
        std::snprintf(t.home_range_text, sizeof t.home_range_text, " %s %02d  to  %s %02d",
                      t.sel.start_month_name, d1, t.sel.end_month_name, d2);
        run.pc.front.on_present = [this](const pc::Machine& m) {
            timeline.moments.push_back({run.pc.clock.ms(), page_words(m, m.ega.visual_page)});
        };
    }
    // Runs the mode's dispatcher with the keys pressed so far; true when it
    // returned (after ESC or HOME), false when it ended or ran out of keys.
    bool mode(int mode) {
        return run.call([&] { result = tellux::run_plot_mode(run.t(), mode); });
    }
    pc::Machine& m() { return run.machine(); }
    std::string visual_words() { return page_words(m(), m().ega.visual_page); }

    Session run;
    Timeline timeline;
    int result = -99;
};

// A file of a drive as DOS names it, whatever the case of the host's name.
std::string drive_file(Session& run, char drive, const std::string& dos_name) {
    auto upper = [](std::string s) {
        for (char& c : s) c = char(std::toupper(uint8_t(c)));
        return s;
    };
    for (const auto& entry : std::filesystem::directory_iterator(run.pc.dir(drive)))
        if (upper(entry.path().filename().string()) == upper(dos_name))
            return run.read_file(drive, entry.path().filename().string());
    return {};
}

// A text pop-up over a plot: how often it came up, and the screen the first
// time it did.
struct PopupWatch {
    PopupWatch(PlotRun& p, std::string title) {
        p.run.pc.front.on_present = [this, before = p.run.pc.front.on_present, title](const pc::Machine& m) {
            before(m);
            const std::string screen = m.video_mode() == pc::kModeEga640x350 ? "" : pc::screen_dump(m);
            const bool up = screen.find(title) != std::string::npos;
            if (up && !was_up && times++ == 0) first = screen;
            was_up = up;
        };
    }
    int times = 0;
    bool was_up = false;
    std::string first;
};

// A volume of March whose records of the given days hold other day codes.
std::function<void(Session&)> damaged_march(std::vector<std::pair<int32_t, int32_t>> holds) {
    return [holds](Session& run) {
        rangetest::write_month(run.pc.make_drive('L', pc::Media::cdrom), 2, [&](tellux::DayRecord& d) {
            for (const auto& [day, code] : holds)
                if (d.w[tellux::word::day_code] == day) d.w[tellux::word::day_code] = code;
        });
    };
}

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Ink bits of a printout: the same page printed twice differs only there.
int ink_bits(const std::vector<uint8_t>& bytes) {
    int n = 0;
    for (uint8_t b : bytes) n += std::popcount(b);
    return n;
}

// --- One-minute plot -------------------------------------------------------

TEST(MinutePlot, OneDayRangeShowsBothEndMessagesWithTheirPausesAndStaysOnItsDay) {
    PlotRun p(2, 2, 2, 2);   // 2 March 1989, day 61
    p.run.press({key::kRight, key::kLeft});
    EXPECT_FALSE(p.mode(1));
    EXPECT_TRUE(p.run.script_done());
    EXPECT_EQ(p.timeline.days_shown(), std::vector<int>{61});
    EXPECT_GE(p.timeline.shown_ms("Last Day Of Plot Range!"), 3200);
    EXPECT_LT(p.timeline.shown_ms("Last Day Of Plot Range!"), 3400);
    EXPECT_GE(p.timeline.shown_ms("First Day of Plot Range!"), 3000);
    EXPECT_LT(p.timeline.shown_ms("First Day of Plot Range!"), 3200);
    // Before the next key the top bar is back.
    EXPECT_EQ(p.visual_words().find("First Day"), std::string::npos);
    EXPECT_NE(p.visual_words().find("escale"), std::string::npos);
}

TEST(MinutePlot, ArrowsWalkTheRangeAcrossTheMonthsAndStopAtItsEnds) {
    PlotRun p(2, 30, 3, 2);  // 30 March to 2 April: days 89 to 92
    p.run.press({key::kRight, key::kRight, key::kRight, key::kRight, key::kLeft, key::kLeft, key::kLeft,
                 key::kLeft, key::kEsc});
    EXPECT_TRUE(p.mode(1));
    EXPECT_EQ(p.result, -1);
    EXPECT_EQ(p.timeline.days_shown(), (std::vector<int>{89, 90, 91, 92, 91, 90, 89}));
    EXPECT_TRUE(p.timeline.ever_shown("Last Day Of Plot Range!"));
    EXPECT_TRUE(p.timeline.ever_shown("Getting Previous Day!"));
    EXPECT_TRUE(p.timeline.ever_shown("First Day of Plot Range!"));
    EXPECT_EQ(p.run.t().plot.minute_trace_count, 4);
}

// A range that ends on the first day of its second month: back from that
// day nothing is read ahead, and the step must still cross into the first
// month's file.
TEST(MinutePlot, BackFromTheEndMonthsFirstDayWhenItEndsTheRange) {
    PlotRun p(2, 31, 3, 1);  // 31 March (day 90) to 1 April
    p.run.press({key::kRight, key::kLeft, key::kLeft, key::kRight, key::kRight});
    EXPECT_FALSE(p.mode(1));
    EXPECT_TRUE(p.run.script_done());
    EXPECT_EQ(p.timeline.days_shown(), (std::vector<int>{90, 91, 90, 91}));
    EXPECT_TRUE(p.timeline.ever_shown("First Day of Plot Range!"));
    EXPECT_TRUE(p.timeline.ever_shown("Last Day Of Plot Range!"));
}

TEST(MinutePlot, RescaleInTheMiddleOfTheRangeKeepsBothNeighbours) {
    PlotRun p(2, 1, 2, 5);   // days 60 to 64
    p.run.press({key::kRight, key::kRight, ch('r'), key::kUp, key::kUp, key::kEnter, key::kRight, key::kLeft,
                 key::kLeft});
    EXPECT_FALSE(p.mode(1));
    EXPECT_EQ(p.timeline.days_shown(), (std::vector<int>{60, 61, 62, 63, 62, 61}));
    EXPECT_EQ(p.run.t().plot.user_scale_step, 6);
    EXPECT_TRUE(p.timeline.ever_shown("|  36|"));   // the read-out of step 6 over four boxes
    EXPECT_TRUE(p.timeline.ever_shown("Rescaling Current Day!"));
    // The day's own range needs more than 6 units a pixel: the page overrides
    // the user's step.
    EXPECT_EQ(p.run.t().plot.scale_mode, 2);
    EXPECT_NE(p.visual_words().find("OVERRIDE"), std::string::npos);
}

// T switches palette entry 9, in which the whole K panel of an expanded
// component is drawn, and a printout made while it is hidden leaves the
// panel out: the two printouts differ by the panel's pixels, each printed
// twice.
TEST(MinutePlot, PanelSwitchHidesThePanelAndAPrintoutLeavesTheHiddenPanelOut) {
    struct Case {
        const char* name;
        std::vector<uint16_t> choose;   // component menu keys
        bool panel;
    };
    for (const Case& c : {Case{"one box", {ch('c'), ch('h')}, true}, Case{"four boxes", {}, false}}) {
        SCOPED_TRACE(c.name);
        PlotRun p(2, 2, 2, 2);
        for (uint16_t k : c.choose) p.run.press(k);
        // An Epson dump ends at a key waiting after a band: the keys wait
        // for the key loop.
        p.run.press_on_read({ch('p'), ch('t'), ch('p')});
        EXPECT_FALSE(p.mode(1));
        const pc::Machine& m = p.m();
        EXPECT_EQ(m.ega.palette[9], 9);
        int panel_pixels = 0;
        for (int y = 10; y <= 336; ++y)
            for (int x = 0; x < 640; ++x) panel_pixels += m.ega.pixel(m.ega.visual_page, x, y) == 9;
        EXPECT_EQ(panel_pixels > 0, c.panel);

        // Both printouts are Epson dumps of one page: split them at the reset
        // that starts the second.
        const std::vector<uint8_t>& bytes = p.run.pc.printer.bytes;
        const std::vector<uint8_t> reset_page_start = {27, 64, 27, 51, 24};
        auto second = std::search(bytes.begin() + 1, bytes.end(), reset_page_start.begin(), reset_page_start.end());
        ASSERT_NE(second, bytes.end());
        const std::vector<uint8_t> hidden(bytes.begin(), second), shown(second, bytes.end());
        EXPECT_EQ(hidden.size(), shown.size());
        EXPECT_EQ(ink_bits(shown) - ink_bits(hidden), 2 * panel_pixels);
    }
}

TEST(MinutePlot, BRestartsAtTheFirstDayWithTheLayoutKept) {
    PlotRun p(2, 1, 2, 5);
    p.run.press({key::kRight, ch('c'), ch('z'), ch('b'), key::kEsc});
    EXPECT_TRUE(p.mode(1));
    EXPECT_EQ(p.timeline.days_shown(), (std::vector<int>{60, 61, 60}));
    // The expanded layout survived the restart, ESC then set it back.
    EXPECT_EQ(p.run.t().plot.minute_trace_count, 4);
    EXPECT_EQ(p.run.t().plot.minute_plot_state.trace_count, 1);
}

// 2 March holds the record of 1 March: its page comes with the pop-up the
// first time it shows, and its boxes hold no trace.
TEST(MinutePlot, ADamagedDayIsToldOnceAndPlottedWithoutTraces) {
    PlotRun p(2, 1, 2, 3, damaged_march({{1989061, 1989060}}));
    PopupWatch popup(p, " DAMAGED DAY RECORD ");
    p.run.press_on_read({key::kRight, key::kEnter, key::kLeft, key::kRight});
    EXPECT_FALSE(p.mode(1));
    EXPECT_TRUE(p.run.script_done());
    EXPECT_EQ(popup.times, 1);
    for (const char* text : {"L:\\mag1989\\BOU\\BOU89MAR.bin", "MARCH 02, 1989 (day 61):", "its day code reads 1989060.",
                             "The day is plotted without traces.", "F1 HELP"})
        EXPECT_NE(popup.first.find(text), std::string::npos) << text << "\n" << popup.first;
    EXPECT_EQ(p.timeline.days_shown(), (std::vector<int>{60, 61, 60, 61}));
    EXPECT_EQ(p.m().video_mode(), pc::kModeEga640x350);
    EXPECT_NE(p.visual_words().find("MARCH 02, 1989  day 61"), std::string::npos);
    EXPECT_EQ(count_of(p.visual_words(), " No Values For This Period "), 4) << p.visual_words();
}

// A damaged first day is told when the plot starts, not again when B
// starts it over, and again in the next plot after HOME.
TEST(MinutePlot, ADamagedFirstDayIsToldOnceUntilHome) {
    PlotRun p(2, 1, 2, 2, damaged_march({{1989060, 1989100}}));
    PopupWatch popup(p, " DAMAGED DAY RECORD ");
    p.run.press_on_read({key::kEnter, ch('b'), key::kEsc});
    EXPECT_TRUE(p.mode(1));
    EXPECT_EQ(popup.times, 1);
    EXPECT_NE(popup.first.find("its day code reads 1989100."), std::string::npos) << popup.first;
    p.run.press_on_read({key::kEnter, key::kEsc});
    EXPECT_TRUE(p.mode(1));
    EXPECT_EQ(popup.times, 2);
}

// The mode set after a help screen gives the standard palette back; the
// K panel, off until T, stays off.
TEST(MinutePlot, AHiddenPanelStaysHiddenAfterAHelpScreen) {
    PlotRun p(2, 2, 2, 2);
    p.run.press_on_read({ch('c'), ch('h'), key::kF1, key::kEsc});
    EXPECT_FALSE(p.mode(1));
    EXPECT_EQ(p.m().video_mode(), pc::kModeEga640x350);
    EXPECT_EQ(p.m().ega.palette[9], 0);
}

// --- Mean-hourly plot ------------------------------------------------------

// Trace pixels in the columns of one day of an hourly page's four boxes,
// inside the day's grid lines.
int trace_pixels_of_day(const pc::Machine& m, int page, int day) {
    int n = 0;
    for (int x = 134 + 12 * (day - 1) + 1; x < 134 + 12 * day; ++x)
        for (int y = 32; y < 32 + 4 * 76; ++y) {
            const int c = m.ega.pixel(page, x, y);
            n += c == 10 || c == 13 || c == 11 || c == 6;
        }
    return n;
}

// Two damaged days of March: one pop-up names both, once; their columns
// hold no trace, their neighbours' do.
TEST(HourlyPlot, DamagedDaysAreToldOnceAndLeaveGapsInTheTraces) {
    PlotRun p(2, 1, 2, 31, damaged_march({{1989061, 1989060}, {1989070, 0}}));
    PopupWatch popup(p, " DAMAGED DAY RECORDS ");
    p.run.press_on_read({key::kEnter, key::kF1, key::kEsc});
    EXPECT_FALSE(p.mode(2));
    EXPECT_EQ(popup.times, 1);
    for (const char* text : {"L:\\mag1989\\BOU\\BOU89MAR.bin", "days 61, 70", "These days are plotted without traces."})
        EXPECT_NE(popup.first.find(text), std::string::npos) << text << "\n" << popup.first;
    const pc::Machine& m = p.m();
    ASSERT_EQ(m.video_mode(), pc::kModeEga640x350);
    const int page = m.ega.visual_page;
    EXPECT_NE(page_words(m, page).find("MEAN HOURLY VALUES  MARCH 1989"), std::string::npos);
    for (int day : {2, 11}) EXPECT_EQ(trace_pixels_of_day(m, page, day), 0) << day;
    for (int day : {1, 3, 10, 12}) EXPECT_GT(trace_pixels_of_day(m, page, day), 0) << day;
}

TEST(HourlyPlot, OneMonthRangeIgnoresTheArrows) {
    PlotRun p(2, 1, 2, 31);
    p.run.press({key::kRight, key::kLeft, key::kRight});
    EXPECT_FALSE(p.mode(2));
    ASSERT_FALSE(p.timeline.moments.empty());
    // From the first drawing on the same page stays in view.
    const int visual = p.m().ega.visual_page;
    EXPECT_NE(p.visual_words().find("MEAN HOURLY VALUES  MARCH 1989"), std::string::npos);
    EXPECT_EQ(p.run.t().plot.shown_month, 0);
    EXPECT_EQ(p.run.t().plot.hourly_plot_state.visual_page, visual);
}

// 15 March to 10 April: March from day 15 on, April a box of 30 days; the
// arrows flip between them.
TEST(HourlyPlot, TwoMonthRangeFlipsBetweenItsMonths) {
    PlotRun p(2, 15, 3, 10);
    p.run.press({key::kRight});
    EXPECT_FALSE(p.mode(2));
    const pc::Machine& m = p.m();
    const int april = m.ega.visual_page, march = april ^ 1;
    EXPECT_NE(page_words(m, april).find("APRIL 1989"), std::string::npos);
    EXPECT_NE(page_words(m, march).find("MARCH 1989"), std::string::npos);
    // The foot of the first box ends at its right edge: 134 + 12 x days.
    EXPECT_EQ(m.ega.pixel(april, 134 + 360, 93), 8);
    EXPECT_EQ(m.ega.pixel(april, 134 + 372, 93), 0);
    EXPECT_EQ(m.ega.pixel(march, 134 + 372, 93), 8);
    EXPECT_EQ(p.run.t().plot.shown_month, 1);
}

TEST(HourlyPlot, RescaleReadOutsOfFourBoxesAndOfAnExpandedD) {
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        std::vector<std::string> read_outs;   // as they show, in order
        int step, mode;
    };
    std::vector<uint16_t> far_up = {ch('r')};
    far_up.insert(far_up.end(), 100, key::kUp);
    far_up.push_back(key::kEnter);
    const std::vector<Case> cases = {
        // A month's own range needs more than 6 units a pixel, not 300.
        {"four boxes, up twice", {ch('r'), key::kUp, key::kUp, key::kEnter}, {"|AUTO|", "|  18|", "|  36|"}, 6, 2},
        {"four boxes, far up", far_up, {"|AUTO|", "|  18|", "|1800|"}, 300, 1},
        {"four boxes, down at AUTO", {ch('r'), key::kDown, key::kEnter}, {"|AUTO|"}, 0, 0},
        // The D trace's own range needs more than 9 units a pixel: OVERRIDE.
        {"D alone, up from AUTO", {ch('c'), ch('d'), ch('r'), key::kUp, key::kEnter}, {"|AUTO|", "|  40|"}, 9, 2},
        {"D alone, up and down", {ch('c'), ch('d'), ch('r'), key::kUp, key::kDown, key::kEnter},
         {"|  40|", "|AUTO|"}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlotRun p(2, 1, 2, 31);
        // Each key waits for its read, so that every read-out is presented.
        for (uint16_t k : c.keys) p.run.press(k, Session::kOnRead);
        EXPECT_FALSE(p.mode(2));
        size_t at = 0;
        for (const std::string& r : c.read_outs) {
            auto it = std::find_if(p.timeline.moments.begin() + long(at), p.timeline.moments.end(),
                                   [&](const Timeline::Moment& mo) { return mo.words.find(r) != std::string::npos; });
            ASSERT_NE(it, p.timeline.moments.end()) << r;
            at = size_t(it - p.timeline.moments.begin());
        }
        EXPECT_EQ(p.run.t().plot.user_scale_step, c.step);
        EXPECT_EQ(p.run.t().plot.scale_mode, c.mode);
        EXPECT_TRUE(p.timeline.ever_shown("Rescaling Current Month-Range!"));
    }
}

TEST(HourlyPlot, SaveWritesAPictureUnderTheNextFreeName) {
    PlotRun p(2, 1, 2, 31);
    p.run.write_file('C', "BOU8903A.PCX", "older");
    p.run.press({ch('s')});
    EXPECT_FALSE(p.mode(2));
    EXPECT_EQ(drive_file(p.run, 'C', "BOU8903A.PCX"), "older");
    const std::string picture = drive_file(p.run, 'C', "BOU8903B.PCX");
    ASSERT_GT(picture.size(), 128u);
    EXPECT_EQ(uint8_t(picture[0]), 10);
    EXPECT_TRUE(p.timeline.ever_shown(" Saving PLOT to    C:\\BOU8903B.pcx    graphics file!"));
}

// After S the top bar names the picture until the next key, which the
// module then takes as any other; the host file is named at the end.
TEST(HourlyPlot, SaveNamesThePictureUntilTheNextKey) {
    PlotRun p(2, 1, 2, 31);
    p.run.press({ch('s'), ch('x')});
    EXPECT_FALSE(p.mode(2));
    EXPECT_TRUE(p.timeline.ever_shown(" PLOT saved as C:\\BOU8903A.pcx"));
    ASSERT_FALSE(p.timeline.moments.empty());
    EXPECT_EQ(p.timeline.moments.back().words.find("saved as"), std::string::npos);
    EXPECT_NE(p.timeline.moments.back().words.find("escale"), std::string::npos);
    const std::string host = (std::filesystem::absolute(p.run.pc.dir('C')) / "BOU8903A.pcx").lexically_normal().string();
    EXPECT_NE(p.run.machine().standard_error.find("TELLUX: C:\\BOU8903A.pcx saved as " + host + "\n"), std::string::npos)
        << p.run.machine().standard_error;
}

TEST(HourlyPlot, PrintSaysWhereThePageWent) {
    PlotRun p(2, 1, 2, 31);
    // A key waiting would cancel the Epson dump: each waits for its read.
    p.run.press_on_read({ch('p'), ch('x')});
    EXPECT_FALSE(p.mode(2));
    EXPECT_TRUE(p.timeline.ever_shown(" PLOT sent to the Dot-Matrix Printer (PRN)"));
    EXPECT_EQ(p.timeline.moments.back().words.find("sent to"), std::string::npos);
}

TEST(HourlyPlot, SaveWithoutAFreeNameSaysSoAndWritesNothing) {
    PlotRun p(2, 1, 2, 31);
    for (char letter = 'A'; letter <= 'Y'; ++letter)
        p.run.write_file('C', std::string("BOU8903") + letter + ".PCX", "kept");
    p.run.press({ch('s')});
    EXPECT_FALSE(p.mode(2));
    for (char letter = 'A'; letter <= 'Y'; ++letter)
        EXPECT_EQ(p.run.read_file('C', std::string("BOU8903") + letter + ".PCX"), "kept");
    EXPECT_GE(p.timeline.shown_ms("No free picture file name"), 1000);   // two ticks of the seconds
}

// A drive that refuses the picture file (the data volume, which is never
// written; a CD-ROM drive; a drive that is not there) says so, as a failed
// open does, and writes nothing.
TEST(HourlyPlot, SaveOnADriveThatRefusesTheFileSaysSo) {
    for (const char* drive : {"L:", "D:", "Q:"}) {
        SCOPED_TRACE(drive);
        PlotRun p(2, 1, 2, 31, [](Session& run) {
            run.add_volume({1989}, {"BOU"}, {3, 4});
            run.pc.make_drive('D', pc::Media::cdrom);
        });
        std::strcpy(p.run.t().sel.output_drive, drive);
        p.run.press({ch('s')});
        EXPECT_FALSE(p.mode(2));
        EXPECT_GE(p.timeline.shown_ms(" Unable to open output picture file!!"), 1000);
        EXPECT_FALSE(p.timeline.ever_shown("No free picture file name"));
        EXPECT_TRUE(std::filesystem::is_empty(p.run.pc.dir('D')));
    }
}

TEST(HourlyPlot, SaveOnAFullDiskSaysSoAndLeavesNoFile) {
    PlotRun p(2, 1, 2, 31, [](Session& run) {
        run.add_volume({1989}, {"BOU"}, {3, 4});
        run.pc.make_drive('A', pc::Media::removable, 4096);
    });
    std::strcpy(p.run.t().sel.output_drive, "A:");
    p.run.press({ch('s')});
    EXPECT_FALSE(p.mode(2));
    EXPECT_TRUE(std::filesystem::is_empty(p.run.pc.dir('A')));
    EXPECT_GE(p.timeline.shown_ms("Unable to write output picture file!!"), 1000);
}

TEST(HourlyPlot, AltEWaitingAfterTheMapEndsTheProgram) {
    PlotRun p(2, 1, 2, 31);
    p.run.press({ch('v'), key::kEnter, telluxtest::kAltE});
    EXPECT_FALSE(p.mode(2));
    EXPECT_TRUE(p.run.exited());
    EXPECT_NE(p.run.stdout_text().find("VIEW MAP module"), std::string::npos);
}

TEST(HourlyPlot, HelpAndFlowScreensComeBackToTheMonthShown) {
    PlotRun p(2, 15, 3, 10);
    p.run.press({key::kRight, key::kF1, key::kEsc, uint16_t(key::kF1 + 0x100), key::kEsc});
    EXPECT_FALSE(p.mode(2));
    const pc::Machine& m = p.m();
    EXPECT_EQ(m.video_mode(), pc::kModeEga640x350);
    EXPECT_NE(page_words(m, m.ega.visual_page).find("MEAN HOURLY VALUES  APRIL 1989"), std::string::npos);
    EXPECT_NE(page_words(m, m.ega.visual_page ^ 1).find("MEAN HOURLY VALUES  MARCH 1989"), std::string::npos);
    EXPECT_EQ(p.run.t().plot.shown_month, 1);
}

// D from inside either module: a new range runs the module again at once on
// it; ESC in the box keeps the range and the page.
TEST(PlotModules, DateRangeFromInsideRunsTheModuleAgainOnTheNewRange) {
    struct Case {
        int mode;
        std::vector<uint16_t> keys;
        const char* shown;
        int32_t start;
    };
    const std::vector<Case> cases = {
        {2, {ch('d'), ch('d'), key::kEnter, key::kEnter}, "MEAN HOURLY VALUES  APRIL 1989", 1989091},
        {1, {ch('d'), ch('d'), key::kDown, key::kEnter, key::kEnter}, "APRIL 02, 1989  day 92", 1989092},
        {1, {ch('d'), key::kEsc, key::kRight}, "MARCH 02, 1989  day 61", 1989060},
        // The box's image put back (its texts are pixels then).
        {2, {ch('d'), ch('c'), key::kEsc, key::kEsc}, "Boulder, CO       |", 1989060},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        PlotRun p(2, 1, 2, 31);
        for (uint16_t k : c.keys) p.run.press(k, Session::kOnRead);
        EXPECT_FALSE(p.mode(c.mode));
        EXPECT_TRUE(p.run.script_done());
        EXPECT_EQ(p.m().video_mode(), pc::kModeEga640x350);
        EXPECT_NE(p.visual_words().find(c.shown), std::string::npos) << p.visual_words();
        EXPECT_EQ(p.run.t().sel.start, c.start);
    }
}

// A printer that fails during a dump: the graphics screen cannot show it,
// so the fault comes on the plot's text screen after the dump, and the plot
// comes back.
TEST(PlotModules, APrinterFaultDuringADumpIsShownAfterItAndThePlotComesBack) {
    struct Case {
        int mode;
        const char* shown;
    };
    for (const Case& c : {Case{1, "MARCH 01, 1989  day 60"}, Case{2, "MEAN HOURLY VALUES  MARCH 1989"}}) {
        SCOPED_TRACE(c.mode);
        PlotRun p(2, 1, 2, 1);
        p.run.pc.printer.fault = "the print command lpr failed (exit status 1)";
        PopupWatch popup(p, " PRINTER ERROR ");
        p.run.press_on_read({ch('p'), key::kEnter});
        EXPECT_FALSE(p.mode(c.mode));
        EXPECT_TRUE(p.run.script_done());
        EXPECT_EQ(popup.times, 1);
        EXPECT_NE(popup.first.find("the print command lpr failed (exit status 1)"), std::string::npos) << popup.first;
        EXPECT_TRUE(p.m().printer.take_untold_faults().empty());
        EXPECT_EQ(p.m().video_mode(), pc::kModeEga640x350);
        EXPECT_NE(p.visual_words().find(c.shown), std::string::npos) << p.visual_words();
    }
}

// Day records whose day codes are damaged: the walk goes by the range's own
// count of days, and every page is drawn.
TEST(MinutePlot, DamagedDayCodesDoNotLeadTheWalkAstray) {
    PlotRun p(2, 1, 2, 3, [](Session& run) {
        const auto l = run.pc.make_drive('L', pc::Media::cdrom);
        rangetest::write_month(l, 2, [](tellux::DayRecord& d) {
            if (d.w[tellux::word::day_code] == 1989061) d.w[tellux::word::day_code] = 1989200;
            if (d.w[tellux::word::day_code] == 1989062) d.w[tellux::word::day_code] = -5;
        });
    });
    // Each damaged day's pop-up, the first time its page shows, takes a key.
    p.run.press_on_read({key::kRight, key::kEnter, key::kRight, key::kEnter, key::kRight, key::kLeft, key::kLeft,
                         key::kLeft});
    for (int i = 0; i < 6; ++i) p.run.press(key::kRight, Session::kOnRead);
    EXPECT_FALSE(p.mode(1));
    EXPECT_TRUE(p.run.script_done());
    // Last day after two steps, first day after two back, and again.
    int last = 0, first = 0;
    bool was_last = false, was_first = false;
    for (const Timeline::Moment& at : p.timeline.moments) {
        const bool l = at.words.find("Last Day Of Plot Range!") != std::string::npos;
        const bool f = at.words.find("First Day of Plot Range!") != std::string::npos;
        last += l && !was_last;
        first += f && !was_first;
        was_last = l;
        was_first = f;
    }
    EXPECT_EQ(last, 1 + 4);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(p.timeline.days_shown().front(), 60);
}

// From the HOME screen: with graphics both plot modes run their module and
// come back to HOME.
TEST(PlotModules, BothPlotModesRunFromTheHomeScreen) {
    struct Case {
        uint16_t mode_key;   // in the MODE-OUTPUT menu, from its first entry
        const char* shown;
    };
    for (const Case& c : {Case{key::kEnter, "MARCH 01, 1989  day 60"},
                          Case{key::kDown, "MEAN HOURLY VALUES  MARCH 1989"}}) {
        SCOPED_TRACE(c.shown);
        Session run;
        run.pc.front.graphics = true;
        ASSERT_TRUE(run.add_volume({1989}, {"BOU"}, {3}));
        bool plotted = false;
        run.pc.front.on_present = [&](const pc::Machine& m) {
            if (m.video_mode() == pc::kModeEga640x350 &&
                page_words(m, m.ega.visual_page).find(c.shown) != std::string::npos)
                plotted = true;
        };
        run.press_on_read({key::kEnter});                                   // the start-up picture
        run.press_on_read({ch('y'), key::kEnter});                          // YEAR 1989
        run.press_on_read({ch('d'), ch('c'), key::kEnter, key::kEnter});    // 1 March
        run.press_on_read({ch('o'), key::kEnter});                          // BOU
        run.press_on_read({ch('m')});
        if (c.mode_key == key::kDown) run.press_on_read({key::kDown, key::kDown});
        run.press_on_read({key::kEnter, ch('e')});
        run.press_on_read({key::kEsc, telluxtest::kAltE});                  // the plot, then HOME
        EXPECT_EQ(run.pc.run(tellux::tellux_main), pc::ProgramEnd::Why::exit) << run.dump();
        EXPECT_TRUE(plotted);
        EXPECT_EQ(run.stdout_text(), "USER SELECTED EXIT from -  HOME SCREEN MENU \r\n");
    }
}

} // namespace
