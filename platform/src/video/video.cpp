// Text memory of display page 0 and the EGA 640x350 surface.
#include "pc/video.h"

#include <algorithm>
#include <cstring>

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

namespace {
// The cells [first, last] of a row that lie on the screen; false when none.
bool clip_span(int col, int n, int& first, int& last) {
    first = std::max(col, 1);
    last = std::min(col + n - 1, TextScreen::kColumns);
    return first <= last;
}
} // namespace

void TextScreen::fill(int col, int row, int n, Cell c) {
    int first, last;
    if (row < 1 || row > rows_ || !clip_span(col, n, first, last)) return;
    std::fill_n(cells_.begin() + ptrdiff_t(size_t(row - 1) * kColumns + size_t(first - 1)), last - first + 1, c);
    ++generation;
}

// Cells off the screen read as blanks, as at() gives them.
void TextScreen::read_pairs(int col, int row, int n, uint8_t* pairs) const {
    for (int i = 0; i < n; ++i) {
        pairs[2 * i] = Cell{}.ch;
        pairs[2 * i + 1] = Cell{}.attr;
    }
    int first, last;
    if (row < 1 || row > rows_ || !clip_span(col, n, first, last)) return;
    static_assert(sizeof(Cell) == 2, "a cell is its character and attribute bytes");
    std::memcpy(pairs + 2 * (first - col), &cells_[size_t(row - 1) * kColumns + size_t(first - 1)], size_t(last - first + 1) * 2);
}

void TextScreen::write_pairs(int col, int row, int n, const uint8_t* pairs) {
    int first, last;
    if (row < 1 || row > rows_ || !clip_span(col, n, first, last)) return;
    std::memcpy(&cells_[size_t(row - 1) * kColumns + size_t(first - 1)], pairs + 2 * (first - col), size_t(last - first + 1) * 2);
    ++generation;
}

EgaSurface::EgaSurface() {
    for (auto& page : planes_)
        for (auto& p : page) p.assign(kPlaneBytes, 0);
    reset_registers();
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
    for (auto& p : planes_[page & 1]) std::memset(p.data(), 0, p.size());
    texts[size_t(page & 1)].clear();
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

namespace {
// Graphics controller register numbers.
constexpr int kSetReset = 0, kEnableSetReset = 1, kDataRotate = 3, kReadMapSelect = 4, kBitMask = 8;
constexpr int kMapMask = 2; // sequencer

bool split_offset(uint32_t offset, int& page, size_t& at) {
    page = offset >= EgaSurface::kPageOffset ? 1 : 0;
    at = offset - (page ? EgaSurface::kPageOffset : 0);
    return at < size_t(EgaSurface::kPlaneBytes);
}
} // namespace

void EgaSurface::reset_registers() {
    graphics_.fill(0);
    graphics_[kBitMask] = 0xFF;
    map_mask_ = 0x0F;
    latches_.fill(0);
}

void EgaSurface::port_out(uint16_t port, uint8_t value) {
    switch (port) {
    case kSequencerIndex: sequencer_index_ = value; break;
    case kSequencerData:
        if (sequencer_index_ == kMapMask) map_mask_ = value & 0x0F;
        break;
    case kGraphicsIndex: graphics_index_ = value; break;
    case kGraphicsData:
        if (graphics_index_ < graphics_.size()) graphics_[graphics_index_] = value;
        break;
    default: break;
    }
}

uint8_t EgaSurface::memory_read(uint32_t offset) {
    int page;
    size_t at;
    if (!split_offset(offset, page, at)) return 0xFF;
    for (int p = 0; p < 4; ++p) latches_[size_t(p)] = planes_[size_t(page)][size_t(p)][at];
    return latches_[graphics_[kReadMapSelect] & 3];
}

void EgaSurface::memory_read_span(uint32_t offset, size_t n, uint8_t* out) {
    int page, last_page;
    size_t at, last_at;
    if (n == 0) return;
    // Within one page's planes a copy does it; a span off them byte by byte.
    const bool one_page = n <= size_t(kPlaneBytes) && split_offset(offset, page, at) &&
                          split_offset(uint32_t(offset + (n - 1)), last_page, last_at) && page == last_page;
    if (!one_page) {
        for (size_t i = 0; i < n; ++i) out[i] = memory_read(uint32_t(offset + i));
        return;
    }
    std::memcpy(out, &planes_[size_t(page)][graphics_[kReadMapSelect] & 3][at], n);
    for (int p = 0; p < 4; ++p) latches_[size_t(p)] = planes_[size_t(page)][size_t(p)][last_at];
}

void EgaSurface::memory_write(uint32_t offset, uint8_t value) {
    int page;
    size_t at;
    if (!split_offset(offset, page, at)) return;
    const int rotate = graphics_[kDataRotate] & 7;
    const uint8_t rotated = uint8_t((value >> rotate) | (value << ((8 - rotate) & 7)));
    const int function = graphics_[kDataRotate] >> 3 & 3;
    const uint8_t mask = graphics_[kBitMask];
    for (int p = 0; p < 4; ++p) {
        if (!(map_mask_ >> p & 1)) continue;
        uint8_t data = rotated;
        if (graphics_[kEnableSetReset] >> p & 1) data = (graphics_[kSetReset] >> p & 1) ? 0xFF : 0x00;
        const uint8_t latch = latches_[size_t(p)];
        switch (function) {
        case 1: data &= latch; break;
        case 2: data |= latch; break;
        case 3: data ^= latch; break;
        default: break;
        }
        planes_[size_t(page)][size_t(p)][at] = uint8_t((data & mask) | (latch & ~mask));
    }
    ++generation;
}

} // namespace pc
