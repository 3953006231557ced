// The flow diagram: a picture of the whole program in the 43-line text
// mode, with the box of the place the user came from highlighted.
#include "ui/flow_diagram.h"

#include <cstdint>
#include <cstring>

#include "core/fatal_exit.h"
#include "ui/help.h"
#include "ui/toolkit.h"

namespace tellux {

namespace {

constexpr int kRows = 43;
constexpr uint8_t kAttr = 112;        // black on light grey
constexpr uint8_t kHighlight = 26;    // light green on blue

// CP437 line characters.
namespace ch {
constexpr uint8_t ul = 201, ur = 187, ll = 200, lr = 188, h = 205, v = 186;   // boxes
constexpr uint8_t sv = 179, sh = 196, sul = 218, sur = 191, sll = 192, slr = 217;   // connectors
constexpr uint8_t down = 209, up = 207, right = 199;   // where a connector meets a box
} // namespace ch

// A box: its corners and its interior lines from the row below the top.
struct Box {
    int left, top, right, bottom;
    const char* lines[9];
};

// clang-format off
const Box kHomeBox = {30, 4, 49, 11, {
    " SET -YEAR        ",
    "     -OBSERVATORY ",
    "     -DATE RANGE  ",
    "     -MODE-OUTPUT ",
    " VIEW MAP         ",
    " CHANGE SYSTEM    "}};

const Box kModeBoxes[6] = {
    { 2, 18, 13, 25, {" 1-MINUTE ", "   PLOT   ", "", "  Screen  ", "  Printer ", "  Disk    "}},
    {15, 18, 26, 25, {" 1-MINUTE ", "   TEXT   ", "", "  Screen  ", "  Printer ", "  Disk    "}},
    {28, 18, 39, 25, {"HOUR-MEANS", "   PLOT   ", "", " Screen   ", " Printer  ", " Disk     "}},
    {41, 18, 52, 25, {"HOUR-MEANS", "   TEXT   ", "", " Screen   ", " Printer  ", " Disk     "}},
    {54, 18, 65, 25, {" K INDICES", "   TEXT   ", "", " Screen   ", " Printer  ", " Disk     "}},
    {67, 18, 78, 24, {" VARNO TO ", "   WDC    ", "", " Disk only", ""}},
};

const Box kTraceBox = {8, 27, 19, 34, {
    " 1-TRACE  ", " EXPANDED ", "   PLOT   ", "", "  Screen  ", "  Printer "}};

const Box kAccessBox = {30, 29, 50, 39, {
    "  GENERAL  ACCESS  ",
    "",
    "   + HOME          ",
    "   + OBSERVATORY   ",
    "   + DATE RANGE    ",
    "   + VIEW MAP      ",
    "  F1 HELP          ",
    "  F2 Flow Diagram  ",
    "  ALT E exit to DOS"}};

// From a junction of the HOME box down to the turning row, across to the
// junction column of a mode box and down to it.
struct Connector {
    int from_column, turn_row, to_column;
};
const Connector kConnectors[6] = {
    {32, 13,  8}, {35, 15, 20}, {38, 17, 33}, {41, 17, 46}, {44, 15, 59}, {47, 13, 72},
};

// The highlighted box of each location: rectangle and shadow size.
struct Location {
    int location, left, top, right, bottom, shadow_width, shadow_height;
};
const Location kLocations[] = {
    {0, 28, 18, 39, 25, 10, 7},   // HOUR-MEANS PLOT
    {1,  2, 18, 13, 25, 10, 7},   // 1-MINUTE PLOT
    {2, 30,  4, 49, 11, 18, 7},   // HOME SCREEN
    {3, 54, 18, 65, 25, 10, 7},   // K INDICES
    {4, 15, 18, 26, 25, 10, 7},   // 1-MINUTE TEXT
    {5, 41, 18, 52, 25, 10, 7},   // HOUR-MEANS TEXT
    {7,  8, 27, 19, 34, 10, 7},   // 1-TRACE
};
// clang-format on

const char* const kHeading = "VARNO CD_ROM SOFTWARE FLOW DIAGRAM";
const char* const kHomeTitle = " HOME  SCREEN ";
const char* const kPressEsc = "  press ESC to continue ";

// The picture is composed in memory and then written cell by cell.
class Canvas {
public:
    Canvas() { std::memset(cells_, ' ', sizeof cells_); }
    void put(int column, int row, uint8_t c) {
        if (column >= 1 && column <= 80 && row >= 1 && row <= kRows) cells_[row - 1][column - 1] = c;
    }
    void text(int column, int row, const char* s) {
        for (; *s; ++s, ++column) put(column, row, uint8_t(*s));
    }
    void hline(int row, int from, int to, uint8_t c) {
        for (int col = from; col <= to; ++col) put(col, row, c);
    }
    void vline(int column, int from, int to, uint8_t c) {
        for (int row = from; row <= to; ++row) put(column, row, c);
    }
    void box(const Box& b) {
        put(b.left, b.top, ch::ul);
        put(b.right, b.top, ch::ur);
        put(b.left, b.bottom, ch::ll);
        put(b.right, b.bottom, ch::lr);
        hline(b.top, b.left + 1, b.right - 1, ch::h);
        hline(b.bottom, b.left + 1, b.right - 1, ch::h);
        vline(b.left, b.top + 1, b.bottom - 1, ch::v);
        vline(b.right, b.top + 1, b.bottom - 1, ch::v);
        for (int i = 0; i < 9 && b.top + 1 + i < b.bottom; ++i)
            if (b.lines[i]) text(b.left + 1, b.top + 1 + i, b.lines[i]);
    }
    uint8_t at(int column, int row) const { return cells_[row - 1][column - 1]; }

private:
    uint8_t cells_[kRows][80];
};

void compose(Canvas& c) {
    c.text(23, 2, kHeading);

    c.box(kHomeBox);
    c.text(kHomeBox.left + 3, kHomeBox.top, kHomeTitle);
    for (const Box& b : kModeBoxes) c.box(b);
    c.box(kTraceBox);
    c.box(kAccessBox);

    for (const Connector& k : kConnectors) {
        const bool left = k.to_column < k.from_column;
        c.put(k.from_column, kHomeBox.bottom, ch::down);
        c.vline(k.from_column, kHomeBox.bottom + 1, k.turn_row - 1, ch::sv);
        c.put(k.from_column, k.turn_row, left ? ch::slr : ch::sll);
        if (left)
            c.hline(k.turn_row, k.to_column + 1, k.from_column - 1, ch::sh);
        else
            c.hline(k.turn_row, k.from_column + 1, k.to_column - 1, ch::sh);
        c.put(k.to_column, k.turn_row, left ? ch::sul : ch::sur);
        c.vline(k.to_column, k.turn_row + 1, kModeBoxes[0].top - 1, ch::sv);
        c.put(k.to_column, kModeBoxes[0].top, ch::up);
    }

    // The single expanded trace is reached from both plot boxes: up from
    // its top to the one-minute plot, and from its right side round to the
    // bottom of the hourly plot.
    c.put(10, kModeBoxes[0].bottom, ch::down);
    c.put(10, 26, ch::sv);
    c.put(10, kTraceBox.top, ch::up);
    c.put(kTraceBox.right, 28, ch::right);
    c.hline(28, kTraceBox.right + 1, 27, ch::sh);
    c.put(28, 28, ch::slr);
    c.put(28, 27, ch::sv);
    c.put(28, 26, ch::sul);
    c.hline(26, 29, 33, ch::sh);
    c.put(34, 26, ch::slr);
    c.put(34, kModeBoxes[2].bottom, ch::down);
}

void draw(Tellux& t) {
    Canvas c;
    compose(c);
    for (int row = 1; row <= kRows; ++row)
        for (int col = 1; col <= 80; ++col)
            if (c.at(col, row) != ' ') write_cells(t, col, row, c.at(col, row), kAttr, 1, 0);
}

// The observatory and date lines end in column 29, beside the HOME box; a
// longer line (the FRD label has a 24th character, a blank) is cut there
// rather than printed over the box's left side.
void print_status_lines(Tellux& t) {
    auto& con = t.pc.console;
    con.set_attribute(kAttr);
    con.move_to(2, 5);
    con.printf("OBS :%-23.23s", t.home_obs_text);
    con.move_to(2, 6);
    con.printf("YEAR: %-10s", t.home_year_text);
    con.move_to(2, 7);
    con.printf("DATE:%-23.23s", t.home_range_text);
}

// The location's box in light green on blue; a bottom junction shows as a
// plain double line there.
void highlight(Tellux& t, const Location& at) {
    for (int row = at.top; row <= at.bottom; ++row)
        for (int col = at.left; col <= at.right; ++col) {
            uint8_t c = ' ', attr = 0;
            read_cell(t, col, row, 0, c, attr);
            if (c == ch::down) c = ch::h;
            write_cells(t, col, row, c, kHighlight, 1, 0);
        }
    drop_shadow(t, at.left, at.top, at.shadow_width, at.shadow_height, 0, 0);
}

} // namespace

int flow_diagram(Tellux& t, int location) {
    const int16_t old_rows = t.screen_rows;
    t.screen_rows = kRows;
    if (location == 12) location = 1;
    if (location == 13) location = 0;

    auto& con = t.pc.console;
    con.clear();
    con.set_text_mode(pc::kModeText4350);
    con.set_window(1, 1, 80, con.info().screen_rows);
    con.set_attribute(kAttr);
    con.clear();
    draw(t);
    print_status_lines(t);
    for (const Location& at : kLocations)
        if (at.location == location) highlight(t, at);
    con.set_attribute(kAttr);
    con.move_to(28, kRows);
    con.print(kPressEsc);

    uint16_t key = 0;
    while ((key = read_key(t)) != keys::ESC) {
        if (key == keys::F1) help_screen(t, 0x3C00, location);
        else if (key == keys::ALT_E) fatal_exit(t, 15);
    }

    t.screen_rows = old_rows;
    con.set_attribute(text_attr(t));
    cursor_visible(t, 0);
    return key;
}

void text_mode_back(Tellux& t) {
    t.pc.console.set_text_mode(t.screen_rows > 25 ? pc::kModeText4350 : pc::kModeText80);
}

} // namespace tellux
