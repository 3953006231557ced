// Page frames on both printers, the ESC test while printing, the control box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "pc/printer.h"
#include "reports/printer_pages.h"
#include "ui/toolkit.h"
#include "tellux_test.h"

namespace {

using telluxtest::Session;
using namespace tellux;
namespace key = pc::key;

// Header bytes of a page on each printer, before the module's title line.
const std::string kDotHeader = std::string("\033@\033l\a\033!\024\033!\b") + "            QUENDRA\n" +
                               "        VARNO\n" + "\033!\004\033A\b\033l\001\022" + "\r\n";
// Bold 10-pitch type for the two heading lines, then medium 12-pitch type at eight lines to the
// inch for the table. Both heading lines end in a carriage return and a line feed, where the
// dot-matrix header sends a bare line feed: a LaserJet does not return to the left margin on a
// line feed alone.
const std::string kLaserHeader = std::string("\033E\033&a7L\033(10U\033(s0p10.00h12.0v0s3b3T") +
                                 "                  QUENDRA\r\n" + "              VARNO\r\n" +
                                 "\033&a7L\033(10U\033(s0p12.00h10.0v0s0b3T\033&l8D" + "\r\n";
// 1989-01-07 14:03:09 UTC: a one-digit day of the month, blank-padded.
constexpr std::time_t kPrintTime = 600184989;
// The time follows from kPrintTime: 1989 began at 599616000, and the remaining 568989 seconds are
// six days, 14 hours, 3 minutes and 9 seconds. The form feed is part of the footer, so a page is
// ejected as soon as its footer is printed.
const std::string kPrintedOn =
    "\n\n\n                                             Printed On  Sat Jan  7 14:03:09 1989\n\f\r";

// The clock must be set before the frame is printed, because the footer carries the time. The
// result is all the printer text of the session, so a caller needs a new Session to see one event
// alone.
std::string printed(Session& run, int printer_type, int event) {
    run.pc.clock = pc::VirtualClock(kPrintTime);
    run.t().printer_type = int16_t(printer_type);
    print_page_frame(run.t(), event);
    return run.pc.printer_text();
}

// The negative events open the K-index (-2) and hourly (-1) printouts, and 0 opens the one-minute
// one. Minutes such as 480 close a page and open the next; from 1436 on only the footer comes.
// 1435 and 1436 pin that limit from both sides. Event 1500 puts the K-index notes before the
// footer.
TEST(PrintPageFrame, EveryEventOnBothPrinters) {
    const std::string minute_title = "                           ONE-MINUTE VALUES\r\n\n";
    const std::string hourly_title = "                           MEAN HOURLY VALUES\r\n\n";
    const std::string notes =
        "\r\n*  Periods 1-8 correspond to 3 hour GMT intervals of 00-03; 03-06; 06-09; etc.\r\n\n"
        "** Values of 99.9 and 999 represent missing or incomplete data.";
    // The K-index title stands among the headings, before the switch to the table's type, while
    // the other titles follow the whole header. That is why this cannot be built as kDotHeader
    // plus a title.
    const std::string dot_k_header = std::string("\033@\033l\a\033!\024\033!\b") + "            QUENDRA\n" +
                                     "        VARNO\n" + "                DIGITAL  K-Index VALUES\r\n" +
                                     "\033!\004\033A\b\033l\001\022" + "\r\n";
    const std::string laser_k_header = std::string("\033E\033&a7L\033(10U\033(s0p10.00h12.0v0s3b3T") +
                                       "                  QUENDRA\r\n" + "              VARNO\r\n" +
                                       "                      DIGITAL  K-Index VALUES\r\n" +
                                       "\033&a7L\033(10U\033(s0p12.00h10.0v0s0b3T\033&l8D" + "\r\n";
    // Only the dot-matrix footer starts by selecting a print mode. After event 1500 that sequence
    // comes behind the notes, so they are printed in the mode already set.
    const std::string dot_footer = "\033!\004" + kPrintedOn;
    struct Case {
        int printer_type, event;
        std::string bytes;
    } cases[] = {
        {0, -2, dot_k_header},
        {0, -1, kDotHeader + hourly_title},
        {0, 0, kDotHeader + minute_title},
        {0, 480, dot_footer + kDotHeader + minute_title},
        {0, 1440, dot_footer},
        {0, 1500, notes + dot_footer},
        {1, -2, laser_k_header},
        {1, -1, kLaserHeader + hourly_title},
        {1, 480, kPrintedOn + kLaserHeader + minute_title},
        {1, 1435, kPrintedOn + kLaserHeader + minute_title},
        {1, 1436, kPrintedOn},
        {1, 1500, notes + kPrintedOn},
        {2, -1, "\r\n" + hourly_title},   // an unknown printer gets no control sequences
    };
    for (const Case& c : cases) {
        Session run;
        EXPECT_EQ(printed(run, c.printer_type, c.event), c.bytes)
            << "printer " << c.printer_type << " event " << c.event;
    }
}

TEST(CheckPrintAbort, EscWritesTheAbortLinesAndResetsThePrinter) {
    for (int type : {0, 1}) {
        Session run;
        run.t().printer_type = int16_t(type);
        run.press(key::kEsc);
        run.press(key::kEnter);
        int result = 0;
        ASSERT_TRUE(run.call([&] {
            // Both keys are waiting when the test looks; the one after ESC is discarded.
            run.machine().keyboard.key_waiting();
            run.machine().keyboard.key_waiting();
            result = check_print_abort(run.t());
        }));
        EXPECT_EQ(result, -1);
        // The leading line feeds separate the message from a line that may be half printed. The
        // form feed comes before the reset, and only the reset differs between the two printers.
        EXPECT_EQ(run.pc.printer_text(), std::string("\r\n\n\nUSER SELECTED ABORT\n     USER SELECTED ABORT\n"
                                                     "          USER SELECTED ABORT\n\f") +
                                             (type == 0 ? "\033@" : "\033E"));
        // An empty queue shows that the Enter behind ESC was taken too, so it cannot answer the
        // next prompt.
        EXPECT_EQ(run.machine().keyboard.queued(), 0u);
    }
}

TEST(CheckPrintAbort, OtherKeyIsUsedUpAndNothingIsPrinted) {
    Session run;
    run.press(telluxtest::ch('x'));
    run.press(key::kEsc, 1000);   // typed later
    // Both start at 1 so that the zeros expected below can only come from the calls.
    int first = 1, second = 1;
    ASSERT_TRUE(run.call([&] {
        first = check_print_abort(run.t());
        second = check_print_abort(run.t());
    }));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);   // nothing waiting
    EXPECT_EQ(run.pc.printer_text(), "");
    EXPECT_EQ(run.machine().keyboard.queued(), 0u);
    EXPECT_EQ(run.pc.front.script.size(), 1u);   // the later ESC is still to come
}

TEST(ShowOutputControl, PrinterAndDiskBoxesLeaveTheStyleRecordAsFound) {
    for (int target : {0, 1, 2}) {
        Session run;
        auto& t = run.t();
        // Four different values, none of them the place where the box appears (its text starts at
        // column 19, row 9), so a field left changed or swapped with another shows up.
        t.wind.left = 30;
        t.wind.top = 2;
        t.wind.width = 7;
        t.wind.height = 9;
        show_output_control(t, target, "            MEAN HOURLY VALUES ");
        EXPECT_EQ(t.wind.left, 30);
        EXPECT_EQ(t.wind.top, 2);
        EXPECT_EQ(t.wind.width, 7);
        EXPECT_EQ(t.wind.height, 9);
        const bool disk = target == 2;
        const std::string title = disk ? " DISK OUTPUT CONTROL " : " PRINTER CONTROL ";
        EXPECT_NE(run.row(8).find(title), std::string::npos) << run.dump();
        EXPECT_EQ(run.text(19, 9, 26), disk ? "                  SAVING  " : "                  PRINTING");
        // The title is passed with 12 leading blanks and appears with 13: it starts at column 20,
        // one blank inside the text area.
        EXPECT_EQ(run.text(19, 10, 32), "             MEAN HOURLY VALUES ");
        EXPECT_EQ(run.text(19, 11, 32), "             PRESS ESC TO CANCEL");
        // Thirteen blanks and "PRESS " put ESC at column 19 + 13 + 6 = 38, and "TO" at 42. The
        // expected attribute is 30: foreground 14 on background 1.
        EXPECT_EQ(run.attr(38, 11), 14 + 16 * 1);   // ESC in errorcolor
        EXPECT_EQ(run.attr(42, 11), telluxtest::kBodyAttr);
    }
}

} // namespace

namespace {

// The printer a user has: a host file, written as the program prints.
struct HostFilePrinter {
    // The session owns the sink. Only the path is kept here, so the file can be read while the
    // sink is still in use.
    explicit HostFilePrinter(Session& run) : path(run.pc.dir('C') / "printer.out") {
        run.pc.printer_sink = std::make_unique<pc::HostPrinterSink>(path.string());
    }
    // Opens the file afresh at each call, so it sees only what has already reached the file.
    // Binary mode keeps the carriage returns and control bytes unchanged.
    std::string bytes() const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path path;
};

TEST(CheckPrintAbort, TheAbortLinesAreAtThePrinterTheMomentEscIsRead) {
    Session run;
    HostFilePrinter printer(run);
    run.press(key::kEsc);
    int result = 0;
    ASSERT_TRUE(run.call([&] {
        print_page_frame(run.t(), 0);
        result = check_print_abort(run.t());
    }));
    EXPECT_EQ(result, -1);
    // Nothing is held back until the program ends: the printer has the page's
    // start, the abort lines, the form feed and the reset now.
    const std::string bytes = printer.bytes();
    EXPECT_EQ(bytes.substr(0, kDotHeader.size()), kDotHeader);
    const std::string tail = "          USER SELECTED ABORT\n\f\033@";
    // Must stop the test here: with a shorter text the subtraction below would wrap around and
    // substr would throw.
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
}

// What the screen showed the first time the printer fault pop-up was up.
struct FaultWatch {
    // The hook keeps this object's address, so the watch must not be copied, moved or destroyed
    // while the session can still present a screen.
    explicit FaultWatch(Session& run) {
        run.pc.front.on_present = [this, &run](const pc::Machine&) {
            if (shown.empty() && run.shows(" PRINTER ERROR ")) shown = run.dump();
        };
    }
    // Empty until the pop-up is seen, then left alone; clearing it arms the watch for the next
    // one.
    std::string shown;
};

TEST(PrinterFault, APrinterThatFailsIsShownAtOnceAndTheScreenComesBack) {
    Session run;
    run.pc.printer.fault = "the print command lpr -P far-away failed (exit status 1): lpr: The printer or class "
                           "does not exist.";
    auto& t = run.t();
    show_output_control(t, 0, "            MEAN HOURLY VALUES ");
    const std::string before = run.dump();
    const pc::ConsoleInfo window = run.machine().console.info();
    FaultWatch watch(run);
    // One key for two failing frames: it closes the single pop-up expected, and nothing is left to
    // answer a second.
    run.press(key::kEnter);
    ASSERT_TRUE(run.call([&] {
        print_page_frame(t, -1);
        print_page_frame(t, 1440);   // the rest of the job: no second pop-up
    }));
    EXPECT_NE(watch.shown.find(" The printer did not take the output:"), std::string::npos) << watch.shown;
    // The host's words, wrapped inside the box.
    EXPECT_NE(watch.shown.find("║ the print command lpr -P far-away failed (exit ║"), std::string::npos) << watch.shown;
    // A line holds 46 characters between its blanks. This one has 45, and "exist." would make it
    // 52, so that word moves down.
    EXPECT_NE(watch.shown.find("║ status 1): lpr: The printer or class does not  ║"), std::string::npos) << watch.shown;
    EXPECT_NE(watch.shown.find("║ exist.          "), std::string::npos) << watch.shown;
    EXPECT_NE(watch.shown.find(" The rest of this printout is lost."), std::string::npos) << watch.shown;
    EXPECT_EQ(run.pc.front.bells, 1);
    // The printing screen as it was, the window and the colours too.
    EXPECT_EQ(run.dump(), before);
    const pc::ConsoleInfo after = run.machine().console.info();
    EXPECT_EQ(after.win_left, window.win_left);
    EXPECT_EQ(after.win_top, window.win_top);
    EXPECT_EQ(after.win_bottom, window.win_bottom);
    EXPECT_EQ(after.attribute, window.attribute);
    EXPECT_EQ(after.cursor_x, window.cursor_x);
    EXPECT_EQ(after.cursor_y, window.cursor_y);
    EXPECT_TRUE(run.pc.front.script.empty());   // one key was asked for
}

TEST(PrinterFault, AWholePrintoutWithAFailingPrinterGoesOnAndTheNextOneSaysSoAgain) {
    // The K-index module's printout on a printer file that cannot be opened.
    Session run;
    HostFilePrinter printer(run);
    // The directory needs this name free. Removing a file that does not exist is no error, so it
    // does not matter whether the sink has created it yet.
    std::filesystem::remove(printer.path);
    std::filesystem::create_directory(printer.path);   // a directory: no file can be opened there
    FaultWatch watch(run);
    run.press(key::kEnter);
    ASSERT_TRUE(run.call([&] {
        print_page_frame(run.t(), -2);
        print_page_frame(run.t(), 1500);
    }));
    EXPECT_NE(watch.shown.find("cannot open the printer file"), std::string::npos) << watch.shown;
    EXPECT_NE(watch.shown.find("directory"), std::string::npos) << watch.shown;
    // The user waits for a key (the job is over), then prints again.
    watch.shown.clear();
    // The first Enter goes to read_key, the second closes the new pop-up.
    run.press({key::kEnter, key::kEnter});
    ASSERT_TRUE(run.call([&] {
        // Waiting for a key between the frames marks the end of the job; without it the next
        // failure would count as the same printout and stay silent.
        read_key(run.t());
        print_page_frame(run.t(), -2);
    }));
    EXPECT_NE(watch.shown.find("cannot open the printer file"), std::string::npos) << watch.shown;
    // The count runs over the whole session: three failing frames, but one bell for each of the
    // two printouts.
    EXPECT_EQ(run.pc.front.bells, 2);
}

} // namespace
