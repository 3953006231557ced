// Video hardware of the emulated PC: the colour text screen and the EGA
// 640x350 16-colour surface with two pages.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// BIOS video modes the programs use.
constexpr int kModeText80 = 3;        // 80x25 colour text
constexpr int kModeText4350 = 64;     // 43-line (EGA) / 50-line (VGA) colour text
constexpr int kModeEga640x350 = 0x10; // graphics

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 7;
    bool operator==(const Cell&) const = default;
};

// Text memory of display page 0: 80 columns by 25, 43 or 50 rows.
class TextScreen {
public:
    static constexpr int kColumns = 80;
    TextScreen() { set_rows(25); }
    void set_rows(int rows);               // clears to blanks in attribute 7
    int rows() const { return rows_; }
    int columns() const { return kColumns; }
    // 1-based screen coordinates; out of range reads a blank, writes are dropped.
    Cell at(int col, int row) const;
    void set(int col, int row, Cell c);
    // n cells of one row from (col, row) on, clipped as set() is: all made
    // c, or read and written as character and attribute byte pairs (as the
    // BIOS keeps them). A row at a time: a window cleared or restored cell
    // by cell took much of a scripted run.
    void fill(int col, int row, int n, Cell c);
    void read_pairs(int col, int row, int n, uint8_t* pairs) const;
    void write_pairs(int col, int row, int n, const uint8_t* pairs);
    const std::vector<Cell>& cells() const { return cells_; }
    // Hardware cursor (1-based) and its shape (start, end scan line;
    // bit 5 of start set hides it).
    int cursor_col = 1, cursor_row = 1;
    uint8_t cursor_start = 6, cursor_end = 7;
    bool cursor_hidden() const { return (cursor_start & 0x20) != 0; }
    uint64_t generation = 0;               // bumped on every change, for front ends

private:
    int rows_ = 25;
    std::vector<Cell> cells_;
};

// A text the graphics library drew on a page, for front ends that show a
// page's words as characters. (x, y) is the screen pixel at the top-left of
// the first character's cell; character i's cell is 8 x size pixels square,
// i cells to the right (horizontal) or i cells up (vertical: the text runs
// upwards). Blanks are part of the text and, as drawn, transparent.
struct PageText {
    int x = 0, y = 0;
    std::string text;      // CP437
    uint8_t colour = 15;   // palette index
    bool vertical = false;
    int size = 1;
    bool operator==(const PageText&) const = default;
};

// EGA mode 0x10: two pages of four bit planes, 80 bytes a scan line, bit 7
// leftmost; a 16-entry palette of 6-bit EGA colour values (rgbRGB).
class EgaSurface {
public:
    static constexpr int kWidth = 640, kHeight = 350, kBytesPerLine = 80;
    static constexpr int kPlaneBytes = kBytesPerLine * kHeight; // 28000
    static constexpr std::array<uint8_t, 16> kDefaultPalette = {
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
        0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

    EgaSurface();
    uint8_t* plane(int page, int plane) { return planes_[page & 1][plane & 3].data(); }
    const uint8_t* plane(int page, int plane) const { return planes_[page & 1][plane & 3].data(); }
    int pixel(int page, int x, int y) const;          // colour index 0-15, 0 off-surface
    void set_pixel(int page, int x, int y, int colour);
    void clear_page(int page);                          // also forgets the page's texts
    std::array<uint8_t, 16> palette = kDefaultPalette;
    int active_page = 0;   // page drawn on
    int visual_page = 0;   // page shown
    std::array<std::vector<PageText>, 2> texts;        // kept by the graphics library
    uint64_t generation = 0;                           // bumped on every drawing, for front ends
    // 24-bit RGB of a 6-bit EGA colour value.
    static uint32_t ega_to_rgb(uint8_t ega);

    // Display memory as the CPU saw it at A000:0000 (page 1 at offset
    // 0x8000), through the sequencer and graphics-controller registers:
    // read mode 0 and write mode 0 with set/reset, data rotate function
    // (replace, AND, OR, XOR), bit mask, map mask and the latches.
    static constexpr uint16_t kSequencerIndex = 0x3C4, kSequencerData = 0x3C5;
    static constexpr uint16_t kGraphicsIndex = 0x3CE, kGraphicsData = 0x3CF;
    static constexpr uint32_t kPageOffset = 0x8000;
    void port_out(uint16_t port, uint8_t value);
    uint8_t memory_read(uint32_t offset);              // loads the latches; the read-map plane's byte
    // n bytes read one after another from offset on, as a string move out
    // of display memory reads them: out gets what n memory_read calls give,
    // and the latches are left as the last of them leaves them.
    void memory_read_span(uint32_t offset, size_t n, uint8_t* out);
    void memory_write(uint32_t offset, uint8_t value);
    void reset_registers();                            // as a mode set leaves them

private:
    std::array<std::array<std::vector<uint8_t>, 4>, 2> planes_;
    uint8_t sequencer_index_ = 0, graphics_index_ = 0;
    uint8_t map_mask_ = 0x0F;
    std::array<uint8_t, 9> graphics_{};                // graphics controller registers 0-8
    std::array<uint8_t, 4> latches_{};
};

} // namespace pc
