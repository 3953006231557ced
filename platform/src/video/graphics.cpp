// The graphics library on the EGA planes. Bars, spans, text rows and images
// are written a plane byte at a time with masks; only slanted lines and
// turned or enlarged text go pixel by pixel (still straight into the planes,
// never through the register model).
#include "pc/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "pc/machine.h"

namespace pc {

namespace {

constexpr int kW = EgaSurface::kWidth, kH = EgaSurface::kHeight, kStride = EgaSurface::kBytesPerLine;
constexpr size_t kMaxTexts = 4096;   // per page; the oldest go first
// The characters of a page's texts whose cells lie wholly in a rectangle.
std::vector<PageText> texts_inside(const std::vector<PageText>& texts, int left, int top, int right, int bottom);

constexpr FillPattern kEmpty{0, 0, 0, 0, 0, 0, 0, 0};
constexpr FillPattern kSolid{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr FillPattern kInterleave{0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33};

int floor_div8(int v) { return v >= 0 ? v / 8 : -((7 - v) / 8); }

// The bits of byte column b (pixels 8b..8b+7) that lie within [lo, hi].
uint8_t column_mask(int b, int lo, int hi) {
    const int first = std::max(lo, 8 * b), last = std::min(hi, 8 * b + 7);
    if (first > last) return 0;
    return uint8_t((0xFF >> (first - 8 * b)) & (0xFF << (7 - (last - 8 * b))));
}

// Writes colour into the masked bits of byte `at` of all four planes.
inline void put_masked(EgaSurface& ega, int page, size_t at, uint8_t mask, uint8_t colour) {
    for (int p = 0; p < 4; ++p) {
        uint8_t& b = ega.plane(page, p)[at];
        b = (colour >> p & 1) ? uint8_t(b | mask) : uint8_t(b & ~mask);
    }
}

// The four planes of a page and one colour, for drawing pixel by pixel
// inside a clip rectangle without asking the surface for every pixel.
struct Pen {
    Pen(EgaSurface& ega, int page, uint8_t colour, int left, int top, int right, int bottom)
        : left(left), top(top), right(right), bottom(bottom) {
        for (int p = 0; p < 4; ++p) {
            planes[p] = ega.plane(page, p);
            ink[p] = (colour >> p & 1) ? 0xFF : 0x00;
        }
    }
    void bits(size_t at, uint8_t mask) const {
        for (int p = 0; p < 4; ++p) planes[p][at] = uint8_t((planes[p][at] & ~mask) | (ink[p] & mask));
    }
    void dot_unclipped(int x, int y) const { bits(size_t(y) * kStride + size_t(x >> 3), uint8_t(0x80 >> (x & 7))); }
    void dot(int x, int y) const {
        if (x < left || x > right || y < top || y > bottom) return;
        dot_unclipped(x, y);
    }
    bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    uint8_t* planes[4];
    uint8_t ink[4];
    int left, top, right, bottom;
};

// A viewport coordinate on the screen. Far-off places (beyond any use) are
// brought near enough that no arithmetic on them can overflow.
int to_screen(int v, int origin) {
    constexpr long kFar = 1L << 24;
    return int(std::clamp(long(v) + origin, -kFar, kFar));
}

bool valid_colour(int c) { return c >= 0 && c <= 15; }

} // namespace

const char* graphics_error_text(GraphicsError e) {
    switch (e) {
    case GraphicsError::none: return "no error";
    case GraphicsError::not_initialised: return "graphics not initialised";
    case GraphicsError::not_detected: return "graphics hardware not detected";
    case GraphicsError::driver_refused: return "graphics driver could not be registered";
    case GraphicsError::mode_refused: return "graphics mode could not be set";
    case GraphicsError::invalid_argument: return "invalid graphics argument";
    case GraphicsError::no_memory: return "not enough memory for the image";
    }
    return "graphics error";
}

// ---- ImageBuffer ----

ImageBuffer& ImageBuffer::operator=(ImageBuffer&& other) noexcept {
    if (this != &other) {
        reset();
        bytes_ = std::move(other.bytes_);
        texts_ = std::move(other.texts_);
        in_use_ = std::move(other.in_use_);
        other.bytes_.clear();
        other.texts_.clear();
    }
    return *this;
}

void ImageBuffer::reset() {
    if (in_use_) *in_use_ -= std::min(*in_use_, bytes_.size());
    in_use_.reset();
    std::vector<uint8_t>().swap(bytes_);
    texts_.clear();
}

// ---- Start and end ----

Graphics::Graphics(Machine& m) : m_(m) {}

GraphicsError Graphics::register_driver() {
    if (faults.refuse_driver) return error_ = GraphicsError::driver_refused;
    registered_ = true;
    return GraphicsError::none;
}

Adapter Graphics::detect() const { return m_.front.has_graphics() ? Adapter::ega_colour : Adapter::none; }

GraphicsError Graphics::init(Adapter adapter) {
    if (!registered_ && register_driver() != GraphicsError::none) return error_;
    if (adapter != Adapter::ega_colour) return error_ = GraphicsError::not_detected;
    if (!initialised_ && m_.video_mode() != kModeEga640x350) text_mode_before_ = m_.video_mode();
    if (faults.refuse_mode) return error_ = GraphicsError::mode_refused;
    initialised_ = true;
    return set_graphics_mode();
}

GraphicsError Graphics::set_graphics_mode() {
    if (!initialised_) return error_ = GraphicsError::not_initialised;
    if (faults.refuse_mode) return error_ = GraphicsError::mode_refused;
    m_.set_video_mode(kModeEga640x350);   // both pages cleared, standard palette, pages 0/0
    reset_state();
    return GraphicsError::none;
}

void Graphics::reset_state() {
    view_ = Viewport{};
    cp_x_ = cp_y_ = 0;
    colour_ = 15;
    background_ = 0;
    fill_ = FillSettings{};
    line_ = LineSettings{};
    text_ = TextSettings{};
}

void Graphics::restore_text_mode() {
    if (!initialised_) return;
    m_.console.bios_set_video_mode(text_mode_before_);
}

void Graphics::close() {
    if (!initialised_) return;
    restore_text_mode();
    initialised_ = false;
}

GraphicsError Graphics::result() {
    const GraphicsError e = error_;
    error_ = GraphicsError::none;
    return e;
}

bool Graphics::ready() {
    if (initialised_) return true;
    error_ = GraphicsError::not_initialised;
    return false;
}

// ---- Pages ----

void Graphics::set_active_page(int page) {
    if (page != 0 && page != 1) {
        error_ = GraphicsError::invalid_argument;
        return;
    }
    m_.ega.active_page = page;
}
int Graphics::active_page() const { return m_.ega.active_page; }

void Graphics::set_visual_page(int page) {
    if (page != 0 && page != 1) {
        error_ = GraphicsError::invalid_argument;
        return;
    }
    m_.ega.visual_page = page;
    ++m_.ega.generation;
}
int Graphics::visual_page() const { return m_.ega.visual_page; }

void Graphics::clear_page() {
    if (!ready()) return;
    m_.ega.clear_page(m_.ega.active_page);
    cp_x_ = cp_y_ = 0;
}

// ---- Viewport ----

void Graphics::set_viewport(int left, int top, int right, int bottom, bool clip) {
    if (left < 0 || top < 0 || right >= kW || bottom >= kH || left > right || top > bottom) {
        error_ = GraphicsError::invalid_argument;
        return;
    }
    view_ = Viewport{left, top, right, bottom, clip};
    cp_x_ = cp_y_ = 0;
}

Graphics::Rect Graphics::clip_rect() const {
    if (view_.clip) return Rect{view_.left, view_.top, view_.right, view_.bottom};
    return Rect{0, 0, kW - 1, kH - 1};
}

void Graphics::clear_viewport() {
    if (!ready()) return;
    const Rect r{view_.left, view_.top, view_.right, view_.bottom};
    fill_rect(r, kEmpty.data(), 0);
    forget_texts(r);
    cp_x_ = cp_y_ = 0;
}

// ---- Current position ----

void Graphics::move_to(int x, int y) {
    cp_x_ = x;
    cp_y_ = y;
}
void Graphics::move_rel(int dx, int dy) { move_to(cp_x_ + dx, cp_y_ + dy); }
void Graphics::line_to(int x, int y) {
    line(cp_x_, cp_y_, x, y);
    move_to(x, y);
}
void Graphics::line_rel(int dx, int dy) { line_to(cp_x_ + dx, cp_y_ + dy); }

// ---- Colours ----

void Graphics::set_colour(int colour) {
    if (!valid_colour(colour)) {
        error_ = GraphicsError::invalid_argument;
        return;
    }
    colour_ = colour;
}

void Graphics::set_background_colour(int colour) {
    if (!valid_colour(colour)) {
        error_ = GraphicsError::invalid_argument;
        return;
    }
    background_ = colour;
    m_.ega.palette[0] = EgaSurface::kDefaultPalette[size_t(colour)];
}

// ---- Fills and bars ----

void Graphics::set_fill_style(FillStyle style, int colour) {
    const bool known = style == FillStyle::empty || style == FillStyle::solid ||
                       style == FillStyle::interleave || style == FillStyle::user;
    if (!known || !valid_colour(colour)) {
        error_ = GraphicsError::invalid_argument;
        return;
    }
    fill_ = FillSettings{style, colour};
}

void Graphics::set_fill_pattern(const FillPattern& pattern, int colour) {
    if (!valid_colour(colour)) {
        error_ = GraphicsError::invalid_argument;
        return;
    }
    user_pattern_ = pattern;
    fill_ = FillSettings{FillStyle::user, colour};
}

void Graphics::fill_rect(const Rect& r, const uint8_t* pattern, uint8_t fg) {
    const Rect c = clip_rect();
    const int left = std::max(r.left, c.left), right = std::min(r.right, c.right);
    const int top = std::max(r.top, c.top), bottom = std::min(r.bottom, c.bottom);
    if (left > right || top > bottom) return;
    const int page = m_.ega.active_page;
    const int b0 = left >> 3, b1 = right >> 3;
    const uint8_t first_mask = column_mask(b0, left, right), last_mask = column_mask(b1, left, right);
    for (int p = 0; p < 4; ++p) {
        uint8_t* plane = m_.ega.plane(page, p);
        const bool on = fg >> p & 1;
        for (int y = top; y <= bottom; ++y) {
            const uint8_t value = on ? pattern[y & 7] : 0;
            uint8_t* row = plane + size_t(y) * kStride;
            row[b0] = uint8_t((row[b0] & ~first_mask) | (value & first_mask));
            if (b1 == b0) continue;
            if (b1 > b0 + 1) std::memset(row + b0 + 1, value, size_t(b1 - b0 - 1));
            row[b1] = uint8_t((row[b1] & ~last_mask) | (value & last_mask));
        }
    }
    ++m_.ega.generation;
}

void Graphics::bar(int left, int top, int right, int bottom) {
    if (!ready()) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const FillPattern& pattern = fill_.style == FillStyle::empty        ? kEmpty
                                 : fill_.style == FillStyle::interleave ? kInterleave
                                 : fill_.style == FillStyle::user       ? user_pattern_
                                                                        : kSolid;
    Rect r{to_screen(left, view_.left), to_screen(top, view_.top), to_screen(right, view_.left),
           to_screen(bottom, view_.top)};
    fill_rect(r, pattern.data(), uint8_t(fill_.colour));
    const Rect c = clip_rect();
    r = Rect{std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right),
             std::min(r.bottom, c.bottom)};
    if (r.left <= r.right && r.top <= r.bottom) forget_texts(r);
}

// ---- Lines ----

void Graphics::set_line_style(LineStyle style, uint16_t user_pattern, LineThickness thickness) {
    if ((style != LineStyle::solid && style != LineStyle::dotted && style != LineStyle::user) ||
        (thickness != LineThickness::normal && thickness != LineThickness::thick)) {
        error_ = GraphicsError::invalid_argument;
        return;
    }
    line_.style = style;
    line_.pattern = style == LineStyle::solid ? 0xFFFF : style == LineStyle::dotted ? 0xCCCC : user_pattern;
    line_.thickness = thickness;
}

void Graphics::plot(int x, int y, uint8_t colour) {
    const Rect c = clip_rect();
    if (x < c.left || x > c.right || y < c.top || y > c.bottom) return;
    put_masked(m_.ega, m_.ega.active_page, size_t(y) * kStride + size_t(x >> 3), uint8_t(0x80 >> (x & 7)), colour);
}

void Graphics::span(int y, int x1, int x2, uint8_t colour) {
    const Rect c = clip_rect();
    if (y < c.top || y > c.bottom) return;
    x1 = std::max(x1, c.left);
    x2 = std::min(x2, c.right);
    if (x1 > x2) return;
    const int page = m_.ega.active_page;
    const size_t row = size_t(y) * kStride;
    for (int b = x1 >> 3; b <= x2 >> 3; ++b) put_masked(m_.ega, page, row + size_t(b), column_mask(b, x1, x2), colour);
}

void Graphics::line(int x1, int y1, int x2, int y2) {
    if (!ready()) return;
    x1 = to_screen(x1, view_.left);
    x2 = to_screen(x2, view_.left);
    y1 = to_screen(y1, view_.top);
    y2 = to_screen(y2, view_.top);
    const uint8_t c = uint8_t(colour_);
    const bool thick = line_.thickness == LineThickness::thick;
    ++m_.ega.generation;
    if (y1 == y2 && line_.pattern == 0xFFFF) {
        for (int d = thick ? -1 : 0; d <= (thick ? 1 : 0); ++d) span(y1 + d, std::min(x1, x2), std::max(x1, x2), c);
        return;
    }
    const Rect r = clip_rect();
    const Pen pen(m_.ega, m_.ega.active_page, c, r.left, r.top, r.right, r.bottom);
    // Step k of n along the major axis puts the minor axis at k * d / n,
    // rounded; the pattern runs from the first point, one bit a step. Only
    // the steps near the clip are walked, so a line from far away costs no
    // more than its visible part, and a line inside the clip (the usual
    // case) skips the test at every pixel.
    const long adx = std::labs(long(x2) - x1), ady = std::labs(long(y2) - y1);
    const bool x_major = adx >= ady;
    const long n = std::max(adx, ady), d = std::min(adx, ady);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    double lo = 0, hi = double(n);
    auto limit = [&lo, &hi, n](double from, double to, double a, double b) {
        if (n == 0 || from == to) {
            if (from < a || from > b) hi = -1;
            return;
        }
        double k1 = (a - from) * double(n) / (to - from), k2 = (b - from) * double(n) / (to - from);
        if (k1 > k2) std::swap(k1, k2);
        lo = std::max(lo, k1);
        hi = std::min(hi, k2);
    };
    limit(x1, x2, r.left - 2, r.right + 2);
    limit(y1, y2, r.top - 2, r.bottom + 2);
    if (hi < lo) return;
    const long k_first = std::max(0L, long(std::floor(lo)) - 1), k_last = std::min(n, long(std::ceil(hi)) + 1);
    const bool inside = !thick && pen.holds(x1, y1) && pen.holds(x2, y2);
    const uint16_t pattern = line_.pattern;
    const long twice_n = 2 * std::max(n, 1L);
    long rest = (2 * k_first * d + n) % twice_n, minor = (2 * k_first * d + n) / twice_n;
    for (long k = k_first; k <= k_last; ++k) {
        if (pattern >> (15 - (k & 15)) & 1) {
            const int x = int(x_major ? x1 + sx * k : x1 + sx * minor);
            const int y = int(x_major ? y1 + sy * minor : y1 + sy * k);
            if (inside) {
                pen.dot_unclipped(x, y);
            } else {
                pen.dot(x, y);
                if (thick) {
                    if (x_major) {
                        pen.dot(x, y - 1);
                        pen.dot(x, y + 1);
                    } else {
                        pen.dot(x - 1, y);
                        pen.dot(x + 1, y);
                    }
                }
            }
        }
        rest += 2 * d;
        if (rest >= twice_n) {
            rest -= twice_n;
            ++minor;
        }
    }
}

void Graphics::rectangle(int left, int top, int right, int bottom) {
    line(left, top, right, top);
    line(right, top, right, bottom);
    line(right, bottom, left, bottom);
    line(left, bottom, left, top);
}

// ---- Pixels ----

void Graphics::put_pixel(int x, int y, int colour) {
    if (!ready()) return;
    plot(to_screen(x, view_.left), to_screen(y, view_.top), uint8_t(colour & 15));
    ++m_.ega.generation;
}

int Graphics::get_pixel(int x, int y) const {
    return m_.ega.pixel(m_.ega.active_page, to_screen(x, view_.left), to_screen(y, view_.top));
}

// ---- Images ----

std::size_t Graphics::image_size(int left, int top, int right, int bottom) const {
    const size_t w = size_t(std::labs(long(right) - left)) + 1, h = size_t(std::labs(long(bottom) - top)) + 1;
    return 4 + 4 * ((w + 7) / 8) * h;
}

ImageBuffer Graphics::allocate_image(std::size_t bytes) {
    ImageBuffer image;
    if (bytes == 0) return image;
    if (bytes > faults.image_memory_bytes || *image_in_use_ > faults.image_memory_bytes - bytes) {
        error_ = GraphicsError::no_memory;
        return image;
    }
    try {
        image.bytes_.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        error_ = GraphicsError::no_memory;
        return ImageBuffer{};
    }
    image.in_use_ = image_in_use_;
    *image_in_use_ += bytes;
    return image;
}

bool Graphics::get_image(int left, int top, int right, int bottom, ImageBuffer& into) const {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (long(right) - left >= 0xFFFF || long(bottom) - top >= 0xFFFF) return false;
    const int w = right - left + 1, h = bottom - top + 1;
    if (into.size() < image_size(left, top, right, bottom)) return false;
    left = to_screen(left, view_.left);
    top = to_screen(top, view_.top);
    uint8_t* out = into.data();
    out[0] = uint8_t(w - 1);
    out[1] = uint8_t((w - 1) >> 8);
    out[2] = uint8_t(h - 1);
    out[3] = uint8_t((h - 1) >> 8);
    out += 4;
    const int row_bytes = (w + 7) / 8;
    const int sh = left - 8 * floor_div8(left);
    const uint8_t last_mask = uint8_t(0xFF << ((8 - w % 8) % 8));
    const int b_first = floor_div8(left);
    for (int y = top; y < top + h; ++y) {
        for (int p = 0; p < 4; ++p) {
            if (y < 0 || y >= kH) {
                std::memset(out, 0, size_t(row_bytes));
                out += row_bytes;
                continue;
            }
            const uint8_t* row = m_.ega.plane(m_.ega.active_page, p) + size_t(y) * kStride;
            auto at = [row](int b) -> unsigned { return b >= 0 && b < kStride ? row[b] : 0u; };
            const bool on_screen = b_first >= 0 && b_first + row_bytes < kStride;
            for (int k = 0; k < row_bytes; ++k) {
                const int b = b_first + k;
                const unsigned here = on_screen ? row[b] : at(b);
                unsigned v = here;
                if (sh) v = ((here << sh) | ((on_screen ? row[b + 1] : at(b + 1)) >> (8 - sh))) & 0xFF;
                if (k == row_bytes - 1) v &= last_mask;
                *out++ = uint8_t(v);
            }
        }
    }
    // The characters standing wholly in the rectangle go with its pixels.
    into.texts_ = texts_inside(m_.ega.texts[size_t(m_.ega.active_page & 1)], left, top, left + w - 1, top + h - 1);
    for (PageText& t : into.texts_) {
        t.x -= left;
        t.y -= top;
    }
    return true;
}

void Graphics::put_image(int x, int y, const ImageBuffer& image, ImageOp op) {
    if (!ready() || image.size() < 4) return;
    const uint8_t* in = image.data();
    const int w = (in[0] | in[1] << 8) + 1, h = (in[2] | in[3] << 8) + 1;
    const int row_bytes = (w + 7) / 8;
    if (image.size() < image_size(0, 0, w - 1, h - 1)) {
        error_ = GraphicsError::invalid_argument;
        return;
    }
    in += 4;
    x = to_screen(x, view_.left);
    y = to_screen(y, view_.top);
    const Rect c = clip_rect();
    const Rect covered{std::max(x, c.left), std::max(y, c.top), std::min(x + w - 1, c.right),
                       std::min(y + h - 1, c.bottom)};
    const int page = m_.ega.active_page;
    const int b0 = floor_div8(x), sh = x - 8 * b0;
    for (int row = 0; row < h; ++row) {
        const int sy = y + row;
        const bool visible = sy >= c.top && sy <= c.bottom;
        for (int p = 0; p < 4; ++p) {
            const uint8_t* src = in + (size_t(row) * 4 + size_t(p)) * size_t(row_bytes);
            if (!visible) continue;
            uint8_t* dst_row = m_.ega.plane(page, p) + size_t(sy) * kStride;
            // Screen byte b gets bits from image bytes k-1 and k.
            const int bl = covered.left >> 3, bh = covered.right >> 3;
            for (int b = bl; b <= bh; ++b) {
                const int k = b - b0;
                const unsigned hi = k > 0 ? src[k - 1] : 0, lo = k < row_bytes ? src[k] : 0;
                const uint8_t v = uint8_t(sh ? ((hi << (8 - sh)) | (lo >> sh)) : lo);
                const uint8_t mask = b == bl || b == bh ? column_mask(b, covered.left, covered.right) : 0xFF;
                uint8_t& d = dst_row[b];
                uint8_t n;
                switch (op) {
                case ImageOp::xor_with: n = uint8_t(d ^ v); break;
                case ImageOp::or_with: n = uint8_t(d | v); break;
                case ImageOp::and_with: n = uint8_t(d & v); break;
                case ImageOp::inverted: n = uint8_t(~v); break;
                default: n = v; break;
                }
                d = uint8_t((d & ~mask) | (n & mask));
            }
        }
    }
    ++m_.ega.generation;
    if (covered.left <= covered.right && covered.top <= covered.bottom) {
        forget_texts(covered);
        if (op == ImageOp::copy)
            for (PageText t : image.texts_) {
                t.x += x;
                t.y += y;
                add_text(page, t, covered);
            }
    }
}

// ---- Palette ----

Palette Graphics::palette() const { return m_.ega.palette; }

void Graphics::set_palette(int index, int ega_value) {
    if (index < 0 || index > 15 || ega_value < 0 || ega_value > 63) {
        error_ = GraphicsError::invalid_argument;
        return;
    }
    m_.ega.palette[size_t(index)] = uint8_t(ega_value);
}

void Graphics::set_all_palette(const Palette& palette) {
    for (size_t i = 0; i < palette.size(); ++i) m_.ega.palette[i] = palette[i] & 0x3F;
}

// ---- Text ----

void Graphics::set_text_justify(HorizontalJustify horizontal, VerticalJustify vertical) {
    text_.horizontal = horizontal;
    text_.vertical = vertical;
}

void Graphics::set_text_style(TextDirection direction, int size) {
    if (size < 1 || size > 10) {
        error_ = GraphicsError::invalid_argument;
        size = std::clamp(size, 1, 10);
    }
    text_.direction = direction;
    text_.size = size;
}

int Graphics::text_width(std::string_view text) const { return int(text.size()) * 8 * text_.size; }
int Graphics::text_height(std::string_view) const { return 8 * text_.size; }

void Graphics::out_text(std::string_view text) {
    draw_text(cp_x_, cp_y_, text);
    if (text_.direction == TextDirection::horizontal && text_.horizontal == HorizontalJustify::left)
        cp_x_ += text_width(text);
}

void Graphics::out_text_xy(int x, int y, std::string_view text) { draw_text(x, y, text); }

void Graphics::draw_text(int x, int y, std::string_view text) {
    if (!ready() || text.empty()) return;
    if (text.size() > 4096) text = text.substr(0, 4096);   // far more than a screen holds
    const int s = text_.size, cell = 8 * s, length = text_width(text);
    x = to_screen(x, view_.left);
    y = to_screen(y, view_.top);
    // Top-left of the first character's cell.
    int fx, fy;
    if (text_.direction == TextDirection::horizontal) {
        fx = text_.horizontal == HorizontalJustify::left     ? x
             : text_.horizontal == HorizontalJustify::centre ? x - length / 2
                                                             : x - length + 1;
        fy = text_.vertical == VerticalJustify::top      ? y
             : text_.vertical == VerticalJustify::centre ? y - cell / 2
                                                         : y - cell + 1;
    } else {
        fx = text_.horizontal == HorizontalJustify::left     ? x - cell + 1
             : text_.horizontal == HorizontalJustify::centre ? x - cell / 2
                                                             : x;
        const int top = text_.vertical == VerticalJustify::top      ? y
                        : text_.vertical == VerticalJustify::centre ? y - length / 2
                                                                    : y - length + 1;
        fy = top + length - cell;
    }
    const Rect c = clip_rect();
    const auto& font = font_8x8();
    const uint8_t colour = uint8_t(colour_);
    const Pen pen(m_.ega, m_.ega.active_page, colour, c.left, c.top, c.right, c.bottom);
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* glyph = &font[size_t(uint8_t(text[i])) * 8];
        const bool vertical = text_.direction == TextDirection::vertical;
        const int cx = vertical ? fx : fx + int(i) * cell, cy = vertical ? fy - int(i) * cell : fy;
        if (cx > c.right || cx + cell - 1 < c.left || cy > c.bottom || cy + cell - 1 < c.top) continue;
        if (!vertical && s == 1) {
            // A glyph row lands in at most two plane bytes.
            const int b = floor_div8(cx), sh = cx - 8 * b;
            for (int r = 0; r < 8; ++r) {
                const int sy = cy + r;
                if (sy < c.top || sy > c.bottom || !glyph[r]) continue;
                const size_t row = size_t(sy) * kStride;
                const unsigned bits = unsigned(glyph[r]) << (8 - sh);   // 16 bits: byte b, byte b+1
                for (int k = 0; k < 2; ++k) {
                    if (b + k < 0 || b + k >= kStride) continue;
                    const uint8_t mask = uint8_t((k == 0 ? bits >> 8 : bits) & column_mask(b + k, c.left, c.right));
                    if (mask) pen.bits(row + size_t(b + k), mask);
                }
            }
            continue;
        }
        for (int r = 0; r < 8; ++r)
            for (int col = 0; col < 8; ++col) {
                if (!(glyph[r] >> (7 - col) & 1)) continue;
                // Turned a quarter to the left: the glyph's top row becomes its left column.
                const int px = vertical ? cx + r * s : cx + col * s;
                const int py = vertical ? cy + (7 - col) * s : cy + r * s;
                for (int dy = 0; dy < s; ++dy)
                    for (int dx = 0; dx < s; ++dx) pen.dot(px + dx, py + dy);
            }
    }
    ++m_.ega.generation;
    remember_text(fx, fy, text, c);
}

// ---- Texts of a page ----

namespace {

// Keeps the characters that `drop` spares, as runs of consecutive cells;
// runs of blanks only are not worth keeping. Texts that `may_drop` clears
// as a whole stay as they are.
template <class MayDrop, class Drop>
void cut_texts(std::vector<PageText>& list, MayDrop may_drop, Drop drop) {
    std::vector<PageText> out;
    out.reserve(list.size() + 4);
    for (PageText& t : list) {
        if (!may_drop(t)) {
            out.push_back(std::move(t));
            continue;
        }
        const int step = 8 * t.size;
        PageText run;
        bool open = false;
        auto close = [&] {
            if (open && run.text.find_first_not_of(' ') != std::string::npos) out.push_back(std::move(run));
            open = false;
        };
        for (size_t i = 0; i < t.text.size(); ++i) {
            const int cx = t.vertical ? t.x : t.x + step * int(i);
            const int cy = t.vertical ? t.y - step * int(i) : t.y;
            if (drop(t, cx, cy)) {
                close();
                continue;
            }
            if (!open) {
                run = t;
                run.x = cx;
                run.y = cy;
                run.text.clear();
                open = true;
            }
            run.text += t.text[i];
        }
        close();
    }
    list.swap(out);
}

// The screen rectangle of all of a text's cells.
void text_bounds(const PageText& t, int& left, int& top, int& right, int& bottom) {
    const int n = int(t.text.size()), cell = 8 * t.size;
    left = t.x;
    right = t.vertical ? t.x + cell - 1 : t.x + n * cell - 1;
    top = t.vertical ? t.y - (n - 1) * cell : t.y;
    bottom = t.y + cell - 1;
}

bool bounds_meet(const PageText& t, int left, int top, int right, int bottom) {
    int l, tp, r, b;
    text_bounds(t, l, tp, r, b);
    return l <= right && r >= left && tp <= bottom && b >= top;
}

bool cells_meet(int cx, int cy, int cell, int left, int top, int right, int bottom) {
    return cx <= right && cx + cell - 1 >= left && cy <= bottom && cy + cell - 1 >= top;
}

} // namespace

namespace {

std::vector<PageText> texts_inside(const std::vector<PageText>& texts, int left, int top, int right, int bottom) {
    std::vector<PageText> inside = texts;
    cut_texts(
        inside, [](const PageText&) { return true; },
        [&](const PageText& t, int cx, int cy) {
            const int cell = 8 * t.size;
            return cx < left || cy < top || cx + cell - 1 > right || cy + cell - 1 > bottom;
        });
    return inside;
}

// A character is gone when at least half its cell's columns and half its
// rows are painted over: an entry's bar that takes the last row of a
// title above it leaves the title readable.
bool covers_half(int cx, int cy, int cell, int left, int top, int right, int bottom) {
    const int across = std::min(cx + cell - 1, right) - std::max(cx, left) + 1;
    const int down = std::min(cy + cell - 1, bottom) - std::max(cy, top) + 1;
    return 2 * across >= cell && 2 * down >= cell;
}

} // namespace

void Graphics::forget_texts(const Rect& r) {
    auto& list = m_.ega.texts[size_t(m_.ega.active_page & 1)];
    if (list.empty()) return;
    cut_texts(
        list, [&r](const PageText& t) { return bounds_meet(t, r.left, r.top, r.right, r.bottom); },
        [&r](const PageText& t, int cx, int cy) {
            return covers_half(cx, cy, 8 * t.size, r.left, r.top, r.right, r.bottom);
        });
}

void Graphics::remember_text(int x, int y, std::string_view text, const Rect& clip) {
    add_text(m_.ega.active_page, PageText{x, y, std::string(text), uint8_t(colour_),
                                          text_.direction == TextDirection::vertical, text_.size},
             clip);
}

void Graphics::record_text(int page, const PageText& text) {
    if (text.text.empty()) return;
    add_text(page, text, Rect{0, 0, kW - 1, kH - 1});
}

void Graphics::add_text(int page, const PageText& given, const Rect& clip) {
    auto& list = m_.ega.texts[size_t(page & 1)];
    PageText added_text = given;
    added_text.size = std::clamp(given.size, 1, 10);
    const bool vertical = added_text.vertical;
    const int s = added_text.size, step = 8 * s;
    const int x = added_text.x, y = added_text.y;
    const std::string& text = added_text.text;
    int nl, nt, nr, nb;
    text_bounds(added_text, nl, nt, nr, nb);
    // An older character on exactly the cell of a new one is gone.
    if (!list.empty())
        cut_texts(
            list, [&](const PageText& t) { return bounds_meet(t, nl, nt, nr, nb); },
            [&](const PageText& t, int cx, int cy) {
                if (t.size != s || t.vertical != vertical) return false;
                // The new character on that cell, if the cell is one of the new text's.
                const int along = vertical ? y - cy : cx - x;
                if ((vertical ? cx != x : cy != y) || along < 0 || along % step) return false;
                const size_t i = size_t(along / step);
                return i < text.size() && text[i] != ' ';
            });
    std::vector<PageText> added{added_text};
    // Characters wholly outside the clip were not drawn at all.
    cut_texts(
        added,
        [](const PageText&) { return true; },
        [&clip](const PageText& t, int cx, int cy) {
            return !cells_meet(cx, cy, 8 * t.size, clip.left, clip.top, clip.right, clip.bottom);
        });
    for (auto& t : added) list.push_back(std::move(t));
    if (list.size() > kMaxTexts) list.erase(list.begin(), list.begin() + std::ptrdiff_t(list.size() - kMaxTexts));
}

const std::vector<PageText>& Graphics::texts(int page) const { return m_.ega.texts[size_t(page & 1)]; }

} // namespace pc
