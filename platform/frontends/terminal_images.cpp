// The terminal's pictures of a graphics page. Sixels and the symbol
// picture come from libchafa (its scaling, palette and symbol matching);
// kitty and iTerm2 get a PNG of the page at its own size, which the
// terminal scales, a few kilobytes instead of a raw bitmap.
#include "terminal_images.h"

#include <chafa.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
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

bool is_grey(uint32_t rgb) { return (rgb >> 16 & 0xFF) == (rgb >> 8 & 0xFF) && (rgb >> 8 & 0xFF) == (rgb & 0xFF); }

uint32_t blend(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) out |= (((a >> shift & 0xFF) + (b >> shift & 0xFF)) / 2) << shift;
    return out;
}

// Pixels that belong to no 2 x 2 square of their colour: the thin strokes
// of a page (one-pixel lines, dots, a fine hatch), as against its areas.
std::vector<uint8_t> thin_pixels(const std::vector<uint8_t>& idx) {
    std::vector<uint8_t> area(idx.size(), 0);
    for (int y = 0; y + 1 < kH; ++y)
        for (int x = 0; x + 1 < kW; ++x) {
            const size_t i = size_t(y) * kW + size_t(x);
            const uint8_t c = idx[i];
            if (idx[i + 1] == c && idx[i + kW] == c && idx[i + kW + 1] == c) area[i] = area[i + 1] = area[i + kW] = area[i + kW + 1] = 1;
        }
    for (uint8_t& a : area) a = !a;
    return area;
}

// The cells whose ink is all thin, over one area colour, become Braille
// patterns: a dot for each 4 x 3.5 pixels of the cell that holds the
// chosen line's colour. Cells with two areas in them (an edge) keep their
// blocks.
void braille_cells(const std::vector<uint8_t>& idx, const std::array<uint32_t, 16>& rgb, std::vector<SymbolCell>& cells) {
    const std::vector<uint8_t> thin = thin_pixels(idx);
    constexpr int kPixels = kCellPxW * kCellPxH;
    // Dot (column, row) to its bit: dots 1-3 and 7 down the left, 4-6 and 8 down the right.
    constexpr int kDotBit[2][4] = {{0, 1, 2, 6}, {3, 4, 5, 7}};
    for (int row = 0; row < kAreaRows; ++row)
        for (int col = 0; col < kAreaColumns; ++col) {
            int count[16] = {}, thin_count[16] = {}, area_count[16] = {};
            for (int y = 0; y < kCellPxH; ++y)
                for (int x = 0; x < kCellPxW; ++x) {
                    const size_t i = size_t(row * kCellPxH + y) * kW + size_t(col * kCellPxW + x);
                    ++count[idx[i]];
                    if (thin[i]) ++thin_count[idx[i]];
                    else ++area_count[idx[i]];
                }
            // A colour is an area of the cell when its squares cover a
            // quarter of it; a trace that wiggles through the cell (a minute
            // trace: a few pixels side by side here and there) stays a line.
            unsigned area_colours = 0;
            for (int c = 0; c < 16; ++c)
                if (area_count[c] * 4 >= kPixels) area_colours |= 1u << c;
            if (!area_colours)
                for (int c = 0; c < 16; ++c)
                    if (area_count[c] > 0 && area_count[c] == *std::max_element(area_count, area_count + 16)) {
                        area_colours = 1u << c;
                        break;
                    }
            if (std::popcount(area_colours) > 1) continue;
            const int ground = area_colours ? std::countr_zero(area_colours)
                                            : int(std::max_element(count, count + 16) - count);
            // A hatch fills a good part of the cell with thin pixels: it is
            // the ground's tint, not a line.
            int texture = -1;
            for (int c = 0; c < 16; ++c)
                if (c != ground && thin_count[c] * 4 >= kPixels && (texture < 0 || thin_count[c] > thin_count[texture]))
                    texture = c;
            int line = -1;
            for (int c = 0; c < 16; ++c) {
                if (c == ground || c == texture || count[c] == 0) continue;
                if (line < 0) {
                    line = c;
                    continue;
                }
                // Colours before greys (a trace before the grid), then the finer.
                const bool grey = is_grey(rgb[size_t(c)]), line_grey = is_grey(rgb[size_t(line)]);
                if (grey != line_grey ? !grey : count[c] < count[line]) line = c;
            }
            if (line < 0 && texture < 0) continue;   // one flat colour: the blocks say it already
            const uint32_t bg = texture < 0 ? rgb[size_t(ground)] : blend(rgb[size_t(ground)], rgb[size_t(texture)]);
            SymbolCell& cell = cells[size_t(row) * kAreaColumns + size_t(col)];
            if (line < 0) {
                cell = {U' ', bg, bg, false};
                continue;
            }
            unsigned bits = 0;
            for (int y = 0; y < kCellPxH; ++y)
                for (int x = 0; x < kCellPxW; ++x) {
                    const size_t i = size_t(row * kCellPxH + y) * kW + size_t(col * kCellPxW + x);
                    if (idx[i] == line) bits |= 1u << kDotBit[x * 2 / kCellPxW][y * 4 / kCellPxH];
                }
            cell = {char32_t(0x2800 + bits), rgb[size_t(line)], bg, false};
        }
}

// The row of cells that most of an 8-pixel-high text's rows lie on.
int mostly_row(int y) { return (y + 4) / kCellPxH; }

// Whether a text begins with a frame's corner, or ends with one.
bool starts_with(const PageText& t, uint8_t corner) {
    return !t.vertical && t.size == 1 && !t.text.empty() && uint8_t(t.text[0]) == corner;
}
bool ends_with(const PageText& t, uint8_t corner) {
    const size_t last = t.text.find_last_not_of(' ');
    return !t.vertical && t.size == 1 && last != std::string::npos && uint8_t(t.text[last]) == corner;
}

// A frame's side line: its frame characters and blanks only.
bool side_line(const PageText& t) { return t.text.find_first_not_of(std::string("\xBA ", 2)) == std::string::npos; }

// The commonest colour of the drawn pixels in a rectangle, leaving one out.
int commonest(const std::vector<uint8_t>& drawn, int left, int top, int right, int bottom, int except) {
    int count[16] = {};
    for (int y = std::max(0, top); y <= std::min(kH - 1, bottom); ++y)
        for (int x = std::max(0, left); x <= std::min(kW - 1, right); ++x) ++count[drawn[size_t(y) * kW + size_t(x)]];
    if (except >= 0) count[except & 15] = -1;
    return int(std::max_element(count, count + 16) - count);
}

// Menus drawn with the frame characters (a top line from 201 to 187 and a
// bottom line from 200 to 188 at the same x) as text menus: their lines,
// 12 pixels apart where the cells are 14, each on the next row, the frame
// round them, each line's bar on its row. The texts laid out are marked
// in *used; their cells are owned by `box_owner` in owner_y.
void lay_out_boxes(const std::vector<PageText>& texts, const std::vector<uint8_t>& drawn,
                   const std::array<uint32_t, 16>& rgb, std::vector<SymbolCell>& cells, std::vector<int>& owner_y,
                   int box_owner, std::vector<char>& used) {
    auto cell_at = [&](int row, int col) -> SymbolCell* {
        if (row < 0 || row >= kAreaRows || col < 0 || col >= kAreaColumns) return nullptr;
        owner_y[size_t(row) * kAreaColumns + size_t(col)] = box_owner;
        return &cells[size_t(row) * kAreaColumns + size_t(col)];
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        // A frame's top line may come in pieces (a bar over part of it):
        // its corners say where the box stands.
        const PageText& top = texts[i];
        if (used[i] || !starts_with(top, 201)) continue;
        int right = -1;
        for (const PageText& t : texts)
            if (t.y == top.y && t.x >= top.x && ends_with(t, 187))
                right = std::max(right, t.x + 8 * int(t.text.find_last_not_of(' ')) + 7);
        size_t bottom_at = texts.size();
        for (size_t j = 0; j < texts.size(); ++j)
            if (!used[j] && starts_with(texts[j], 200) && texts[j].x == top.x && texts[j].y > top.y &&
                (bottom_at == texts.size() || texts[j].y < texts[bottom_at].y))
                bottom_at = j;
        if (right < 0 || bottom_at == texts.size()) continue;
        const int left = top.x, top_y = top.y, bottom_y = texts[bottom_at].y;
        const int frame_colour = top.colour & 15;
        std::vector<size_t> top_line, bottom_line;
        std::map<int, std::vector<size_t>> lines;   // by pixel row, in order
        for (size_t k = 0; k < texts.size(); ++k) {
            const PageText& t = texts[k];
            if (used[k] || t.vertical || t.size != 1 || t.y < top_y || t.y > bottom_y || t.x < left || t.x > right)
                continue;
            used[k] = 1;
            if (t.y == top_y) top_line.push_back(k);
            else if (t.y == bottom_y) bottom_line.push_back(k);
            else if (!side_line(t)) lines[t.y].push_back(k);
        }
        // Rows: each line on the row it mostly covers, or the next free one.
        const int top_row = mostly_row(top_y);
        std::vector<int> line_rows;
        int next = top_row + 1;
        for (const auto& [y, members] : lines) {
            line_rows.push_back(std::max(mostly_row(y), next));
            next = line_rows.back() + 1;
        }
        int bottom_row = std::max(mostly_row(bottom_y), next);
        const int shift = std::min(top_row, std::max(0, bottom_row - (kAreaRows - 1)));
        for (int& r : line_rows) r -= shift;
        bottom_row -= shift;
        const int first_row = top_row - shift;
        const int left_col = (left + 4) / kCellPxW, right_col = (right - 3) / kCellPxW;
        const int ground = commonest(drawn, left + 8, top_y + 8, right - 8, bottom_y - 1, -1);
        const uint32_t box_bg = rgb[size_t(ground)], frame_fg = rgb[size_t(frame_colour)];
        for (int r = first_row; r <= bottom_row; ++r)
            for (int c = left_col; c <= right_col; ++c)
                if (SymbolCell* cell = cell_at(r, c)) *cell = {U' ', box_bg, box_bg, true};
        auto write = [&](const PageText& t, int row, uint32_t fg) {
            for (size_t k = 0; k < t.text.size(); ++k) {
                if (t.text[k] == ' ') continue;
                if (SymbolCell* cell = cell_at(row, (t.x + 8 * int(k) + 4) / kCellPxW))
                    *cell = {cp437_to_unicode(uint8_t(t.text[k])), fg, cell->bg, true};
            }
        };
        for (size_t k : top_line) write(texts[k], first_row, rgb[texts[k].colour & 15u]);
        for (size_t k : bottom_line) write(texts[k], bottom_row, rgb[texts[k].colour & 15u]);
        for (int r = first_row + 1; r < bottom_row; ++r)
            for (int c : {left_col, right_col})
                if (SymbolCell* cell = cell_at(r, c)) *cell = {cp437_to_unicode(186), frame_fg, box_bg, true};
        size_t n = 0;
        for (const auto& [y, members] : lines) {
            const int row = line_rows[n++];
            // A line on a bar of its own colour (the highlight): the bar on its row.
            for (size_t k : members) {
                const PageText& t = texts[k];
                const int len = int(t.text.size());
                const int under = commonest(drawn, t.x, t.y, t.x + 8 * len - 1, t.y + 7, t.colour);
                if (under == ground) continue;
                const int ym = std::clamp(t.y + 4, 0, kH - 1);
                auto bar_colour = [&](int x) {
                    const int c = drawn[size_t(ym) * kW + size_t(x)];
                    return c == under || c == (t.colour & 15);
                };
                int xs = std::clamp(t.x, 0, kW - 1), xe = std::clamp(t.x + 8 * len - 1, 0, kW - 1);
                while (xs > left && bar_colour(xs - 1)) --xs;
                while (xe < right && bar_colour(xe + 1)) ++xe;
                for (int c = left_col + 1; c < right_col; ++c)
                    if (xs <= c * kCellPxW + 4 && c * kCellPxW + 4 <= xe)
                        if (SymbolCell* cell = cell_at(row, c)) *cell = {U' ', rgb[size_t(under)], rgb[size_t(under)], true};
            }
            for (size_t k : members) write(texts[k], row, rgb[texts[k].colour & 15u]);
        }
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

std::vector<SymbolCell> symbol_page(const EgaSurface& ega, int page, SymbolSet set, LineArt line_art) {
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
    if (line_art == LineArt::braille) braille_cells(idx, rgb, cells);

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
    const std::vector<PageText>& texts = ega.texts[size_t(page & 1)];
    std::vector<char> used(texts.size(), 0);
    lay_out_boxes(texts, drawn, rgb, cells, owner_y, kFree + 1, used);
    for (size_t ti = 0; ti < texts.size(); ++ti) {
        if (used[ti]) continue;
        const PageText& t = texts[ti];
        const int size = std::max(1, t.size), step = 8 * size, half = 4 * size;
        std::vector<Glyph> glyphs;
        if (!t.vertical) {
            // A large text's characters stand side by side, centred where it stands.
            const int n = int(t.text.size());
            const int first_x = size == 1 ? t.x + half : t.x + n * half - n * kCellPxW / 2 + kCellPxW / 2;
            const int pitch = size == 1 ? step : kCellPxW;
            for (int i = 0; i < n; ++i)
                if (t.text[size_t(i)] != ' ') glyphs.push_back({first_x + i * pitch, t.y + half, uint8_t(t.text[size_t(i)])});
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
