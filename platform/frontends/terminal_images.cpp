// The terminal's pictures of a graphics page. Sixels and the symbol
// picture come from libchafa (its scaling, palette and symbol matching);
// kitty and iTerm2 get a PNG of the page at its own size, which the
// terminal scales, a few kilobytes instead of a raw bitmap.
#include "terminal_images.h"

#include <chafa.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "pc/cp437.h"

namespace pc::term {

namespace {

constexpr int kW = EgaSurface::kWidth, kH = EgaSurface::kHeight;
constexpr int kCellPxW = kW / kAreaColumns, kCellPxH = kH / kAreaRows;   // 8 x 14

struct ChafaDeleter {
    void operator()(ChafaCanvasConfig* c) const { chafa_canvas_config_unref(c); }
    void operator()(ChafaCanvas* c) const { chafa_canvas_unref(c); }
    void operator()(ChafaSymbolMap* m) const { chafa_symbol_map_unref(m); }
    void operator()(ChafaTermInfo* t) const { chafa_term_info_unref(t); }
};
template <class T> using ChafaPtr = std::unique_ptr<T, ChafaDeleter>;

std::string base64(const std::vector<uint8_t>& bytes) {
    gchar* text = g_base64_encode(bytes.data(), bytes.size());
    std::string out(text ? text : "");
    g_free(text);
    return out;
}

std::array<uint32_t, 16> palette_rgb(const EgaSurface& ega) {
    std::array<uint32_t, 16> rgb{};
    for (size_t i = 0; i < 16; ++i) rgb[i] = EgaSurface::ega_to_rgb(ega.palette[i]);
    return rgb;
}

// A chafa canvas of an RGBA picture at the given size in cells.
ChafaPtr<ChafaCanvas> draw_canvas(const std::vector<uint8_t>& rgba, int width, int height, ChafaPixelMode mode,
                                  int columns, int rows,
                                  int cell_w, int cell_h, const ChafaSymbolMap* symbols) {
    ChafaPtr<ChafaCanvasConfig> config(chafa_canvas_config_new());
    chafa_canvas_config_set_geometry(config.get(), columns, rows);
    chafa_canvas_config_set_cell_geometry(config.get(), cell_w, cell_h);
    chafa_canvas_config_set_pixel_mode(config.get(), mode);
    chafa_canvas_config_set_canvas_mode(config.get(), CHAFA_CANVAS_MODE_TRUECOLOR);
    // A page has sixteen flat colours: no dithering, no contrast stretch.
    chafa_canvas_config_set_dither_mode(config.get(), CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config.get(), FALSE);
    chafa_canvas_config_set_color_extractor(config.get(), CHAFA_COLOR_EXTRACTOR_MEDIAN);
    if (symbols) chafa_canvas_config_set_symbol_map(config.get(), symbols);
    ChafaPtr<ChafaCanvas> canvas(chafa_canvas_new(config.get()));
    chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), width, height, width * 4);
    return canvas;
}

// Each cell of 8 x 14 pixels as 2 x 3 blocks (sextants) or 2 x 2
// (quadrants), the pieces of its symbol. A block takes the colour of the
// ink in it (any colour but the cell's ground) however little there is, so
// a trace or an axis one pixel wide stays a piece of a symbol instead of
// vanishing in an average. The blocks are drawn at the symbol canvas's
// cell size (8 x 12), so chafa matches them without scaling and the
// colours stay the page's own.
constexpr int kCanvasCellW = 8, kCanvasCellH = 12;
constexpr int kGridW = kAreaColumns * kCanvasCellW, kGridH = kAreaRows * kCanvasCellH;
std::vector<uint8_t> ink_grid(const std::vector<uint8_t>& idx, const std::array<uint32_t, 16>& rgb, SymbolSet set) {
    const int bands = set == SymbolSet::sextants ? 3 : 2;
    const int block_w = kCanvasCellW / 2, block_h = kCanvasCellH / bands;
    std::vector<uint8_t> out(size_t(kGridW) * kGridH * 4);
    for (int row = 0; row < kAreaRows; ++row) {
        for (int col = 0; col < kAreaColumns; ++col) {
            int cell_count[16] = {};
            int block_count[6][16] = {};
            for (int y = 0; y < kCellPxH; ++y) {
                const int band = y * bands / kCellPxH;
                const uint8_t* line = &idx[size_t(row * kCellPxH + y) * kW + size_t(col * kCellPxW)];
                for (int x = 0; x < kCellPxW; ++x) {
                    ++cell_count[line[x]];
                    ++block_count[band * 2 + x / 4][line[x]];
                }
            }
            const int ground = int(std::max_element(cell_count, cell_count + 16) - cell_count);
            for (int b = 0; b < bands * 2; ++b) {
                int best = ground, best_n = 0;
                for (int c = 0; c < 16; ++c)
                    if (c != ground && block_count[b][c] > best_n) best = c, best_n = block_count[b][c];
                const uint32_t colour = rgb[size_t(best)];
                for (int y = 0; y < block_h; ++y) {
                    const size_t grid_y = size_t(row * kCanvasCellH + (b / 2) * block_h + y);
                    uint8_t* px = &out[(grid_y * kGridW + size_t(col * kCanvasCellW + (b % 2) * block_w)) * 4];
                    for (int x = 0; x < block_w; ++x, px += 4) {
                        px[0] = uint8_t(colour >> 16);
                        px[1] = uint8_t(colour >> 8);
                        px[2] = uint8_t(colour);
                        px[3] = 0xFF;
                    }
                }
            }
        }
    }
    return out;
}

ChafaPtr<ChafaCanvas> symbol_canvas(const std::vector<uint8_t>& grid, const ChafaSymbolMap* symbols) {
    return draw_canvas(grid, kGridW, kGridH, CHAFA_PIXEL_MODE_SYMBOLS, kAreaColumns, kAreaRows, kCanvasCellW,
                       kCanvasCellH, symbols);
}

// The characters turned a quarter to the left, as an upward text shows them.
char turned(char c) {
    switch (c) {
    case '<': return 'v';
    case '>': return '^';
    case '-': return '|';
    case '|': return '-';
    default: return c;
    }
}

} // namespace

ImagePlace image_place(int cell_width, int cell_height, int area_rows) {
    ImagePlace p;
    area_rows = std::clamp(area_rows, 1, kAreaRows);
    p.rows = area_rows;
    const int cw = std::max(1, cell_width), ch = std::max(1, cell_height);
    const int area_w = kAreaColumns * cw, area_h = area_rows * ch;
    if (area_w * 3 > area_h * 4) {   // wider than 4:3: full height, narrower
        p.height_px = area_h;
        p.width_px = area_h * 4 / 3;
        p.columns = std::clamp(int(std::lround(double(p.width_px) / cw)), 1, kAreaColumns);
        p.column = (kAreaColumns - p.columns) / 2;
    } else {
        p.width_px = area_w;
        p.height_px = area_w * 3 / 4;
        p.rows = std::clamp(int(std::lround(double(p.height_px) / ch)), 1, area_rows);
        p.row = (area_rows - p.rows) / 2;
    }
    return p;
}

std::vector<uint8_t> page_indices(const EgaSurface& ega, int page) {
    std::vector<uint8_t> out(size_t(kW) * kH);
    const uint8_t* planes[4] = {ega.plane(page, 0), ega.plane(page, 1), ega.plane(page, 2), ega.plane(page, 3)};
    for (int i = 0; i < EgaSurface::kPlaneBytes; ++i) {
        const uint8_t b0 = planes[0][i], b1 = planes[1][i], b2 = planes[2][i], b3 = planes[3][i];
        uint8_t* px = &out[size_t(i) * 8];
        for (int bit = 0; bit < 8; ++bit) {
            const int s = 7 - bit;
            px[bit] = uint8_t(((b0 >> s) & 1) | (((b1 >> s) & 1) << 1) | (((b2 >> s) & 1) << 2) | (((b3 >> s) & 1) << 3));
        }
    }
    return out;
}

std::vector<uint8_t> page_rgba(const EgaSurface& ega, int page) {
    const std::vector<uint8_t> idx = page_indices(ega, page);
    const std::array<uint32_t, 16> rgb = palette_rgb(ega);
    std::vector<uint8_t> out(idx.size() * 4);
    for (size_t i = 0; i < idx.size(); ++i) {
        const uint32_t c = rgb[idx[i]];
        out[i * 4] = uint8_t(c >> 16);
        out[i * 4 + 1] = uint8_t(c >> 8);
        out[i * 4 + 2] = uint8_t(c);
        out[i * 4 + 3] = 0xFF;
    }
    return out;
}

std::vector<uint8_t> page_png(const EgaSurface& ega, int page) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    const std::vector<uint8_t> idx = page_indices(ega, page);
    std::vector<png_byte> row(kW / 2);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, kW, kH, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colours[16];
    const std::array<uint32_t, 16> rgb = palette_rgb(ega);
    for (int i = 0; i < 16; ++i)
        colours[i] = {png_byte(rgb[size_t(i)] >> 16), png_byte(rgb[size_t(i)] >> 8), png_byte(rgb[size_t(i)])};
    png_set_PLTE(png, info, colours, 16);
    png_write_info(png, info);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; x += 2)
            row[size_t(x / 2)] = png_byte((idx[size_t(y) * kW + x] << 4) | idx[size_t(y) * kW + x + 1]);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string sixel_image(const EgaSurface& ega, int page, const ImagePlace& place) {
    const int cw = std::max(1, place.width_px / std::max(1, place.columns));
    const int ch = std::max(1, place.height_px / std::max(1, place.rows));
    // chafa's smooth scaling keeps the 8-pixel font readable at the
    // terminal's size; its palette takes the few blends that makes.
    ChafaPtr<ChafaCanvas> canvas = draw_canvas(page_rgba(ega, page), kW, kH, CHAFA_PIXEL_MODE_SIXELS, place.columns,
                                               place.rows, cw, ch, nullptr);
    // Only the sixel sequences are taken from the terminal database's
    // entry; where they go is ours to say.
    gchar* env[] = {const_cast<gchar*>("TERM=mlterm"), nullptr};
    ChafaPtr<ChafaTermInfo> info(chafa_term_db_detect(chafa_term_db_get_default(), env));
    GString* s = chafa_canvas_print(canvas.get(), info.get());
    std::string out(s->str, s->len);
    g_string_free(s, TRUE);
    return out;
}

std::string kitty_image(const EgaSurface& ega, int page, const ImagePlace& place) {
    const std::string data = base64(page_png(ega, page));
    // Chunks of at most 4096 bytes; the first names the image, q=2 keeps
    // the terminal from answering on the keyboard's input.
    std::string out;
    constexpr size_t kChunk = 4096;
    for (size_t pos = 0; pos < data.size() || pos == 0; pos += kChunk) {
        const bool more = pos + kChunk < data.size();
        out += "\033_G";
        if (pos == 0)
            out += "a=T,f=100,t=d,q=2,C=1,c=" + std::to_string(place.columns) + ",r=" + std::to_string(place.rows) +
                   ",";
        out += more ? "m=1;" : "m=0;";
        out.append(data, pos, kChunk);
        out += "\033\\";
        if (data.empty()) break;
    }
    return out;
}

std::string iterm_image(const EgaSurface& ega, int page, const ImagePlace& place) {
    const std::vector<uint8_t> png = page_png(ega, page);
    return "\033]1337;File=inline=1;size=" + std::to_string(png.size()) + ";width=" + std::to_string(place.columns) +
           ";height=" + std::to_string(place.rows) + ";preserveAspectRatio=0:" + base64(png) + "\a";
}

std::string kitty_delete_all() { return "\033_Ga=d,d=A,q=2\033\\"; }

std::vector<SymbolCell> symbol_page(const EgaSurface& ega, int page, SymbolSet set) {
    ChafaPtr<ChafaSymbolMap> symbols(chafa_symbol_map_new());
    chafa_symbol_map_add_by_tags(symbols.get(), ChafaSymbolTags(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID |
                                                                 CHAFA_SYMBOL_TAG_QUAD | CHAFA_SYMBOL_TAG_HALF));
    if (set == SymbolSet::sextants) chafa_symbol_map_add_by_tags(symbols.get(), CHAFA_SYMBOL_TAG_SEXTANT);
    // The texts' own pixels would come out as specks of symbols beside
    // their characters: they go, painted over with the ground around them.
    std::vector<uint8_t> idx = page_indices(ega, page);
    const std::vector<uint8_t> drawn = idx;
    for (const PageText& t : ega.texts[size_t(page & 1)]) {
        const int step = 8 * std::max(1, t.size);
        for (size_t i = 0; i < t.text.size(); ++i) {
            if (t.text[i] == ' ') continue;
            const int x0 = t.vertical ? t.x : t.x + int(i) * step, y0 = t.vertical ? t.y - int(i) * step : t.y;
            const int xa = std::max(0, x0), xb = std::min(kW, x0 + step), ya = std::max(0, y0), yb = std::min(kH, y0 + step);
            int count[16] = {};
            for (int y = ya; y < yb; ++y)
                for (int x = xa; x < xb; ++x) ++count[drawn[size_t(y) * kW + size_t(x)]];
            count[t.colour & 15] = -1;
            const uint8_t ground = uint8_t(std::max_element(count, count + 16) - count);
            for (int y = ya; y < yb; ++y)
                for (int x = xa; x < xb; ++x)
                    if (drawn[size_t(y) * kW + size_t(x)] == (t.colour & 15)) idx[size_t(y) * kW + size_t(x)] = ground;
        }
    }
    const std::array<uint32_t, 16> rgb = palette_rgb(ega);
    ChafaPtr<ChafaCanvas> canvas = symbol_canvas(ink_grid(idx, rgb, set), symbols.get());
    std::vector<SymbolCell> cells(size_t(kAreaColumns) * kAreaRows);
    for (int r = 0; r < kAreaRows; ++r) {
        for (int c = 0; c < kAreaColumns; ++c) {
            SymbolCell& cell = cells[size_t(r) * kAreaColumns + size_t(c)];
            cell.ch = chafa_canvas_get_char_at(canvas.get(), c, r);
            gint fg = 0, bg = 0;
            chafa_canvas_get_colors_at(canvas.get(), c, r, &fg, &bg);
            // -1: a colour the symbol does not use (the fore colour of a blank).
            if (fg < 0) fg = bg;
            if (bg < 0) bg = fg;
            cell.fg = fg < 0 ? 0 : uint32_t(fg) & 0xFFFFFF;
            cell.bg = bg < 0 ? 0 : uint32_t(bg) & 0xFFFFFF;
            if (cell.ch == 0) cell.ch = U' ';
        }
    }

    // The texts, at the cell under each character's middle. Two texts
    // meant for different lines may meet on one row of cells (the rows are
    // 14 pixels, the font 8): the later one moves to the next row on its
    // side when that is free there.
    constexpr int kFree = std::numeric_limits<int>::min();
    std::vector<int> owner_y(cells.size(), kFree);   // the pixel row of the text on a cell
    struct Glyph {
        int cx, cy;   // page pixel under the character's middle
        uint8_t ch;
    };
    auto place = [&](const std::vector<Glyph>& glyphs, int text_y, int colour) {
        if (glyphs.empty()) return;
        auto clashes = [&](int shift) {
            for (const Glyph& g : glyphs) {
                const int col = g.cx / kCellPxW, row = g.cy / kCellPxH + shift;
                if (row < 0 || row >= kAreaRows) return true;
                if (col < 0 || col >= kAreaColumns) continue;
                const int o = owner_y[size_t(row) * kAreaColumns + size_t(col)];
                if (o != kFree && o != text_y) return true;
            }
            return false;
        };
        int shift = 0;
        if (clashes(0)) {
            const int side = (glyphs.front().cy % kCellPxH) < kCellPxH / 2 ? -1 : 1;
            if (!clashes(side)) shift = side;
            else if (!clashes(-side)) shift = -side;
        }
        for (const Glyph& g : glyphs) {
            const int col = g.cx / kCellPxW, row = g.cy / kCellPxH + shift;
            if (g.cx < 0 || g.cy < 0 || col >= kAreaColumns || row < 0 || row >= kAreaRows) continue;
            // The ground: the commonest other colour in the cell.
            const int src_row = std::min(g.cy / kCellPxH, kAreaRows - 1);
            int count[16] = {};
            for (int y = src_row * kCellPxH; y < (src_row + 1) * kCellPxH; ++y)
                for (int x = col * kCellPxW; x < (col + 1) * kCellPxW; ++x) ++count[drawn[size_t(y) * kW + size_t(x)]];
            count[colour & 15] = -1;
            const int ground = int(std::max_element(count, count + 16) - count);
            const size_t at = size_t(row) * kAreaColumns + size_t(col);
            cells[at] = {cp437_to_unicode(g.ch), rgb[size_t(colour & 15)], rgb[size_t(ground)], true};
            owner_y[at] = text_y;
        }
    };
    for (const PageText& t : ega.texts[size_t(page & 1)]) {
        const int size = std::max(1, t.size), step = 8 * size, half = 4 * size;
        std::vector<Glyph> glyphs;
        if (!t.vertical) {
            for (size_t i = 0; i < t.text.size(); ++i)
                if (t.text[i] != ' ') glyphs.push_back({t.x + int(i) * step + half, t.y + half, uint8_t(t.text[i])});
            place(glyphs, t.y, t.colour);
            continue;
        }
        // Upwards: across instead, centred on the block it fills.
        const size_t first = t.text.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        const size_t last = t.text.find_last_not_of(' ');
        const int n = int(t.text.size());
        const int centre_y = t.y + half - (n - 1) * half;
        const int length = int(last - first + 1);
        const int centre_col = (t.x + half) / kCellPxW;
        for (int i = 0; i < length; ++i) {
            const char c = t.text[first + size_t(i)];
            if (c != ' ')
                glyphs.push_back({(centre_col - length / 2 + i) * kCellPxW + kCellPxW / 2, centre_y, uint8_t(turned(c))});
        }
        place(glyphs, centre_y, t.colour);
    }
    return cells;
}

} // namespace pc::term
