// Text memory of display page 0 and the EGA 640x350 surface.
#include "pc/video.h"

namespace pc {

void TextScreen::set_rows(int rows) {
    rows_ = rows;
    cells_.assign(size_t(kColumns) * size_t(rows), Cell{});
    cursor_col = 1;
    cursor_row = 1;
    ++generation;
}

Cell TextScreen::at(int col, int row) const {
    if (col < 1 || col > kColumns || row < 1 || row > rows_) return Cell{};
    return cells_[size_t(row - 1) * kColumns + size_t(col - 1)];
}

void TextScreen::set(int col, int row, Cell c) {
    if (col < 1 || col > kColumns || row < 1 || row > rows_) return;
    cells_[size_t(row - 1) * kColumns + size_t(col - 1)] = c;
    ++generation;
}

EgaSurface::EgaSurface() {
    for (auto& page : planes_)
        for (auto& p : page) p.assign(kPlaneBytes, 0);
}

int EgaSurface::pixel(int page, int x, int y) const {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return 0;
    size_t offset = size_t(y) * kBytesPerLine + size_t(x >> 3);
    uint8_t mask = uint8_t(0x80 >> (x & 7));
    int colour = 0;
    for (int p = 0; p < 4; ++p)
        if (planes_[page & 1][p][offset] & mask) colour |= 1 << p;
    return colour;
}

void EgaSurface::set_pixel(int page, int x, int y, int colour) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
    size_t offset = size_t(y) * kBytesPerLine + size_t(x >> 3);
    uint8_t mask = uint8_t(0x80 >> (x & 7));
    for (int p = 0; p < 4; ++p) {
        uint8_t& b = planes_[page & 1][p][offset];
        b = (colour >> p & 1) ? uint8_t(b | mask) : uint8_t(b & ~mask);
    }
    ++generation;
}

void EgaSurface::clear_page(int page) {
    for (auto& p : planes_[page & 1]) std::fill(p.begin(), p.end(), 0);
    ++generation;
}

// An EGA colour value is rgbRGB: the upper-case bits give 2/3 of full
// intensity, the lower-case ones 1/3.
uint32_t EgaSurface::ega_to_rgb(uint8_t ega) {
    auto level = [ega](int primary_bit, int secondary_bit) -> uint32_t {
        return (ega >> primary_bit & 1) * 0xAAu + (ega >> secondary_bit & 1) * 0x55u;
    };
    return level(2, 5) << 16 | level(1, 4) << 8 | level(0, 3);
}

} // namespace pc
