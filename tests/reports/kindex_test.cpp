// The K-index values text: the lines of the range, their scrolling and
// colours, and the printed and saved table, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/readers.h"
#include "make_volume/record_format.h"
#include "range_fixture.h"
#include "reports/text_modules.h"

namespace {

namespace key = pc::key;
using rangetest::dos_text;
using telluxtest::ch;
constexpr int JAN = 0;

// The K-indices of a day: day 7 has a missing third period (and so Sk and
// Ak are missing too).
std::vector<int32_t> kvalues(int doy) {
    std::vector<int32_t> k(8);
    for (int p = 0; p < 8; ++p) k[size_t(p)] = (doy * 7 + p * 3) % 50;
    if (doy == 7) k[2] = 100;
    return k;
}
std::string day_line(int doy) { return volgen::kindex_line(1989, doy, kvalues(doy).data()); }

// BOU89K.dka with three heading lines and the days first_day..last_day.
struct KVolume : telluxtest::Run {
    explicit KVolume(int first_day = 1, int last_day = 365) {
        const auto l = pc.make_drive('L', pc::Media::cdrom);
        std::filesystem::create_directories(l / "MAG1989" / "BOU");
        std::string file;
        file += std::string("                         QUENDRA  -  VARNO DATA CENTRE").append(78 - 54, ' ') + "\r\n";
        file += std::string(78, ' ') + "\r\n";
        heading = std::string("              BOU  K-index values for 1989").append(78 - 42, ' ');
        file += heading + "\r\n";
        for (int d = first_day; d <= last_day; ++d) file += day_line(d) + "\r\n";
        std::ofstream(l / "MAG1989" / "BOU" / "BOU89K.dka", std::ios::binary) << file;
    }
    // Runs the module over the range of January d1 - d2 until the keys run out.
    void run(int d1, int d2) {
        tellux::Tellux& tt = t();
        rangetest::set_range(tt, JAN, d1, JAN, d2);
        ASSERT_FALSE(call([&] {
            tellux::open_kindex_file(tt);
            tellux::run_kindex_text(tt, 3);
        }));
    }
    std::string line_on_row(int row) { return text(1, row, 78); }
    std::string heading;
};

// The table after the heading: title line, column headings, the lines.
std::string table(int d1, int d2) {
    char title[80];
    std::snprintf(title, sizeof title, "JAN %02d - JAN %02d", d1, d2);
    std::string out = "   BOU " + std::string("Boulder, CO       ") + "    ";
    out += "                   " + std::string(title) + " 1989\r\n\n";
    out += "   DA-MON-YR   DAY                 3-HOUR PERIODS                   Sk      Ak\r\n";
    out += "   ";
    out += "             #      1    2    3    4      5    6    7    8                     \r\n\n";
    for (int d = d1; d <= d2; ++d) out += day_line(d) + " \r\n";
    return out;
}

TEST(KindexOutput, SavedFileBeginsWithTheOrganisationLines) {
    KVolume v;
    v.press({ch('s'), key::kEnter});
    v.run(5, 9);
    const std::string want = dos_text("                         QUENDRA\n                     VARNO\n" + table(5, 9));
    EXPECT_EQ(v.read_file('C', "BOU8901A.dka"), want);
    EXPECT_EQ(v.t().reports.out_stream, nullptr);
}

// A disk too full for the table: the dialog names no record; on a hard disk
// the save stops with an empty file, on a floppy it goes on in a new file.
TEST(KindexOutput, FullDiskIsReportedAndAFloppyGoesOnInANewFile) {
    for (bool floppy : {false, true}) {
        KVolume v;
        const char drive = floppy ? 'A' : 'C';
        v.pc.make_drive(drive, floppy ? pc::Media::removable : pc::Media::fixed, 1500);
        if (floppy) std::strcpy(v.t().sel.output_drive, "A:");
        v.press({ch('s'), key::kEnter});
        v.press_on_read({key::kEnter}); // at the disk-full dialog
        if (floppy) {
            v.press(ch('n'));
            v.type("c:rest.dka\r");
        }
        v.run(5, 9);
        EXPECT_TRUE(v.pc.front.script_done) << floppy;
        EXPECT_EQ(v.read_file(drive, "BOU8901A.dka"), "") << floppy;
        if (floppy) {
            EXPECT_EQ(v.read_file('C', "REST.DKA"),
                      dos_text("                         QUENDRA\n                     VARNO\n" + table(5, 9)));
        }
        EXPECT_EQ(v.t().reports.out_stream, nullptr) << floppy;
        EXPECT_EQ(v.line_on_row(8), day_line(5)) << floppy << ": the range is shown again";
    }
}

// The space test passes, then another program takes the disk while the
// lines go out: the file is cut back to the heading and the whole lines
// before the one that failed, and the dialog names their last day; from a
// floppy the table goes again, whole, into the new file.
TEST(KindexOutput, ADiskTakenDuringTheSaveKeepsOnlyWholeLines) {
    for (bool floppy : {false, true}) {
        KVolume v;
        const char drive = floppy ? 'A' : 'D';
        v.pc.make_drive(drive, floppy ? pc::Media::removable : pc::Media::fixed, 100000);
        std::strcpy(v.t().sel.output_drive, floppy ? "A:" : "D:");
        const std::string full = dos_text("                         QUENDRA\n                     VARNO\n" + table(5, 9));
        const size_t line = day_line(5).size() + 4;                 // the line, a blank, CR CR LF
        const std::string kept = full.substr(0, full.size() - 3 * line);   // through day 6
        bool filled = false, told = false;
        v.pc.front.on_present = [&](const pc::Machine& m) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(v.file(drive, "BOU8901A.dka"), ec);
            if (!filled && !ec && size == kept.size()) {
                filled = true;   // before the line of day 7 goes out: room for half of it
                v.take_disk(drive, "OTHER.DAT", 100000 - kept.size() - 40);
            }
            for (int row = 8; row <= 22; ++row)
                if (pc::screen_row(m, row).find("(through JANUARY 06, 1989)") != std::string::npos) told = true;
        };
        v.press({ch('s'), key::kEnter});
        v.press_on_read({key::kEnter});   // at the disk-full dialog
        if (floppy) {
            v.press_on_read({ch('n')});
            for (char c : std::string("c:rest.dka")) v.press_on_read({ch(c)});
            v.press_on_read({key::kEnter});
        }
        v.run(5, 9);
        EXPECT_TRUE(filled && told) << floppy;
        EXPECT_EQ(v.read_file(drive, "BOU8901A.dka"), kept) << floppy;
        if (floppy) {
            EXPECT_EQ(v.read_file('C', "REST.DKA"), full);
        }
        EXPECT_EQ(v.t().reports.out_stream, nullptr) << floppy;
    }
}

TEST(KindexOutput, PrintedPageOnBothPrinters) {
    const std::string notes =
        "\r\n*  Periods 1-8 correspond to 3 hour GMT intervals of 00-03; 03-06; 06-09; etc.\r\n\n"
        "** Values of 99.9 and 999 represent missing or incomplete data.";
    const std::string printed_on = "\n\n\n" + std::string(45, ' ') + "Printed On  <time>\n\f\r";
    const std::string headers[2] = {
        std::string("\033@\033l\a\033!\024\033!\b            QUENDRA\n        VARNO\n"
                    "                DIGITAL  K-Index VALUES\r\n\033!\004\033A\b\033l\001\022\r\n"),
        std::string("\033E\033&a7L\033(10U\033(s0p10.00h12.0v0s3b3T                  QUENDRA\r\n"
                    "              VARNO\r\n                      DIGITAL  K-Index VALUES\r\n"
                    "\033&a7L\033(10U\033(s0p12.00h10.0v0s0b3T\033&l8D\r\n"),
    };
    for (int type : {0, 1}) {
        KVolume v;
        v.t().printer_type = int16_t(type);
        v.press(ch('P'));
        v.run(5, 9);
        const std::string want =
            headers[type] + table(5, 9) + notes + (type == 0 ? "\033!\004" : "") + printed_on;
        EXPECT_EQ(rangetest::without_print_times(v.pc.printer_text()), want) << "printer type " << type;
    }
}

TEST(KindexPage, HeadingAndTheFirstLines) {
    KVolume v;
    v.run(5, 9);
    EXPECT_EQ(v.text(1, 3, 78), v.heading);
    const std::string range = "JANUARY 05, 1989 to JANUARY 09, 1989   days 5 - 9";
    EXPECT_EQ(v.text(40 - int(range.size()) / 2, 5, int(range.size())), range);
    EXPECT_EQ(v.attr(40, 5), telluxtest::kFrameAttr);
    for (int d = 5; d <= 9; ++d) EXPECT_EQ(v.line_on_row(8 + d - 5), day_line(d));
    EXPECT_EQ(v.text(1, 13, 78), std::string(78, ' '));
}

// 20 days on the 25-row screen: 16 lines; Right scrolls to line 20, then beeps.
TEST(KindexPage, TwentyDaysScrollOneLineAtATime) {
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        int top_day, bottom_day, bells;
    };
    const uint16_t R = key::kRight, L = key::kLeft;
    const std::vector<Case> cases = {
        {"start", {}, 1, 16, 0},
        {"Left on the first line", {L}, 1, 16, 1},
        {"four down", {R, R, R, R}, 5, 20, 0},
        {"a fifth beeps", {R, R, R, R, R}, 5, 20, 1},
        {"then up one", {R, R, R, R, R, L}, 4, 19, 1},
        {"up to the top", {R, R, L, L}, 1, 16, 1},
        {"and beyond", {R, R, L, L, L}, 1, 16, 2},
        {"B starts again", {R, R, R, ch('b')}, 1, 16, 0},
    };
    for (const Case& c : cases) {
        KVolume v;
        for (uint16_t k : c.keys) v.press(k);
        v.run(1, 20);
        EXPECT_EQ(v.line_on_row(8), day_line(c.top_day)) << c.what;
        EXPECT_EQ(v.line_on_row(23), day_line(c.bottom_day)) << c.what;
        EXPECT_EQ(v.pc.front.bells, c.bells) << c.what;
    }
}

TEST(KindexPage, MissingItemsInTheWarningColour) {
    KVolume v;
    v.run(6, 8);
    const std::string row = v.text(1, 9, 79); // day 7
    ASSERT_EQ(row.substr(0, 78), day_line(7));
    const uint8_t body = telluxtest::kBodyAttr, missing = 7 + 16 * 1;
    const size_t k3 = row.find("99.9");
    ASSERT_NE(k3, std::string::npos);
    for (size_t i = k3; i < k3 + 4; ++i) EXPECT_EQ(v.attr(int(i) + 1, 9), missing) << i;
    EXPECT_EQ(v.attr(int(k3), 9), body) << "the blank before it";
    const size_t sk = row.find(" 999", k3 + 4), ak = row.find(" 999", sk + 4);
    ASSERT_NE(ak, std::string::npos);
    EXPECT_EQ(v.attr(int(sk) + 2, 9), missing);
    EXPECT_EQ(v.attr(int(ak) + 4, 9), missing);
    EXPECT_EQ(v.attr(20, 9), body) << "the first K-index is there";
    EXPECT_EQ(v.attr(int(k3) + 3, 8), body) << "day 6 has nothing missing";
}

// What a day without a line in the file shows where its line would stand.
std::string no_line(int doy) {
    char text[80];
    std::snprintf(text, sizeof text, "   %02d-JAN-89  %03d    no line for this day in the K-index file", doy, doy);
    return std::string(text).append(78 - std::strlen(text), ' ');
}

// K-index files that do not have a line for every day of the range: the
// screen says which days have none and shows each where its line would be;
// the saved file and the printout hold the lines there are, under a heading
// of the days really given, and a day between them without a line is named.
TEST(KindexPage, DaysWithoutALineAreNamedAndNeverSavedAsThere) {
    const std::string headings =
        std::string(78, ' ') + "\r\n" + std::string(78, ' ') + "\r\n" + "  BOU  K-index values" + std::string(58, ' ') + "\r\n";
    auto lines = [](std::vector<int> days, const char* end) {
        std::string out;
        for (int d : days) out += day_line(d) + end;
        return out;
    };
    const struct Case {
        const char* what;
        std::string file;
        std::string row4;               // the note on screen row 4
        std::vector<int> shown;         // per day 5-12: the day whose line shows, 0 = none
        std::string range_title, note;  // of the saved table; empty: nothing to save
        std::vector<int> saved;
    } cases[] = {
        {"fewer lines than the range", headings + lines({1, 2, 3, 4, 5, 6, 7}, "\r\n"),
         "The K-index file holds no line for days 8 - 12", {5, 6, 7, 0, 0, 0, 0, 0}, "JAN 05 - JAN 07", "", {5, 6, 7}},
        {"the first days missing", headings + lines({1, 2, 3, 4, 9, 10, 11, 12, 13}, "\r\n"),
         "The K-index file holds no line for days 5 - 8", {0, 0, 0, 0, 9, 10, 11, 12}, "JAN 09 - JAN 12", "",
         {9, 10, 11, 12}},
        {"a line missing inside", headings + lines({1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12}, "\r\n"),
         "The K-index file holds no line for day 8", {5, 6, 7, 0, 9, 10, 11, 12}, "JAN 05 - JAN 12",
         "   No line in the K-index file for day 8\r\n", {5, 6, 7, 9, 10, 11, 12}},
        {"an empty file", "", "The K-index file holds no line for days 5 - 12", {0, 0, 0, 0, 0, 0, 0, 0}, "", "", {}},
        {"a file without line ends", headings + lines({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, ""),
         "The K-index file holds no line for days 5 - 12", {0, 0, 0, 0, 0, 0, 0, 0}, "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The page.
        {
            KVolume v;
            v.write_file('L', "MAG1989/BOU/BOU89K.dka", c.file);
            v.run(5, 12);
            EXPECT_EQ(v.text(4, 4, int(c.row4.size())), c.row4) << v.dump();
            EXPECT_EQ(v.attr(4, 4), 14 + 16 * 1) << "in the warning colour";
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(v.line_on_row(8 + i), c.shown[size_t(i)] ? day_line(c.shown[size_t(i)]) : no_line(5 + i)) << i;
            EXPECT_EQ(v.pc.front.bells, 1);
        }
        // The saved file and the printout.
        for (bool save : {true, false}) {
            SCOPED_TRACE(save ? "saved" : "printed");
            KVolume v;
            v.write_file('L', "MAG1989/BOU/BOU89K.dka", c.file);
            if (save) v.press({ch('s'), key::kEnter});
            else v.press(ch('p'));
            v.run(5, 12);
            const std::string out = save ? v.read_file('C', "BOU8901A.dka") : v.pc.printer_text();
            if (c.range_title.empty()) {
                EXPECT_EQ(out, "");
                EXPECT_FALSE(std::filesystem::exists(v.file('C', "BOU8901A.dka")));
                EXPECT_NE(v.row(4).find("nothing to print or save"), std::string::npos) << v.dump();
                continue;
            }
            std::string table = "   BOU Boulder, CO           " + std::string(19, ' ') + c.range_title + " 1989\r\n";
            table += c.note + "\n";
            table += "   DA-MON-YR   DAY                 3-HOUR PERIODS                   Sk      Ak\r\n   ";
            table += "             #      1    2    3    4      5    6    7    8                     \r\n\n";
            table += lines(c.saved, " \r\n");
            if (save)
                EXPECT_EQ(out, dos_text("                         QUENDRA\n                     VARNO\n" + table));
            else
                EXPECT_NE(out.find(table), std::string::npos) << out;
        }
    }
}

// A damaged line with NULs in it is still one line: the day after it keeps
// its own line, and the NULs show as blanks.
TEST(KindexPage, ALineWithNulsDoesNotSwallowTheNextDay) {
    KVolume v(1, 9);
    std::string damaged = day_line(4);
    damaged[20] = damaged[41] = '\0';
    std::string file;
    file += std::string(78, ' ') + "\r\n" + std::string(78, ' ') + "\r\n" + v.heading + "\r\n";
    for (int d = 1; d <= 9; ++d) file += (d == 4 ? damaged : day_line(d)) + "\r\n";
    v.write_file('L', "MAG1989/BOU/BOU89K.dka", file);
    v.run(4, 6);
    std::string shown = damaged;
    shown[20] = shown[41] = ' ';
    EXPECT_EQ(v.line_on_row(8), shown);
    EXPECT_EQ(v.line_on_row(9), day_line(5));
    EXPECT_EQ(v.line_on_row(10), day_line(6));
}

} // namespace
