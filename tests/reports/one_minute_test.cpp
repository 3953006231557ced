// The one-minute values text: paging through elements and days, its
// printout on both printers and its disk file, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/fatal_exit.h"
#include "data/readers.h"
#include "range_fixture.h"
#include "reports/one_minute.h"
#include "reports/text_modules.h"

namespace {

namespace key = pc::key;
using rangetest::dos_text;
using rangetest::hourly_value;
using rangetest::long_date;
using rangetest::minute_value;

// Months count from 0 here, while days of the year count from 1: 31 January is day 31 and 1
// February is day 32.
constexpr int JAN = 0, FEB = 1;
constexpr int32_t kMissing = 999999;
// Indexed by element in the order H, D, Z, F. The element choices of the reports run one higher,
// with 0 for all four: choice 3 is Z, which is label 2 here.
const char* const kLabels[4] = {"  Horizontal Intensity in 0.1 nT", "  Declination in 0.1 minutes",
                                "  Vertical Intensity in 0.1 nT", "  Total Intensity in 0.1 nT"};

// January and February of BOU 1989 on L:, with a few values missing on
// 31 January: H minutes 3 and 1439, the Z mean of hour 0.
struct Volume : telluxtest::Run {
    Volume() {
        const auto l = pc.make_drive('L', pc::Media::cdrom);
        // The edit is called with each day record of the month, so it has to pick its day by the
        // code, year times 1000 plus day of the year: 1989031 is 31 January 1989.
        rangetest::write_month(l, JAN, [](tellux::DayRecord& d) {
            if (d.day_code() != 1989031) return;
            d.w[tellux::word::minutes + 3] = kMissing;
            d.w[tellux::word::minutes + 1439] = kMissing;
            // The hourly means lie 24 to an element, one element after another, so 2 * 24 is hour
            // 0 of Z.
            d.w[tellux::word::hourly + 2 * 24] = kMissing;
        });
        rangetest::write_month(l, FEB);
    }
    // Repeats the edits of the constructor for the expected texts. A value set to missing there
    // must be named here too, or in mean(), or the comparisons fail.
    int32_t value(int doy, int e, int m) const {
        return doy == 31 && e == 0 && (m == 3 || m == 1439) ? kMissing : minute_value(doy, e, m);
    }
    // The means appear in the printout and on the page but not in the disk file, so expected_day
    // never asks for them.
    int32_t mean(int doy, int e, int h) const { return doy == 31 && e == 2 && h == 0 ? kMissing : hourly_value(doy, e, h); }
    // The length changes with the date: 19 + 16 + 7 = 42 characters for 31 January, 41 for 1
    // January, 43 for 1 February. The callers pad or cut where a fixed width is needed.
    std::string heading(int doy) const { return "Boulder, CO        " + long_date(doy) + " day " + std::to_string(doy); }
};

std::string seven(int32_t v) {
    char text[16];
    // The blank flag keeps the place of the sign, so six digits still fill exactly seven columns:
    // 999999 becomes " 999999" and neighbouring values stay apart.
    std::snprintf(text, sizeof text, "% 7ld", long(v));
    return text;
}

// The file layout: an 80-byte day line, then 10496 bytes an element.
std::string expected_day(const Volume& v, int doy, const std::vector<int>& elements) {
    char line[96];
    // Both newlines count in the 80 bytes: the fields up to the last number end at byte 53, then
    // 26 blanks and the newline follow.
    std::snprintf(line, sizeof line, "\n BOU %4d  %03d  HDZF CGS  % 8.3f  % 8.3f  % 6d%26s\n", 1989, doy, 49.867,
                  254.763, 1682, "");
    std::string out = line;
    for (int e : elements) {
        std::string title = v.heading(doy);
        char label[40];
        std::snprintf(label, sizeof label, "%-36s", kLabels[e]);
        title += label;
        // Brings all titles to 78 characters. For 1 January 41 + 36 = 77 gets a blank more; for 1
        // February 43 + 36 = 79 loses one, which is only padding, as the longest label has 32
        // characters.
        title.resize(78, ' ');
        std::string block = "\n" + title + "\n";
        for (int h = 0; h < 24; ++h) {
            block += "\n";
            for (int l = 0; l < 6; ++l) {
                // One more blank parts the fifth value from the sixth, so a line has 71 characters
                // and its newline. An hour is then 1 + 6 * 72 = 433 bytes.
                for (int i = 0; i < 10; ++i) block += (i == 5 ? " " : "") + seven(v.value(doy, e, h * 60 + l * 10 + i));
                block += "\n";
            }
        }
        block += "\n" + std::string(23, ' ');
        // Title part 80, hours 24 * 433 = 10392, closing part 24: together 10496. The sizes count
        // the text before dos_text. EXPECT is used because the ASSERT macros cannot stand in a
        // function that returns a value.
        EXPECT_EQ(block.size(), 10496u);
        out += block;
    }
    EXPECT_EQ(out.size(), 80 + 10496 * elements.size());
    return out;
}

std::string dot_matrix_header() {
    // Lines above the title end in a bare newline on this printer but in \r\n on the laser, and
    // both use \r\n around the title. The texts are compared byte for byte, so the endings must
    // not be made alike.
    return std::string("\033@\033l\a\033!\024\033!\b            QUENDRA\n        VARNO\n\033!\004\033A\b\033l\001\022") +
           "\r\n                           ONE-MINUTE VALUES\r\n\n";
}
std::string laser_header() {
    return std::string("\033E\033&a7L\033(10U\033(s0p10.00h12.0v0s3b3T                  QUENDRA\r\n              VARNO\r\n") +
           "\033&a7L\033(10U\033(s0p12.00h10.0v0s0b3T\033&l8D\r\n                           ONE-MINUTE VALUES\r\n\n";
}
std::string footer(bool laser) {
    // "<time>" stands where without_print_times leaves it in the real printout, so the result does
    // not depend on the clock. The form feed closes the page.
    return std::string(laser ? "" : "\033!\004") + "\n\n\n" + std::string(45, ' ') + "Printed On  <time>\n\f\r";
}

// The printout of one day and one element.
std::string expected_print(const Volume& v, int doy, int e, bool laser) {
    const std::string L = laser ? "\r\n" : "\n";
    const std::string header = laser ? laser_header() : dot_matrix_header();
    char label36[40];
    std::snprintf(label36, sizeof label36, "%-36s", kLabels[e]);
    std::string out;
    int minute_label = 1;
    char text[96];
    for (int i = 0; i < 1440; i += 10) {
        if (i == 0) out += header;
        // Closes the page before and opens the next at hours 8 and 16. The first header has no
        // footer before it, and the last footer comes after the loop.
        if (i == 480 || i == 960) out += footer(laser) + header;
        // Unlike the title in the disk file, this one is neither padded nor cut, so its length
        // follows the date.
        if (i % 480 == 0) out += v.heading(doy) + label36 + L;
        if (i % 60 == 0) {
            std::snprintf(text, sizeof text, "HOUR %02d%35sMean Hourly Value = %7ld", i / 60, "", long(v.mean(doy, e, i / 60)));
            // The row before has ended its line already, so this gives the blank line above an
            // hour. At hours 0, 3, 6 and so on it is a bare newline even on the laser; at the
            // others it is the printer's own line end.
            out += (i % 180 == 0 ? "\n" : L) + text + L;
            std::snprintf(text, sizeof text, "  Min %02d", minute_label);
        } else {
            std::snprintf(text, sizeof text, "      %02d", minute_label);
        }
        out += text;
        // The labels run 1, 11, 21, 31, 41, 51 and start again: 51 + 10 = 61 is past 60, so the
        // next hour begins at 1.
        minute_label = minute_label + 10 > 60 ? 1 : minute_label + 10;
        // No extra blank after the fifth value here, in contrast to the disk file.
        for (int k = 0; k < 10; ++k) out += seven(v.value(doy, e, i + k));
        // The laser gets a second carriage return, so a row of values ends in \r\r\n there and in
        // \n on the dot matrix printer.
        out += (laser ? "\r" : "") + L;
    }
    return out + footer(laser);
}

// 1 February's record holds the code of 1 January: the save names the file
// and the day and leaves the day out; no day stands under another's date.
TEST(OneMinuteSave, ADamagedDayIsNamedAndLeftOut) {
    Volume v;
    // Writes February again over the month the constructor made. Only the day code of the one
    // record changes; its values stay good, so it is the code alone that has the day left out.
    rangetest::write_month(v.pc.dir('L'), FEB, [](tellux::DayRecord& d) {
        if (d.day_code() == 1989032) d.w[tellux::word::day_code] = 1989001;
    });
    tellux::Tellux& t = v.t();
    rangetest::set_range(t, JAN, 30, FEB, 2);
    std::string popup;
    // The pop-up is gone once the save returns, so its first screen is kept while it is shown.
    v.pc.front.on_present = [&](const pc::Machine& m) {
        const std::string screen = pc::screen_dump(m);
        if (popup.empty() && screen.find("DAMAGED DAY RECORD") != std::string::npos) popup = screen;
    };
    v.press_on_read({key::kEnter, key::kEnter});   // the generated name, the pop-up
    tellux::DayRecord day;
    // A start value that the save does not return in these tests, so a result of 0 must come from
    // the call.
    int result = -9;
    // call() is true when the function came back by itself, and false when it still waits for a
    // key after the script is used up or the program has ended.
    ASSERT_TRUE(v.call([&] { result = tellux::save_minute_range(t, 0, day); }));
    EXPECT_EQ(result, 0);
    for (const char* text : {"L:\\mag1989\\BOU\\BOU89FEB.bin", "FEBRUARY 01, 1989 (day 32):",
                             "its day code reads 1989001.", "The day is left out of the saved file."})
        EXPECT_NE(popup.find(text), std::string::npos) << text << "\n" << popup;
    // Day 32 is missing between 31 and 33, with no gap or filler in its place, and the result is
    // still 0.
    const std::string raw =
        expected_day(v, 30, {0, 1, 2, 3}) + expected_day(v, 31, {0, 1, 2, 3}) + expected_day(v, 33, {0, 1, 2, 3});
    EXPECT_EQ(v.read_file('C', "BOU8901A.oma"), dos_text(raw));
}

TEST(OneMinuteSave, TwoDaysAcrossTheMonthsByteForByte) {
    Volume v;
    tellux::Tellux& t = v.t();
    // The range crosses into February, but the proposed name takes its month from the first day:
    // BOU, 89, 01 and the first free letter.
    rangetest::set_range(t, JAN, 31, FEB, 1);
    v.press(key::kEnter); // the generated name
    tellux::DayRecord day;
    int result = -9;
    ASSERT_TRUE(v.call([&] { result = tellux::save_minute_range(t, 0, day); }));
    EXPECT_EQ(result, 0);
    const std::string file = v.read_file('C', "BOU8901A.oma");
    const std::string raw = expected_day(v, 31, {0, 1, 2, 3}) + expected_day(v, 32, {0, 1, 2, 3});
    // 80 + 4 * 10496 = 42064 bytes a day before the line ends are converted. minute_day_disk_bytes
    // gives the size on the disk, after that conversion.
    EXPECT_EQ(raw.size(), 2u * (80 + 4 * 10496));
    EXPECT_EQ(file, dos_text(raw));
    EXPECT_EQ(file.size(), 2 * tellux::minute_day_disk_bytes(4));
    // Minutes 2, 3 and 4 of H on 31 January. The gap is written as a number in its normal column,
    // so a reader must know the value.
    EXPECT_NE(file.find(" 246502 999999 246504"), std::string::npos) << "missing values are saved as 999999";
    // The save closes its file and clears the handle, so later code does not take a closed file
    // for an open one.
    EXPECT_EQ(t.reports.out_handle, -1);
}

TEST(OneMinutePrint, OneDayOneElementOnBothPrinters) {
    for (int type : {0, 1}) {
        Volume v;
        tellux::Tellux& t = v.t();
        // Type 0 is the dot matrix printer and type 1 the laser; expected_print takes the same
        // distinction as a bool.
        t.printer_type = int16_t(type);
        rangetest::set_range(t, JAN, 31, JAN, 31);
        tellux::DayRecord day;
        ASSERT_TRUE(v.call([&] { EXPECT_EQ(tellux::print_minute_range(t, 3, 1, day), 0); }));
        // The line spacing sequence comes once, before the first header, on both printers. Only
        // the laser gets the closing \033E. Choice 3 in the call is element 2 here, whose mean of
        // hour 0 is missing.
        const std::string want = "\033A\b" + expected_print(v, 31, 2, type == 1) + (type == 1 ? "\033E" : "");
        EXPECT_EQ(rangetest::without_print_times(v.pc.printer_text()), want) << "printer type " << type;
    }
}

TEST(OneMinutePrint, EscStopsThePrintoutAndTheSameDayComesBack) {
    Volume v;
    tellux::Tellux& t = v.t();
    rangetest::set_range(t, JAN, 30, FEB, 1);
    t.reports.element_choice = 3;
    // PgDn moves the page to 31 January before the printout starts, so the day on the screen
    // differs from the day printed first.
    v.press({key::kPgDn, telluxtest::ch('p')});
    // The second number holds the key back for that many looks at the keyboard. Without it the ESC
    // would be taken too early.
    v.press(key::kEsc, 5000); // in the middle of the first day's page
    ASSERT_FALSE(v.call([&] {
        tellux::open_range_files(t);
        tellux::run_one_minute_text(t);
    }));
    const std::string printed = v.pc.printer_text();
    const std::string abort_tail = "\r\n\n\nUSER SELECTED ABORT\n     USER SELECTED ABORT\n          USER SELECTED ABORT\n\f\033@";
    ASSERT_GE(printed.size(), abort_tail.size());
    EXPECT_EQ(printed.substr(printed.size() - abort_tail.size()), abort_tail);
    // The printout begins with the first day of the range, 30 January, whatever day is shown. The
    // ESC comes before its end, so the date of the next day must not occur.
    EXPECT_EQ(printed.find(long_date(31)), std::string::npos) << "nothing after the abort";
    EXPECT_EQ(v.row(2).substr(0, 42), "Boulder, CO        " + long_date(31) + " day 31");
    EXPECT_EQ(v.row(3).substr(0, 7), "HOUR 00");
}

TEST(OneMinutePrint, AfterPgUpPrintsTheWholeRangeAndShowsTheDayAgain) {
    Volume v;
    tellux::Tellux& t = v.t();
    rangetest::set_range(t, JAN, 30, FEB, 1);
    t.reports.element_choice = 3;
    // The PgUp leaves the walk stepping backwards at 31 January. The printout must still run
    // forwards from 30 January to 1 February.
    v.press({key::kPgDn, key::kPgDn, key::kPgUp, telluxtest::ch('P')});
    ASSERT_FALSE(v.call([&] {
        tellux::open_range_files(t);
        tellux::run_one_minute_text(t);
    }));
    const std::string printed = v.pc.printer_text();
    const size_t d30 = printed.find(v.heading(30)), d31 = printed.find(v.heading(31)), d32 = printed.find(v.heading(32));
    // A text that is not found gives npos, the largest size_t. With d32 found, the two comparisons
    // below prove that d30 and d31 were found as well.
    ASSERT_NE(d32, std::string::npos);
    EXPECT_LT(d30, d31);
    EXPECT_LT(d31, d32);
    // The page puts one blank more before the label than the printout, so the label takes 31
    // columns after the 42 of the heading, and 7 blanks fill the row.
    EXPECT_EQ(v.row(2), "Boulder, CO        " + long_date(31) + " day 31   Vertical Intensity in 0.1 nT" +
                            std::string(80 - 42 - 31, ' '));
}

TEST(OneMinutePrint, ALongHeadlessPrintoutRunsToItsEndAfterTheLastKey) {
    // Twelve days of all four elements look at the keyboard more than a
    // million times after "P", the script's last key: the printout still
    // ends whole, and the run ends at the page's wait for the next key.
    Volume v;
    tellux::Tellux& t = v.t();
    rangetest::set_range(t, JAN, 20, JAN, 31);
    t.reports.element_choice = 0;
    v.press(telluxtest::ch('P'));
    ASSERT_FALSE(v.call([&] {
        tellux::open_range_files(t);
        tellux::run_one_minute_text(t);
    }));
    EXPECT_TRUE(v.script_done());
    EXPECT_GT(v.machine().keyboard.polls, 1'000'000u);
    const std::string printed = v.pc.printer_text();
    // Total Intensity is the last of the four elements and day 31 the last day, so this heading
    // shows that the printout reached its final part.
    EXPECT_NE(printed.find(v.heading(31) + "  Total Intensity in 0.1 nT"), std::string::npos);
    EXPECT_EQ(printed.find("USER SELECTED ABORT"), std::string::npos);
    const std::string end = footer(false);
    // Only the end is put through without_print_times. 200 bytes are enough to hold the whole
    // footer with its real time, and the cut below takes the exact length from the expected one.
    const std::string tail = rangetest::without_print_times(printed.substr(printed.size() - 200));
    EXPECT_EQ(tail.substr(tail.size() - end.size()), end);
}

// Keys on the page of 30 January - 2 February: what the title row and the
// first body row show afterwards.
TEST(OneMinutePages, PagingThroughElementsDaysAndTheMonthBoundary) {
    const uint16_t E = key::kEnter, L = key::kLeft, DN = key::kPgDn, UP = key::kPgUp;
    struct Case {
        const char* what;
        int element_choice;
        std::vector<uint16_t> keys;
        std::string title;   // the start of row 2
        std::string element;
        const char* first_row;
        int first_day = 30;  // of January; the range ends on 2 February
    };
    const std::string quirk = "Boulder, CO       ";   // rebuilt without the blank before the date
    const std::string plain = "Boulder, CO        ";
    // A page shows three hours, so an element has 8 pages and a day of four elements 32. Seven
    // times Enter from hour 0 gives hour 21, the eighth goes to the next element and the 32nd to
    // the next day. Left undoes one page, PgUp and PgDn go by days and start at hour 0.
    const std::vector<Case> cases = {
        {"start", 0, {}, plain + long_date(30) + " day 30", " Horizontal", "HOUR 00"},
        {"last page of H", 0, std::vector<uint16_t>(7, E), plain + long_date(30), " Horizontal", "HOUR 21"},
        {"next element", 0, std::vector<uint16_t>(8, E), plain + long_date(30), "   Declination", "HOUR 00"},
        {"back to H", 0, {E, E, E, E, E, E, E, E, L}, plain + long_date(30), " Horizontal", "HOUR 21"},
        {"next day", 0, std::vector<uint16_t>(32, E), plain + long_date(31), " Horizontal", "HOUR 00"},
        {"Left on the first day", 0, {L}, plain + long_date(30), " Horizontal", "HOUR 00"},
        {"Left from 1 February", 0, {DN, DN, L}, quirk + long_date(31) + " day 31", "   Total", "HOUR 21"},
        {"then Enter", 0, {DN, DN, L, E}, plain + long_date(32) + " day 32", " Horizontal", "HOUR 00"},
        {"PgUp from 1 February", 0, {DN, DN, UP}, plain + long_date(31), " Horizontal", "HOUR 00"},
        {"PgDn on the last day", 0, {DN, DN, DN, E, DN}, plain + long_date(33), " Horizontal", "HOUR 00"},
        {"choose Z", 0, {telluxtest::ch('c'), telluxtest::ch('z')}, plain + long_date(30), "   Vertical", "HOUR 00"},
        {"ESC keeps the choice", 0, {E, telluxtest::ch('C'), key::kDown, key::kEsc}, plain + long_date(30),
         " Horizontal", "HOUR 03"},
        {"Z: Left to the day before", 3, {DN, L}, quirk + long_date(30), "   Vertical", "HOUR 21"},
        {"Z: Left across the months", 3, {DN, DN, L}, quirk + long_date(31), "   Vertical", "HOUR 21"},
        {"Z: Enter after the last page", 3, {DN, DN, L, E}, plain + long_date(32), "   Vertical", "HOUR 00"},
        {"from 31 January: PgUp back", 0, {DN, UP}, plain + long_date(31), " Horizontal", "HOUR 00", 31},
        {"from 31 January: Left back", 0, {DN, L}, quirk + long_date(31), "   Total", "HOUR 21", 31},
        {"from 31 January: and on", 0, {DN, L, E, UP, UP}, plain + long_date(31), " Horizontal", "HOUR 00", 31},
    };
    for (const Case& c : cases) {
        Volume v;
        tellux::Tellux& t = v.t();
        rangetest::set_range(t, JAN, c.first_day, FEB, 2);
        t.reports.element_choice = int16_t(c.element_choice);
        for (uint16_t k : c.keys) v.press(k);
        // False is the good outcome: the page has used all keys and waits for another, so the
        // screen shows the state after the last one.
        ASSERT_FALSE(v.call([&] {
            tellux::open_range_files(t);
            tellux::run_one_minute_text(t);
        })) << c.what;
        const std::string row2 = v.row(2);
        // Only the start is compared, as some cases leave out the day number. The element is
        // looked for separately because its column moves with the date.
        EXPECT_EQ(row2.substr(0, c.title.size()), c.title) << c.what;
        EXPECT_NE(row2.find(c.element), std::string::npos) << c.what << ": " << row2;
        EXPECT_EQ(v.row(3).substr(0, 7), c.first_row) << c.what;
    }
}

// Leaving for HOME ends the walk and forgets the element; B starts the walk
// again and keeps it. Either way the next run begins on the first day, even
// after PgUp had the walk stepping backwards.
TEST(OneMinutePages, LeavingResetsTheWalkAndBKeepsTheElement) {
    const uint16_t DN = key::kPgDn, UP = key::kPgUp;
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        int result;
        // Starting from 3, the choice falls back to 0 when the user leaves and stays 3 after B.
        int choice_after;
        const char* element_after;
    };
    const std::vector<Case> cases = {
        {"ESC", {DN, DN, UP, key::kEsc}, -1, 0, " Horizontal"},
        {"HOME", {DN, DN, UP, key::kHome}, -1, 0, " Horizontal"},
        {"HOME in the element selection", {DN, DN, UP, telluxtest::ch('c'), key::kHome}, -1, 0, " Horizontal"},
        {"B", {DN, DN, UP, telluxtest::ch('b')}, 1, 3, "   Vertical"},
    };
    for (const Case& c : cases) {
        Volume v;
        tellux::Tellux& t = v.t();
        rangetest::set_range(t, JAN, 30, FEB, 2);
        t.reports.element_choice = 3;
        for (uint16_t k : c.keys) v.press(k);
        int result = 0;
        // Here the function must return, as each script ends with a key that leaves the page. The
        // state is checked before the second run can change it.
        ASSERT_TRUE(v.call([&] {
            tellux::open_range_files(t);
            result = tellux::run_one_minute_text(t);
        })) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(t.reports.element_choice, c.choice_after) << c.what;
        EXPECT_EQ(t.reports.minute_direction, 0) << c.what;
        EXPECT_EQ(t.reports.minute_read_flag, 0) << c.what;

        // The second run opens the range files again, so the streams of the first are closed
        // beforehand. The same Tellux is used on purpose: a direction or read flag left over would
        // show as a wrong first day.
        tellux::close_all_streams(t);
        ASSERT_FALSE(v.call([&] {
            tellux::open_range_files(t);
            tellux::run_one_minute_text(t);
        })) << c.what;
        const std::string row2 = v.row(2);
        EXPECT_EQ(row2.substr(0, 42), "Boulder, CO        " + long_date(30) + " day 30") << c.what;
        EXPECT_NE(row2.find(c.element_after), std::string::npos) << c.what << ": " << row2;
    }
}

TEST(OneMinutePages, LastPageShowsTheDaysValuesAndMissingOnesStandOut) {
    Volume v;
    tellux::Tellux& t = v.t();
    rangetest::set_range(t, JAN, 31, JAN, 31);
    // Seven pages on from hour 0 is hour 21, the last page of H.
    v.press({key::kEnter, key::kEnter, key::kEnter, key::kEnter, key::kEnter, key::kEnter, key::kEnter});
    ASSERT_FALSE(v.call([&] {
        tellux::open_range_files(t);
        tellux::run_one_minute_text(t);
    }));
    // Hour 21 on rows 3-9, hour 23 on rows 17-23; the last value of the day is missing.
    EXPECT_EQ(v.row(3).substr(0, 7), "HOUR 21");
    // Minute 21 * 60 = 1260 is the first of the page. The label fills columns 1-8, and value k of
    // a row starts at column 9 + 7k.
    EXPECT_EQ(v.text(1, 4, 15), "  Min 01" + seven(v.value(31, 0, 1260)));
    EXPECT_EQ(v.text(1, 23, 8), "      51");
    // Minute 1439 is value 9 of its row: 9 + 63 = 72, so it fills columns 72-78.
    EXPECT_EQ(v.text(72, 23, 7), " 999999");
    // An attribute is the foreground plus 16 times the background: light grey on blue for missing
    // values.
    const uint8_t body = telluxtest::kBodyAttr, missing = 7 + 16 * 1;
    EXPECT_EQ(v.attr(75, 23), missing);
    // Column 68 lies in the value beside it, columns 65-71. The colour of a missing value must not
    // spill over to its neighbour.
    EXPECT_EQ(v.attr(68, 23), body);
    EXPECT_EQ(v.attr(1, 3), 11 + 16 * 1) << "the hour heading in fgborder";
}

TEST(OneMinutePages, MissingValueAndMeanOnTheFirstPage) {
    Volume v;
    tellux::Tellux& t = v.t();
    rangetest::set_range(t, JAN, 31, JAN, 31);
    t.reports.element_choice = 0;
    // The element is picked with the keys this time, from a start with all four; the choice must
    // be 1 afterwards.
    v.press({telluxtest::ch('c'), telluxtest::ch('h')});
    ASSERT_FALSE(v.call([&] {
        tellux::open_range_files(t);
        tellux::run_one_minute_text(t);
    }));
    // Minute 3 of H: the fourth value on row 4, columns 30-36.
    EXPECT_EQ(v.text(30, 4, 7), " 999999");
    EXPECT_EQ(v.attr(35, 4), 7 + 16 * 1);
    EXPECT_EQ(v.attr(28, 4), telluxtest::kBodyAttr);
    EXPECT_EQ(t.reports.element_choice, 1);

    // The missing hourly mean of Z, shown with the hour heading.
    Volume z;
    tellux::Tellux& tz = z.t();
    rangetest::set_range(tz, JAN, 31, JAN, 31);
    tz.reports.element_choice = 3;
    // The colour of a missing value depends on the background, since the light grey used on blue
    // would vanish on light grey.
    tz.wind.bkcolor = 7; // a light background: missing values in dark grey
    tz.wind.bkborder = 7;
    ASSERT_FALSE(z.call([&] {
        tellux::open_range_files(tz);
        tellux::run_one_minute_text(tz);
    }));
    // The text before the number has 20 characters, so the mean stands in columns 72-78 and its
    // last digit at 78.
    EXPECT_EQ(z.text(52, 3, 27), "Mean Hourly Value =  999999");
    EXPECT_EQ(z.attr(78, 3), 8 + 16 * 7);
}

// A damaged record: values too wide for their columns are starred on the
// page, so that every line keeps its row.
TEST(OneMinutePages, ValuesTooWideAreStarredInTheirColumns) {
    // A plain Run, as the values of Volume would be in the way. The edit does not look at the day
    // code, so each January day carries the two wide values.
    telluxtest::Run v;
    const auto l = v.pc.make_drive('L', pc::Media::cdrom);
    rangetest::write_month(l, JAN, [](tellux::DayRecord& d) {
        // Nine digits here and eleven characters in the mean below, both over the seven columns of
        // a value. Printed in full they would push the rest of the row past the edge.
        d.w[tellux::word::minutes + 2] = 123456789;
        d.w[tellux::word::hourly] = -2147483647;
    });
    tellux::Tellux& t = v.t();
    rangetest::set_range(t, JAN, 31, JAN, 31);
    t.reports.element_choice = 1;
    ASSERT_FALSE(v.call([&] {
        tellux::open_range_files(t);
        tellux::run_one_minute_text(t);
    }));
    EXPECT_EQ(v.text(52, 3, 27), "Mean Hourly Value = *******");
    // Only minute 2 is starred and the others keep their columns: 8 for the label, 70 for the
    // values and 2 blanks make the 80 of the row.
    EXPECT_EQ(v.row(4), "  Min 01" + seven(minute_value(31, 0, 0)) + seven(minute_value(31, 0, 1)) + "*******" +
                            [] {
                                std::string rest;
                                for (int m = 3; m < 10; ++m) rest += seven(minute_value(31, 0, m));
                                return rest;
                            }() + "  ");
    EXPECT_EQ(v.text(1, 5, 8), "      11");
}

// ESC ends the save, ALT-E the program: either way the file keeps the
// complete days and nothing of the day being put together.
TEST(OneMinuteSave, EscOrAltEInTheMiddleOfADayKeepsTheCompleteDays) {
    for (uint16_t stop : {key::kEsc, telluxtest::kAltE}) {
        Volume v;
        tellux::Tellux& t = v.t();
        rangetest::set_range(t, JAN, 30, FEB, 2);
        v.press(key::kEnter);
        // Four elements of 24 hours give 96 looks for a day, so 40 more lands in hour 16 of the
        // second element on 31 January.
        v.press(stop, 96 + 40); // one look a hour: during the second day
        tellux::DayRecord day;
        int result = 0;
        // ESC comes back with -1, while ALT-E ends the program inside the call, so nothing is
        // returned and the message is found on the standard output.
        const bool returned = v.call([&] { result = tellux::save_minute_range(t, 0, day); });
        if (stop == key::kEsc) {
            ASSERT_TRUE(returned);
            EXPECT_EQ(result, -1);
        } else {
            ASSERT_FALSE(returned);
            EXPECT_TRUE(v.exited());
            EXPECT_NE(v.stdout_text().find("ONE-MINUTE DATA SAVE"), std::string::npos) << v.stdout_text();
        }
        EXPECT_EQ(v.read_file('C', "BOU8901A.oma"), dos_text(expected_day(v, 30, {0, 1, 2, 3})));
    }
}

// C: holds two days and 20000 bytes more: enough for one more element block
// but not for a whole day of four.
TEST(OneMinuteSave, FullDiskInTheMiddleOfTheRangeIsReportedAndKeepsTheDays) {
    for (bool answer : {false, true}) {
        Volume v;
        v.pc.make_drive('C', pc::Media::fixed, 2 * int64_t(tellux::minute_day_disk_bytes(4)) + 20000);
        tellux::Tellux& t = v.t();
        rangetest::set_range(t, JAN, 1, JAN, 5);
        v.press(key::kEnter);
        if (answer) v.press(key::kEnter, 1000); // held back past the looks of the save, to the dialog
        tellux::DayRecord day;
        int result = 0;
        const bool returned = v.call([&] { result = tellux::save_minute_range(t, 0, day); });
        const std::string want = dos_text(expected_day(v, 1, {0, 1, 2, 3}) + expected_day(v, 2, {0, 1, 2, 3}));
        // Checked before the two cases part: the file is already cut to whole days while the
        // dialog still waits for its answer.
        EXPECT_EQ(v.read_file('C', "BOU8901A.oma"), want);
        if (!answer) {
            ASSERT_FALSE(returned);
            EXPECT_TRUE(v.shows(" INSUFFICIENT DISK SPACE "));
            EXPECT_TRUE(v.shows("(through JANUARY 02, 1989)."));
        } else {
            ASSERT_TRUE(returned);
            EXPECT_EQ(result, -1);
        }
    }
}

// A full floppy: the file on it keeps days 1 and 2; the user names a file
// on C: for the rest, and the save goes on there with day 3.
TEST(OneMinuteSave, FullRemovableDiskGoesOnInANewFile) {
    Volume v;
    v.pc.make_drive('A', pc::Media::removable, 2 * int64_t(tellux::minute_day_disk_bytes(4)) + 20000);
    tellux::Tellux& t = v.t();
    // The drive has to be chosen before the save, since the proposed name and the space test both
    // follow it.
    std::strcpy(t.sel.output_drive, "A:");
    rangetest::set_range(t, JAN, 1, JAN, 5);
    v.press(key::kEnter);
    v.press(key::kEnter, 1000); // at the disk-full dialog
    // The save proposes a name again for the new file; "n" refuses it and opens the name entry.
    // The typed name is turned to capitals, so the file is REST.OMA.
    v.press(telluxtest::ch('n'));
    v.type("c:rest.oma\r");
    tellux::DayRecord day;
    int result = -9;
    ASSERT_TRUE(v.call([&] { result = tellux::save_minute_range(t, 0, day); }));
    // The change of disk does not count as a failure: the whole range was saved, though in two
    // files.
    EXPECT_EQ(result, 0);
    const std::vector<int> all = {0, 1, 2, 3};
    EXPECT_EQ(v.read_file('A', "BOU8901A.oma"), dos_text(expected_day(v, 1, all) + expected_day(v, 2, all)));
    EXPECT_EQ(v.read_file('C', "REST.OMA"),
              dos_text(expected_day(v, 3, all) + expected_day(v, 4, all) + expected_day(v, 5, all)));
}

// The space test for the third day passes, then another program takes the
// disk while the day is put together: the file is cut back to the two whole
// days; from a floppy the third day goes again, whole, into the new file.
TEST(OneMinuteSave, ADiskTakenAfterTheSpaceTestKeepsOnlyWholeDays) {
    for (bool floppy : {false, true}) {
        Volume v;
        const int64_t day = int64_t(tellux::minute_day_disk_bytes(4));
        const char drive = floppy ? 'A' : 'D';
        // Room for ten days, so the space test for day 3 passes with eight days free.
        v.pc.make_drive(drive, floppy ? pc::Media::removable : pc::Media::fixed, 10 * day);
        tellux::Tellux& t = v.t();
        std::strcpy(t.sel.output_drive, floppy ? "A:" : "D:");
        rangetest::set_range(t, JAN, 1, JAN, 4);
        bool filled = false, told = false;
        v.pc.front.on_present = [&](const pc::Machine& m) {
            for (int row = 8; row <= 22; ++row) {
                const std::string line = pc::screen_row(m, row);
                // The progress line of day 3 shows that its space test is over. The flag lets the
                // disk be taken only once, as the line is seen on many screens.
                if (!filled && line.find("JANUARY 03, 1989 day 3") != std::string::npos) {
                    filled = true;
                    // Two days are written and eight are free; taking all but 1000 bytes of that
                    // leaves too little for the third.
                    v.take_disk(drive, "OTHER.DAT", size_t(8 * day - 1000));
                }
                if (line.find("(through JANUARY 02, 1989)") != std::string::npos) told = true;
            }
        };
        v.press(key::kEnter);                 // the proposed name
        v.press_on_read({key::kEnter});       // at the disk-full dialog
        if (floppy) {
            v.press_on_read({telluxtest::ch('n')});
            // The keys are given one by one, with the carriage return turned into the Enter key
            // that the name entry reads.
            for (char c : std::string("c:rest.oma\r")) v.press_on_read({uint16_t(c == '\r' ? key::kEnter : telluxtest::ch(c))});
        }
        tellux::DayRecord buffer;
        int result = -9;
        ASSERT_TRUE(v.call([&] { result = tellux::save_minute_range(t, 0, buffer); })) << floppy;
        // A fixed disk ends the save with -1; from a floppy it goes on in the new file and ends
        // with 0.
        EXPECT_EQ(result, floppy ? 0 : -1) << floppy;
        EXPECT_TRUE(filled && told) << floppy;
        const std::vector<int> all = {0, 1, 2, 3};
        EXPECT_EQ(v.read_file(drive, "BOU8901A.oma"), dos_text(expected_day(v, 1, all) + expected_day(v, 2, all)))
            << floppy;
        if (floppy) {
            EXPECT_EQ(v.read_file('C', "REST.OMA"), dos_text(expected_day(v, 3, all) + expected_day(v, 4, all)));
        }
    }
}

TEST(OneMinuteSave, DiskFullBeforeTheFirstDayNamesNoRecord) {
    Volume v;
    v.pc.make_drive('C', pc::Media::fixed, 5000);
    tellux::Tellux& t = v.t();
    rangetest::set_range(t, JAN, 1, JAN, 2);
    v.press(key::kEnter);
    tellux::DayRecord day;
    // Even one element needs 80 + 10496 bytes and more, so 5000 fail at the first space test. No
    // day has been saved, and the dialog must say so in place of a date.
    ASSERT_FALSE(v.call([&] { tellux::save_minute_range(t, 1, day); }));
    EXPECT_TRUE(v.shows("(through  No Record Written)."));
}

} // namespace
