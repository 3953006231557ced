// LAYSHEET on the headless PC: keys in, start screen and printer bytes out.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "laysheet.h"
#include "pc/headless.h"
#include "pc/printer.h"
#include "sheet.h"

namespace {

using pc::screen_text;

const std::string kLaserBefore = std::string("\033E\033&l8D\033(11U\033(s0p10.00h12.00v0s0b3T") +
                                 "\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r";

// Runs LAYSHEET on the scripted keys; true when it returned by itself
// (false when it was still waiting for a key as the script ran out).
bool run(pc::TestPc& pc) { return pc.run(laysheet::laysheet_main) == pc::ProgramEnd::Why::exit; }

void expect_start_screen(const pc::Machine& m) {
    EXPECT_EQ(screen_text(m, 35, 10, 8), "LAYSHEET");
    EXPECT_EQ(screen_text(m, 14, 12, 55), "To Print the VARNO CD_ROM Data Structure to the Printer");
    EXPECT_EQ(screen_text(m, 18, 14, 42), "Press 'L' when the Laser printer is ready.");
    EXPECT_EQ(screen_text(m, 16, 15, 47), "Press 'P' when the Dot Matrix Printer is ready.");
    EXPECT_EQ(screen_text(m, 23, 16, 35), "Press ESC to quit without printing.");
}

TEST(Laysheet, SheetIs64LinesOf2306BytesEndingInLineFeedThenCarriageReturn) {
    const std::string& sheet = laysheet::sheet_bytes();
    EXPECT_EQ(sheet.size(), 2306u);
    int lines = 0;
    size_t start = 0;
    for (size_t i = 0; i < sheet.size(); ++i) {
        if (sheet[i] != '\n' && sheet[i] != '\r') continue;
        ASSERT_EQ(sheet[i], '\n') << "a carriage return without its line feed at byte " << i;
        ASSERT_LT(i + 1, sheet.size());
        ASSERT_EQ(sheet[i + 1], '\r') << "line " << lines + 1;
        ++lines;
        ++i;
        start = i + 1;
    }
    EXPECT_EQ(start, sheet.size()) << "bytes after the last line end";
    EXPECT_EQ(lines, 64);
}

TEST(Laysheet, SheetLinesFollowTheCellLayout) {
    const std::string& sheet = laysheet::sheet_bytes();
    auto line = [&](int n) {
        size_t pos = 0;
        for (int i = 1; i < n; ++i) pos = sheet.find("\n\r", pos) + 2;
        return sheet.substr(pos, sheet.find("\n\r", pos) - pos);
    };
    EXPECT_EQ(line(1), "\t     VARNO CD-ROM BINARY DATA STRUCTURE FORMAT-32 BIT WORDS");
    EXPECT_EQ(line(2), "\tWORD");
    EXPECT_EQ(line(3), "\xC4\xC4\xC4\xC2\xC4\xC4\xC4    1 \xDA\xC2\xC2\xC2\xBF _Station ID\t\teg. BOU");
    EXPECT_EQ(line(12), "HEADER       \xC3\xC5\xC5\xC5\xB4 _Instrumentation\teg. RC(Ring Core), LC(Linear Core), etc.");
    EXPECT_EQ(line(17), "   \xB3         \xC3\xC5\xC5\xC5\xB4   \xB3    RESERVED FOR FUTURE USE");
    EXPECT_EQ(line(22), "   \xB3         \xC3\xC5\xC5\xC5\xB4-1440 mean minute values - element 1");
    EXPECT_EQ(line(27), " MINUTE      \xF9\xF9\xF9\xF9\xF9");
    EXPECT_EQ(line(33), "\xC4\xC4\xC4\xC1\xC4\xC4\xC4 5776 \xC0\xC1\xC1\xC1\xD9");
    EXPECT_EQ(line(41), "  DATA       \xC3\xC5\xC5\xC5\xB4 -24 hourly mean values - element 3");
    EXPECT_EQ(line(62), "        5885 \xC3\xC5\xC5\xC5\xB4 - \xB3");
    EXPECT_EQ(line(64), "        5888 \xC0\xC1\xC1\xC1\xD9 \xC4\xC4\xC1\xC4\xC4");
    for (int n = 3; n <= 64; ++n) EXPECT_GE(line(n).size(), 18u) << "line " << n;
}

TEST(Laysheet, EscAsFirstKeyEndsWithoutPrinting) {
    pc::TestPc pc;
    pc.front.press(pc::key::kEsc);
    EXPECT_TRUE(run(pc));
    EXPECT_TRUE(pc.printer.bytes.empty());
    expect_start_screen(pc.machine());
}

TEST(Laysheet, LaserAndDotMatrixStreams) {
    const std::string& sheet = laysheet::sheet_bytes();
    const struct {
        uint16_t key;
        std::string stream;
    } cases[] = {
        {0x264C, kLaserBefore + sheet + "\033E"},
        {0x266C, kLaserBefore + sheet + "\033E"},
        {0x1950, std::string("\033t\001", 3) + sheet},
        {0x1970, std::string("\033t\001", 3) + sheet},
    };
    for (const auto& c : cases) {
        pc::TestPc pc;
        pc.front.press(c.key);
        EXPECT_TRUE(run(pc)) << std::hex << c.key;
        EXPECT_EQ(pc.printer_text(), c.stream) << std::hex << c.key;
        EXPECT_EQ(screen_text(pc.machine(), 34, 13, 11), "Printing...");
    }
}

TEST(Laysheet, OtherKeysAreIgnored) {
    // Letters other than L and P, the same letters with other scan codes
    // (ALT-L, Ctrl-P), Enter: the start screen stays, nothing is printed.
    pc::TestPc pc;
    for (uint16_t word : {0x1E61, 0x1071, 0x2600, 0x1910, 0x1C0D, 0x3B00, 0x004C}) pc.front.press(word);
    EXPECT_FALSE(run(pc));
    EXPECT_TRUE(pc.front.script_done);
    EXPECT_TRUE(pc.printer.bytes.empty());
    expect_start_screen(pc.machine());
}

TEST(Laysheet, AltGShowsTheAboutBoxAndKeepsWaiting) {
    pc::TestPc pc;
    pc.front.press(pc::key::alt('G'));
    pc.front.press(0x1970);
    EXPECT_TRUE(run(pc));
    EXPECT_EQ(pc.printer_text(), std::string("\033t\001", 3) + laysheet::sheet_bytes());

    pc::TestPc box;
    box.front.press(pc::key::alt('G'));
    EXPECT_FALSE(run(box));
    const pc::Machine& b = box.machine();
    EXPECT_EQ(screen_text(b, 27, 18, 24), "\xC9" + std::string(22, '\xCD') + "\xBB");
    EXPECT_EQ(screen_text(b, 27, 24, 24), "\xC8" + std::string(22, '\xCD') + "\xBC");
    EXPECT_NE(screen_text(b, 28, 19, 22).find("LAYSHEET"), std::string::npos);
    EXPECT_NE(screen_text(b, 28, 21, 22), std::string(22, ' '));
    EXPECT_NE(screen_text(b, 28, 23, 22), std::string(22, ' '));
    for (int row = 18; row <= 24; ++row) {
        EXPECT_EQ(pc::screen_attr(b, 27, row), 121) << row;
        EXPECT_EQ(pc::screen_attr(b, 50, row), 121) << row;
    }
    EXPECT_EQ(b.console.attribute(), 7);
    expect_start_screen(b);
}

TEST(Laysheet, APrinterThatFailsIsShownBelowPrintingAndTheProgramEnds) {
    // A print command that fails once it has the sheet: it is waited for,
    // and what it said shows on LAYSHEET's screen before the program ends.
    pc::TestPc pc;
    pc.printer_sink =
        std::make_unique<pc::HostPrinterSink>("|cat >/dev/null; echo 'lpr: printer LJ3 is off line' >&2; exit 1");
    pc.front.press(0x264C);   // "L"
    std::string shown;
    pc.front.on_present = [&](const pc::Machine& m) {
        if (shown.empty() && screen_text(m, 23, 15, 35) == "The printer did not take the sheet:") shown = pc::screen_dump(m);
    };
    pc.front.press(pc::key::kEnter);
    EXPECT_TRUE(run(pc));
    EXPECT_NE(shown.find("Printing..."), std::string::npos) << shown;
    EXPECT_NE(shown.find("failed (exit status 1): lpr: printer LJ3 is off line"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Press any key."), std::string::npos) << shown;
    EXPECT_EQ(pc.front.bells, 1);
    EXPECT_TRUE(pc.front.script.empty());
}

} // namespace
