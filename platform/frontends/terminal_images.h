// A graphics page for the terminal: as an image in the terminal's own
// protocol (sixel, kitty, iTerm2), or as coloured block symbols with the
// page's texts on top as real characters. Pure functions of the page, so
// they are tested and measured without a terminal.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/video.h"

namespace pc::term {

constexpr int kAreaColumns = 80, kAreaRows = 25;

// Where an image goes: the largest 4:3 box (the monitor's shape) inside the
// 80 x 25 cells, centred across, in whole cells; its size in pixels.
struct ImagePlace {
    int column = 0, row = 0;        // 0-based cell of its top-left corner
    int columns = kAreaColumns, rows = kAreaRows;
    int width_px = 0, height_px = 0;
    bool operator==(const ImagePlace&) const = default;
};
// area_rows: fewer rows than 25 for a terminal that would scroll when an
// image reaches its last row.
ImagePlace image_place(int cell_width, int cell_height, int area_rows = kAreaRows);

// The page through its palette: 640 x 350 colour indices, or RGBA bytes.
std::vector<uint8_t> page_indices(const EgaSurface& ega, int page);
std::vector<uint8_t> page_rgba(const EgaSurface& ega, int page);
// The page as a 4-bit palette PNG of 640 x 350 (empty on failure).
std::vector<uint8_t> page_png(const EgaSurface& ega, int page);

// The image sequences, each for the cursor at the place's top-left cell.
// The kitty one leaves the cursor where it is and asks for no answer; the
// terminal scales kitty and iTerm2 images to the cells named.
// A sixel or iTerm2 image moves the cursor below it, and scrolls the
// screen when that is past the last row: the front end keeps them off it.
std::string sixel_image(const EgaSurface& ega, int page, const ImagePlace& place);
std::string kitty_image(const EgaSurface& ega, int page, const ImagePlace& place);
std::string iterm_image(const EgaSurface& ega, int page, const ImagePlace& place);
// Removes every kitty image from the screen.
std::string kitty_delete_all();

// One character cell of the symbol picture: 24-bit colours.
struct SymbolCell {
    char32_t ch = U' ';
    uint32_t fg = 0, bg = 0;
    bool text = false;   // one of the page's characters, not a symbol
    bool operator==(const SymbolCell&) const = default;
};
// Quadrants and half blocks, which every terminal font has (the Linux
// console's too), or sextants (2 x 3 pieces a cell) for terminals that
// draw them themselves; many fonts lack them.
enum class SymbolSet { blocks, sextants };
// Thin lines (traces, grids, borders, hatching) as Braille patterns, 2 x 4
// dots a cell, where the terminal's font has them; else as blocks like the
// rest. A cell of line art shows one colour of dots on the ground around
// them: the brightest-coloured line (a trace before a grey grid) where
// several meet; a fine hatch under the lines becomes a tint of the ground.
enum class LineArt { blocks, braille };
// 80 x 25 cells, row by row, one cell for each 8 x 14 pixels of the page.
// The page's texts lie on top at the cells their pixels mostly cover, in
// their colour on the colour around them; texts written upwards are
// written across, centred where they stood. A framed box
// of texts (a menu drawn with the frame characters) is laid out as a text
// menu: its lines on consecutive rows in their order, the frame round
// them and each line's bar (a highlight) on the line's own row.
std::vector<SymbolCell> symbol_page(const EgaSurface& ega, int page, SymbolSet set,
                                    LineArt line_art = LineArt::blocks);

} // namespace pc::term
