// The pop-up toolkit every text screen is drawn with.
#pragma once
#include <cstdint>

#include "core/tellux.h"

namespace tellux {

namespace keys {
constexpr uint16_t ENTER = 0x1C0D, ESC = 0x011B, UP = 0x4800, DOWN = 0x5000, LEFT = 0x4B00,
                   RIGHT = 0x4D00, F1 = 0x3B00, F2 = 0x3C00, HOME = 0x4700, ALT_E = 0x1200,
                   PGUP = 0x4900, PGDN = 0x5100;
}

// Seven slots: upper-left, lower-left, upper-right, lower-right, horizontal,
// vertical (low byte the character), then the attribute.
struct BoxChars {
    uint16_t slot[7];
};

int frame_window(Tellux& t, const char* title, const char* caption, int left, int top, int width, int height);
int drop_shadow(Tellux& t, int left, int top, int width, int height, int extra_columns, int extra_rows);
void print_hot(Tellux& t, const char* text, int index, int hot, int attribute, int from_start);
void cursor_visible(Tellux& t, int on);
void cell_goto(Tellux& t, int column, int row);
int cell_goto_guarded(Tellux& t, int column, int row);
void cell_goto0(Tellux& t, int column, int row);
int read_cell(Tellux& t, int column, int row, int guard, uint8_t& ch, uint8_t& attr);
int write_cells(Tellux& t, int column, int row, uint8_t ch, uint8_t attr, int count, int guard);
int shade_row(Tellux& t, int first_column, int last_column, int row);
int shade_column(Tellux& t, int first_row, int last_row, int column);
int cell_box(Tellux& t, const BoxChars& box, int left, int top, int right, int bottom);
void wait_seconds(Tellux& t, double seconds);
void flush_keys(Tellux& t);
uint16_t read_key(Tellux& t);          // blocking read of a key word
bool key_waiting(Tellux& t);

// Screen save buffer: the whole screen, 2 bytes a cell (4000 or 8000 bytes).
struct ScreenSave {
    uint8_t bytes[8000];
    int rows = 25;
};
void save_screen(Tellux& t, ScreenSave& s);
void restore_screen(Tellux& t, const ScreenSave& s);
// Body window (1, 2, 80, screen_rows - 1) and the text colours.
void body_window(Tellux& t);
void clear_body(Tellux& t);            // body_window, then cleared
int text_attr(const Tellux& t);        // textcolor + 16 * bkcolor
int frame_attr(const Tellux& t);       // fgborder + 16 * bkborder

} // namespace tellux
