// The DOS console library's behaviour on the emulated text screen.
#include "pc/console.h"

#include <cstdio>
#include <string>

#include "common/format_text.h"
#include "pc/machine.h"

namespace pc {

namespace {
int window_width(int left, int right) { return right - left + 1; }

// The lines of columns left-right from `row` to `bottom` move up one; the
// bottom one comes blank in `attr`.
void lines_up(TextScreen& s, int left, int right, int row, int bottom, int attr) {
    const int width = right - left + 1;
    uint8_t line[2 * TextScreen::kColumns];
    for (; row < bottom; ++row) {
        s.read_pairs(left, row + 1, width, line);
        s.write_pairs(left, row, width, line);
    }
    s.fill(left, bottom, width, Cell{' ', uint8_t(attr)});
}
} // namespace

void Console::set_window(int left, int top, int right, int bottom) {
    const int rows = m_.text.rows();
    if (left < 1 || top < 1 || right > TextScreen::kColumns || bottom > rows || left > right ||
        top > bottom)
        return;
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    x_ = y_ = 1;
    sync_cursor();
}

void Console::clear() {
    for (int row = top_; row <= bottom_; ++row) m_.text.fill(left_, row, right_ - left_ + 1, Cell{' ', uint8_t(attr_)});
    x_ = y_ = 1;
    sync_cursor();
}

void Console::clear_to_eol() {
    const int from = left_ + x_ - 1;
    m_.text.fill(from, top_ + y_ - 1, right_ - from + 1, Cell{' ', uint8_t(attr_)});
}

void Console::move_to(int x, int y) {
    if (x < 1 || y < 1 || x > window_width(left_, right_) || y > bottom_ - top_ + 1) return;
    x_ = x;
    y_ = y;
    sync_cursor();
}

int Console::where_x() const { return x_; }
int Console::where_y() const { return y_; }

// Scrolls the window up one line when the print position went below it.
void Console::newline_scroll() {
    const int height = bottom_ - top_ + 1;
    if (++y_ <= height) return;
    y_ = height;
    lines_up(m_.text, left_, right_, top_, bottom_, attr_);
}

void Console::put_char(uint8_t c) {
    switch (c) {
    case '\r': x_ = 1; break;
    case '\n': newline_scroll(); break;
    case '\b':
        if (x_ > 1) --x_;
        break;
    case '\a': m_.bell(); break;
    default:
        m_.text.set(left_ + x_ - 1, top_ + y_ - 1, Cell{c, uint8_t(attr_)});
        // As on DOS, writing the last column moves on at once, so the
        // bottom-right cell of a window scrolls it.
        if (++x_ > window_width(left_, right_)) {
            x_ = 1;
            newline_scroll();
        }
        break;
    }
    sync_cursor();
}

void Console::print(std::string_view text) {
    for (char c : text) put_char(uint8_t(c));
}

void Console::printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vprintf(fmt, ap);
    va_end(ap);
}

void Console::vprintf(const char* fmt, va_list ap) {
    std::string text;
    if (format_text(fmt, ap, text)) print(text);
}

void Console::set_attribute(int attr) { attr_ = attr & 0xFF; }
// Colours 8-15 are the bright ones; adding 128 asks for blinking.
void Console::set_foreground(int colour) { attr_ = (attr_ & 0x70) | (colour & 0x8F); }
void Console::set_background(int colour) { attr_ = (attr_ & 0x8F) | ((colour << 4) & 0x70); }

void Console::insert_line() {
    const int row_at = top_ + y_ - 1;
    for (int row = bottom_; row > row_at; --row)
        for (int col = left_; col <= right_; ++col) m_.text.set(col, row, m_.text.at(col, row - 1));
    for (int col = left_; col <= right_; ++col) m_.text.set(col, row_at, Cell{' ', uint8_t(attr_)});
}

void Console::delete_line() { lines_up(m_.text, left_, right_, top_ + y_ - 1, bottom_, attr_); }

ConsoleInfo Console::info() const {
    ConsoleInfo i{};
    i.win_left = left_;
    i.win_top = top_;
    i.win_right = right_;
    i.win_bottom = bottom_;
    i.attribute = attr_;
    i.cursor_x = x_;
    i.cursor_y = y_;
    i.screen_rows = m_.text.rows();
    i.mode = m_.video_mode();
    return i;
}

namespace {
bool rect_on_screen(const TextScreen& s, int left, int top, int right, int bottom) {
    return left >= 1 && top >= 1 && right <= TextScreen::kColumns && bottom <= s.rows() &&
           left <= right && top <= bottom;
}
} // namespace

bool Console::save_rect(int left, int top, int right, int bottom, void* buffer) const {
    if (!rect_on_screen(m_.text, left, top, right, bottom)) return false;
    auto* out = static_cast<uint8_t*>(buffer);
    const int width = right - left + 1;
    for (int row = top; row <= bottom; ++row, out += 2 * width) m_.text.read_pairs(left, row, width, out);
    return true;
}

bool Console::restore_rect(int left, int top, int right, int bottom, const void* buffer) {
    if (!rect_on_screen(m_.text, left, top, right, bottom)) return false;
    const auto* in = static_cast<const uint8_t*>(buffer);
    const int width = right - left + 1;
    for (int row = top; row <= bottom; ++row, in += 2 * width) m_.text.write_pairs(left, row, width, in);
    return true;
}

void Console::set_text_mode(int mode) {
    m_.set_video_mode(mode == kModeText4350 ? kModeText4350 : kModeText80);
    left_ = top_ = 1;
    right_ = TextScreen::kColumns;
    bottom_ = m_.text.rows();
    attr_ = 7;
    x_ = y_ = 1;
    sync_cursor();
}

void Console::sync_cursor() {
    m_.text.cursor_col = left_ + x_ - 1;
    m_.text.cursor_row = top_ + y_ - 1;
    ++m_.text.generation;
}

void Console::bios_set_cursor(int col0, int row0) {
    m_.text.cursor_col = col0 + 1;
    m_.text.cursor_row = row0 + 1;
    ++m_.text.generation;
}

void Console::bios_get_cursor(int& col0, int& row0) const {
    col0 = m_.text.cursor_col - 1;
    row0 = m_.text.cursor_row - 1;
}

void Console::bios_read_cell(uint8_t& ch, uint8_t& attr) const {
    Cell c = m_.text.at(m_.text.cursor_col, m_.text.cursor_row);
    ch = c.ch;
    attr = c.attr;
}

// Continues on the next row at the right edge, as the BIOS does on page 0.
void Console::bios_write_cells(uint8_t ch, uint8_t attr, int count) {
    int col = m_.text.cursor_col, row = m_.text.cursor_row;
    for (int i = 0; i < count && row <= m_.text.rows(); ++i) {
        m_.text.set(col, row, Cell{ch, attr});
        if (++col > TextScreen::kColumns) {
            col = 1;
            ++row;
        }
    }
}

void Console::bios_set_cursor_shape(uint8_t start, uint8_t end) {
    m_.text.cursor_start = start;
    m_.text.cursor_end = end;
    ++m_.text.generation;
}

// The BIOS knows the 43/50-line mode as mode 3 with a smaller font.
int Console::bios_video_mode() const {
    return m_.video_mode() == kModeText4350 ? kModeText80 : m_.video_mode();
}

void Console::bios_set_video_mode(int mode) {
    m_.set_video_mode(mode);
    // The console library does not see a BIOS mode set; keep its window
    // only while it still fits the screen.
    if (bottom_ > m_.text.rows()) {
        left_ = top_ = 1;
        right_ = TextScreen::kColumns;
        bottom_ = m_.text.rows();
        x_ = y_ = 1;
    }
}

} // namespace pc
