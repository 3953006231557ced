// LAYSHEET: the start screen, the printer choice, and the sheet sent to PRN
// with the chosen printer's set-up codes.
#include "laysheet.h"

#include <algorithm>
#include <string>
#include <vector>

#include "sheet.h"

namespace laysheet {

namespace {

constexpr uint16_t kKeyEsc = 0x011B;
constexpr uint16_t kKeyLaserUpper = 0x264C;   // "L"
constexpr uint16_t kKeyLaserLower = 0x266C;   // "l"
constexpr uint16_t kKeyDotUpper = 0x1950;     // "P"
constexpr uint16_t kKeyDotLower = 0x1970;     // "p"
constexpr uint16_t kKeyAltG = 0x2200;

// HP LaserJet III (PCL): reset; 8 lines per inch; symbol set 11U, fixed
// pitch 10 cpi, 12 point, upright, medium, Courier; then a top margin of
// eight line feed/carriage return pairs. The reset after the sheet ejects it.
const std::string kLaserBefore = std::string("\033E") + "\033&l8D" + "\033(11U\033(s0p10.00h12.00v0s0b3T" +
                                 "\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r";
const std::string kLaserAfter = "\033E";

// Epson ESC/P: the character table with the graphics characters, so the
// box characters print.
const std::string kDotMatrixBefore = std::string("\033t\001", 3);

struct ScreenText {
    int col, row;
    const char* text;
};
constexpr ScreenText kStartScreen[] = {
    {35, 10, "LAYSHEET"},
    {14, 12, "To Print the VARNO CD_ROM Data Structure to the Printer"},
    {18, 14, "Press 'L' when the Laser printer is ready."},
    {16, 15, "Press 'P' when the Dot Matrix Printer is ready."},
    {23, 16, "Press ESC to quit without printing."},
};

// The about box of ALT-G: 24 columns, rows 18-24, double lines; the
// program's name on its second row, credits on the fourth and sixth.
constexpr int kBoxLeft = 27, kBoxTop = 18, kBoxInside = 22;
constexpr uint8_t kBoxAttribute = 121;   // light blue on light grey
const char* const kBoxLines[5] = {"LAYSHEET", "", "VARNO Data Centre", "", "QUENDRA Agency"};

void show_start_screen(pc::Machine& m) {
    pc::Console& c = m.console;
    c.set_attribute(7);
    c.clear();
    for (const ScreenText& t : kStartScreen) {
        c.move_to(t.col, t.row);
        c.print(t.text);
    }
}

std::string centred(const std::string& text, int width) {
    int left = (width - int(text.size())) / 2;
    std::string line(size_t(left), ' ');
    line += text;
    line.resize(size_t(width), ' ');
    return line;
}

void show_about_box(pc::Machine& m) {
    pc::Console& c = m.console;
    c.set_attribute(kBoxAttribute);
    auto row = [&](int r, char left, const std::string& inside, char right) {
        std::string line(1, left);
        line += inside;
        line += right;
        c.move_to(kBoxLeft, kBoxTop + r);
        c.print(line);
    };
    const std::string rule(kBoxInside, '\xCD');
    row(0, '\xC9', rule, '\xBB');
    for (int i = 0; i < 5; ++i) row(1 + i, '\xBA', centred(kBoxLines[i], kBoxInside), '\xBA');
    row(6, '\xC8', rule, '\xBC');
    c.set_attribute(7);
}

// A printer fault, in plain lines below "Printing...": what the host
// said, wrapped, and a key to go on.
bool show_printer_fault(pc::Machine& m, const std::string& problem) {
    constexpr size_t kWidth = 76;
    constexpr size_t kMaxLines = 4;
    std::vector<std::string> lines;
    std::string line;
    size_t pos = 0;
    while (pos < problem.size() && lines.size() < kMaxLines) {
        size_t end = problem.find(' ', pos);
        if (end == std::string::npos) end = problem.size();
        std::string word = problem.substr(pos, std::min(end - pos, kWidth));
        pos = end + 1;
        if (!line.empty() && line.size() + 1 + word.size() > kWidth) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty() && lines.size() < kMaxLines) lines.push_back(line);

    pc::Console& c = m.console;
    c.set_attribute(7);
    auto at_centre = [&](int row, const std::string& text) {
        c.move_to(1 + (80 - int(text.size())) / 2, row);
        c.print(text);
    };
    m.bell();
    at_centre(15, "The printer did not take the sheet:");
    int row = 16;
    for (const std::string& l : lines) at_centre(row++, l);
    at_centre(row + 1, "Press any key.");
    m.keyboard.read();
    return true;
}

void print_sheet(pc::Machine& m, const std::string& before, const std::string& after) {
    pc::Console& c = m.console;
    c.clear();
    c.move_to(34, 13);
    c.print("Printing...");
    m.present();
    pc::File* prn = m.dos.stdprn();
    const std::string& sheet = sheet_bytes();
    prn->write(before.data(), 1, before.size());
    prn->write(sheet.data(), 1, sheet.size());
    prn->write(after.data(), 1, after.size());
    prn->flush();
    // The sheet is the whole job: a print command has it all now, and says how it went.
    m.printer.end_job();
}

} // namespace

void laysheet_main(pc::Machine& m) {
    pc::PrinterFaultHandlerScope faults(m.printer, [&m](const std::string& problem) { return show_printer_fault(m, problem); });
    show_start_screen(m);
    for (;;) {
        switch (m.keyboard.read()) {
        case kKeyEsc:
            return;
        case kKeyLaserUpper:
        case kKeyLaserLower:
            print_sheet(m, kLaserBefore, kLaserAfter);
            return;
        case kKeyDotUpper:
        case kKeyDotLower:
            print_sheet(m, kDotMatrixBefore, "");
            return;
        case kKeyAltG:
            show_about_box(m);
            break;
        default:
            break;   // any other key: the start screen stays
        }
    }
}

} // namespace laysheet
