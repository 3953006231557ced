// The text console of the emulated PC, behaving as the DOS console library
// did: a current window with clipping and scrolling, a current attribute,
// a print position relative to the window. Plus the video BIOS cell
// operations on display page 0, which ignore the window.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/video.h"

namespace pc {

class Machine;

struct ConsoleInfo {
    int win_left, win_top, win_right, win_bottom; // screen coordinates, 1-based
    int attribute;
    int cursor_x, cursor_y;                       // relative to the window, 1-based
    int screen_rows;                              // 25, 43 or 50 (always 80 columns)
    int mode;                                     // current text mode
};

class Console {
public:
    explicit Console(Machine& m) : m_(m) {}

    // Window in screen coordinates; an invalid rectangle is ignored (as on DOS).
    // The print position goes to the window's (1,1).
    void set_window(int left, int top, int right, int bottom);
    void clear();                         // current window, current attribute; position (1,1)
    void clear_to_eol();
    void move_to(int x, int y);           // window-relative; outside the window: ignored
    int where_x() const;
    int where_y() const;
    // Output at the print position, clipped to the window. "\r" window column 1,
    // "\n" one line down in the same column (scrolls at the bottom), "\b" one
    // back (not past column 1), "\a" rings the bell; other bytes are CP437
    // characters written in the current attribute. Wraps at the window's right
    // edge to column 1 of the next line at once, so writing a window's
    // bottom-right cell scrolls it, as on DOS.
    void put_char(uint8_t c);
    void print(std::string_view text);
    void printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void vprintf(const char* fmt, va_list ap);
    void set_attribute(int attr);
    void set_foreground(int colour);      // keeps background and blink
    void set_background(int colour);
    int attribute() const { return attr_; }
    // A blank line (current attribute) at the print row; lines below move
    // down inside the window, the last one is lost.
    void insert_line();
    void delete_line();
    ConsoleInfo info() const;
    // Rectangles in screen coordinates; 2 bytes a cell (character, attribute),
    // row by row. Return false (and do nothing) when the rectangle is off-screen.
    bool save_rect(int left, int top, int right, int bottom, void* buffer) const;
    bool restore_rect(int left, int top, int right, int bottom, const void* buffer);
    // kModeText80 (25 rows) or kModeText4350 (43 rows; 50 on a VGA front end).
    // Clears the screen and resets the window to the whole screen.
    void set_text_mode(int mode);

    // Video BIOS, page 0, 0-based as the BIOS counts.
    void bios_set_cursor(int col0, int row0);
    void bios_get_cursor(int& col0, int& row0) const;
    void bios_read_cell(uint8_t& ch, uint8_t& attr) const;      // at the hardware cursor
    void bios_write_cells(uint8_t ch, uint8_t attr, int count); // from the cursor, cursor stays
    void bios_set_cursor_shape(uint8_t start, uint8_t end);
    int bios_video_mode() const;
    void bios_set_video_mode(int mode);   // 3, 64 or 0x10; clears the screen / pages

private:
    void newline_scroll();
    void sync_cursor();                   // hardware cursor := print position
    Machine& m_;
    int left_ = 1, top_ = 1, right_ = 80, bottom_ = 25;
    int x_ = 1, y_ = 1;
    int attr_ = 7;
};

} // namespace pc
