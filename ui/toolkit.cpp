// The pop-up toolkit: framed windows with title and caption, drop shadows,
// menu entries with a hot letter, cell operations through the video BIOS
// (which ignore the current window), the cursor shape and short pauses.
#include "ui/toolkit.h"

#include <algorithm>
#include <cstring>

namespace tellux {

namespace {

// Rows the screen has now (25, 43 or 50), whatever screen_rows says.
int screen_height(Tellux& t) { return t.pc.text.rows(); }

// A title or caption centred on a frame line: column (width + 2 - length) / 2.
// Texts wider than the frame's inner line are cut to it, so nothing reaches
// the corner cells or wraps into the next row.
void print_centred(Tellux& t, const char* text, int width, int row) {
    int n = int(std::strlen(text));
    if (n == 0) return;
    int col = (width + 2 - n) / 2;
    if (n > width) {
        n = std::max(width, 0);
        col = 1;
    }
    if (col < 1) col = 1;
    t.pc.console.move_to(col, row);
    t.pc.console.print(std::string_view(text, size_t(n)));
}

// One cell with the shade attribute: the foreground's dark twin on black,
// anything not bright dark grey on black.
int shade_cell(Tellux& t, int column, int row) {
    uint8_t ch = 0, attr = 0;
    if (read_cell(t, column, row, 1, ch, attr) < 0) return -1;
    const int f = attr & 15;
    return write_cells(t, column, row, ch, uint8_t(f > 8 ? f - 8 : 8), 1, 1);
}

// Gives a cell attribute 8, keeping its character.
void darken(Tellux& t, int column, int row) {
    uint8_t ch = 0, attr = 0;
    if (read_cell(t, column, row, 1, ch, attr) < 0) return;
    write_cells(t, column, row, ch, 8, 1, 1);
}

} // namespace

int text_attr(const Tellux& t) { return t.wind.textcolor + 16 * t.wind.bkcolor; }
int frame_attr(const Tellux& t) { return t.wind.fgborder + 16 * t.wind.bkborder; }

void body_window(Tellux& t) {
    t.pc.console.set_window(1, 2, 80, t.screen_rows - 1);
    t.pc.console.set_attribute(text_attr(t));
}

void clear_body(Tellux& t) {
    body_window(t);
    t.pc.console.clear();
}

int frame_window(Tellux& t, const char* title, const char* caption, int left, int top, int width,
                 int height) {
    auto& con = t.pc.console;
    const int right = left + width;
    const int bottom = std::min(top + height, int(t.screen_rows));

    if (t.wind.border == 0) {
        con.set_window(left, top, right, bottom);
        con.set_attribute(text_attr(t));
        con.clear();
        flush_keys(t);
        return 0;
    }

    con.set_window(left, top, right, bottom);
    con.set_attribute(frame_attr(t));
    con.clear();

    // Side lines on rows 1 .. height-1 and the bottom line on row height;
    // the line inserted at the top then moves them one row down. Rows at or
    // past the window's last row would only be pushed out of a frame cut at
    // the last screen row, so they are not drawn (drawing there would scroll).
    const int rows = bottom - top + 1;
    for (int row = 1; row <= height - 1 && row < rows; ++row) {
        con.move_to(1, row);
        con.put_char(t.wind.vchar);
        con.move_to(width + 1, row);
        con.put_char(t.wind.vchar);
    }
    if (height < rows) {
        con.move_to(1, height);
        con.put_char(t.wind.llchar);
        for (int i = 0; i < width - 1; ++i) con.put_char(t.wind.hchar);
        con.put_char(t.wind.lrchar);
    }

    con.move_to(1, 1);
    con.insert_line();
    con.put_char(t.wind.ulchar);
    for (int i = 0; i < width - 1; ++i) con.put_char(t.wind.hchar);
    if (rows > 1) {
        con.put_char(t.wind.urchar);
    } else {
        // A one-row window would scroll its only line away on the last cell.
        write_cells(t, right, top, t.wind.urchar, uint8_t(frame_attr(t)), 1, 1);
    }

    print_centred(t, title, width, 1);
    if (height + 1 <= rows) print_centred(t, caption, width, height + 1);

    con.set_window(left + 1, top + 1, right - 1, bottom - 1);
    con.set_attribute(text_attr(t));
    con.clear();
    flush_keys(t);
    return 0;
}

int drop_shadow(Tellux& t, int left, int top, int width, int height, int extra_columns, int extra_rows) {
    const int last_screen_row = screen_height(t);
    const int bands_below = std::max(extra_rows, 1);
    const int bands_right = std::max(extra_columns, 1);
    const int band_right_col = std::min(left + width + 2, 80);

    for (int k = 0; k < bands_below; ++k) {
        const int row = top + height + 1 + k;
        if (row > last_screen_row) break;
        for (int col = left + 1; col <= band_right_col; ++col) darken(t, col, row);
    }
    const int last_band_row = std::min(top + height + bands_below, last_screen_row);
    for (int k = 0; k < bands_right; ++k) {
        const int col = std::min(left + width + 2 + k, 80);
        for (int row = top + 1; row <= last_band_row; ++row) darken(t, col, row);
    }
    return 0;
}

void print_hot(Tellux& t, const char* text, int index, int hot, int attribute, int from_start) {
    auto& con = t.pc.console;
    const int remembered = con.attribute();
    con.set_attribute(attribute);
    if (from_start == 1) con.print("\r");
    const int x = con.where_x(), y = con.where_y();
    con.print(text);
    // Back to the hot character; measured from where the text began, so an
    // entry that ended on the window's last column is found as well.
    if (index >= 0 && index < int(std::strlen(text))) {
        con.move_to(x + index, y);
        con.set_foreground(hot);
        con.put_char(uint8_t(text[index]));
    }
    con.set_attribute(remembered);
}

void cursor_visible(Tellux& t, int on) {
    if (on == 1)
        t.pc.console.bios_set_cursor_shape(6, 7);     // the normal underline cursor
    else
        t.pc.console.bios_set_cursor_shape(0x20, 0);  // start line with bit 5: hidden
}

void cell_goto(Tellux& t, int column, int row) { t.pc.console.bios_set_cursor(column - 1, row - 1); }

int cell_goto_guarded(Tellux& t, int column, int row) {
    if (column < 1 || column > 80 || row < 1 || row > screen_height(t)) return -1;
    cell_goto(t, column, row);
    return 1;
}

void cell_goto0(Tellux& t, int column, int row) { t.pc.console.bios_set_cursor(column, row); }

int read_cell(Tellux& t, int column, int row, int guard, uint8_t& ch, uint8_t& attr) {
    if (guard) {
        if (cell_goto_guarded(t, column, row) < 0) return -1;
    } else {
        cell_goto(t, column, row);
    }
    t.pc.console.bios_read_cell(ch, attr);
    return 1;
}

int write_cells(Tellux& t, int column, int row, uint8_t ch, uint8_t attr, int count, int guard) {
    if (guard) {
        if (cell_goto_guarded(t, column, row) < 0) return -1;
    } else {
        cell_goto(t, column, row);
    }
    if (count > 0) t.pc.console.bios_write_cells(ch, attr, count);
    return 1;
}

int shade_row(Tellux& t, int first_column, int last_column, int row) {
    for (int col = first_column; col <= last_column; ++col)
        if (shade_cell(t, col, row) < 0) return -1;
    return 1;
}

int shade_column(Tellux& t, int first_row, int last_row, int column) {
    for (int row = first_row; row <= last_row; ++row)
        if (shade_cell(t, column, row) < 0) return -1;
    return 1;
}

int cell_box(Tellux& t, const BoxChars& box, int left, int top, int right, int bottom) {
    const uint8_t attr = uint8_t(box.slot[6]);
    auto ch = [&](int slot) { return uint8_t(box.slot[slot] & 0xFF); };
    if (write_cells(t, left, top, ch(0), attr, 1, 1) < 0) return -1;
    if (write_cells(t, right, bottom, ch(3), attr, 1, 1) < 0) return -1;
    const int run = right - left - 1;
    write_cells(t, left + 1, top, ch(4), attr, run, 0);
    write_cells(t, right, top, ch(2), attr, 1, 0);
    write_cells(t, left + 1, bottom, ch(4), attr, run, 0);
    write_cells(t, left, bottom, ch(1), attr, 1, 0);
    for (int row = top + 1; row <= bottom - 1; ++row) {
        write_cells(t, left, row, ch(5), attr, 1, 0);
        write_cells(t, right, row, ch(5), attr, 1, 0);
    }
    return 1;
}

// A busy wait on the whole-second clock; the screen is shown first, and the
// PC is given short delays meanwhile so the wait does not spin a host core.
void wait_seconds(Tellux& t, double seconds) {
    const int64_t first = t.pc.time_seconds();
    t.pc.present();
    while (double(t.pc.time_seconds() - first) < seconds) t.pc.delay_ms(10);
}

// The keys typed ahead are those the keyboard already holds; they are
// dropped without being taken as answers.
void flush_keys(Tellux& t) { t.pc.keyboard.flush(); }

uint16_t read_key(Tellux& t) { return t.pc.keyboard.read(); }
bool key_waiting(Tellux& t) { return t.pc.keyboard.key_waiting(); }

void save_screen(Tellux& t, ScreenSave& s) {
    s.rows = std::clamp(int(t.screen_rows), 1, std::min(screen_height(t), 50));
    t.pc.console.save_rect(1, 1, 80, s.rows, s.bytes);
}

void restore_screen(Tellux& t, const ScreenSave& s) {
    const int rows = std::clamp(s.rows, 1, std::min(screen_height(t), 50));
    t.pc.console.restore_rect(1, 1, 80, rows, s.bytes);
}

} // namespace tellux
