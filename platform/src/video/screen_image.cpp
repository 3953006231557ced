// The screen as the monitor showed it, as pixels.
#include "pc/screen_image.h"

#include <algorithm>

#include "pc/graphics.h"
#include "pc/host_file.h"
#include "pc/machine.h"

namespace pc {

namespace {

// The text mode's 16 colours: the standard palette, whatever a program set
// for the graphics mode (every mode set restores it).
std::array<uint32_t, 16> text_colours() {
    std::array<uint32_t, 16> rgb{};
    for (size_t i = 0; i < 16; ++i) rgb[i] = EgaSurface::ega_to_rgb(EgaSurface::kDefaultPalette[i]);
    return rgb;
}

// Scan lines of the cursor in a cell of height lines. The programs set the
// shape in the 8-line units of the colour adapter (6-7 the underline, 0-7
// the block); as the EGA's BIOS did, lines in the lower half keep their
// distance from the cell's bottom, so the underline stays under the letters.
int cursor_line(int line, int height) {
    if (height == 8 || line >= 8) return std::min(line, height - 1);
    return line < 4 ? line : height - (8 - line) - 1;
}

void render_text(const Machine& m, BlinkPhase phase, ScreenImage& image) {
    static const std::array<uint32_t, 16> colours = text_colours();
    const TextScreen& text = m.text;
    const int cell_h = text_cell_height(m);
    const uint8_t* font = cell_h == 14 ? font_8x14().data() : font_8x8().data();
    for (int row = 1; row <= text.rows(); ++row) {
        for (int col = 1; col <= TextScreen::kColumns; ++col) {
            const Cell cell = text.at(col, row);
            const uint32_t bg = colours[(cell.attr >> 4) & 7];
            const uint32_t fg = (cell.attr & 0x80) && !phase.characters_shown ? bg : colours[cell.attr & 15];
            const uint8_t* glyph = font + size_t(cell.ch) * size_t(cell_h);
            for (int line = 0; line < cell_h; ++line) {
                uint32_t* out = &image.pixels[size_t((row - 1) * cell_h + line) * size_t(image.width) +
                                              size_t(col - 1) * 8];
                const uint8_t bits = glyph[line];
                for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
            }
        }
    }
    if (!phase.cursor_shown || text.cursor_hidden()) return;
    if (text.cursor_col < 1 || text.cursor_col > TextScreen::kColumns || text.cursor_row < 1 ||
        text.cursor_row > text.rows())
        return;
    const int first = cursor_line(text.cursor_start & 0x1F, cell_h);
    const int last = cursor_line(text.cursor_end & 0x1F, cell_h);
    // The cursor takes the colour of the character under it.
    const uint32_t colour = colours[text.at(text.cursor_col, text.cursor_row).attr & 15];
    for (int line = first; line <= last; ++line) {
        uint32_t* out = &image.pixels[size_t((text.cursor_row - 1) * cell_h + line) * size_t(image.width) +
                                      size_t(text.cursor_col - 1) * 8];
        std::fill(out, out + 8, colour);
    }
}

void render_graphics(const Machine& m, ScreenImage& image) {
    const EgaSurface& ega = m.ega;
    std::array<uint32_t, 16> colours{};
    for (size_t i = 0; i < 16; ++i) colours[i] = EgaSurface::ega_to_rgb(ega.palette[i]);
    const int page = ega.visual_page;
    const uint8_t* planes[4] = {ega.plane(page, 0), ega.plane(page, 1), ega.plane(page, 2), ega.plane(page, 3)};
    for (int y = 0; y < EgaSurface::kHeight; ++y) {
        uint32_t* out = &image.pixels[size_t(y) * size_t(image.width)];
        const size_t line = size_t(y) * EgaSurface::kBytesPerLine;
        for (int b = 0; b < EgaSurface::kBytesPerLine; ++b) {
            const uint8_t p0 = planes[0][line + size_t(b)], p1 = planes[1][line + size_t(b)];
            const uint8_t p2 = planes[2][line + size_t(b)], p3 = planes[3][line + size_t(b)];
            for (int bit = 7; bit >= 0; --bit) {
                const int index = ((p0 >> bit) & 1) | (((p1 >> bit) & 1) << 1) | (((p2 >> bit) & 1) << 2) |
                                  (((p3 >> bit) & 1) << 3);
                *out++ = colours[size_t(index)];
            }
        }
    }
}

} // namespace

BlinkPhase blink_phase_at(uint64_t ms) {
    return {(ms / kCharacterBlinkMs) % 2 == 0, (ms / kCursorBlinkMs) % 2 == 0};
}

int text_cell_height(const Machine& m) { return m.text.rows() > 25 ? 8 : 14; }

bool screen_blinks(const Machine& m) {
    if (m.video_mode() == kModeEga640x350) return false;
    if (!m.text.cursor_hidden()) return true;
    for (const Cell& c : m.text.cells())
        if (c.attr & 0x80) return true;
    return false;
}

void render_screen(const Machine& m, BlinkPhase phase, ScreenImage& image) {
    const bool graphics = m.video_mode() == kModeEga640x350;
    image.width = EgaSurface::kWidth;
    image.height = graphics ? EgaSurface::kHeight : std::max(EgaSurface::kHeight, m.text.rows() * text_cell_height(m));
    image.pixels.assign(size_t(image.width) * size_t(image.height), 0);
    if (graphics)
        render_graphics(m, image);
    else
        render_text(m, phase, image);
}

// Written under a temporary name and renamed when whole, by the host-file
// rule: a full disk leaves no half picture, and a device or FIFO at the
// name is refused, not written into.
bool write_screenshot(const Machine& m, const std::string& path, std::string* error) {
    ScreenImage image;
    render_screen(m, BlinkPhase{}, image);
    hostfile::Replacement file(path, {true, "part"});
    std::string why;
    if (file.ok()) {
        if (write_png_image(image, true, file.temp_path(), &why))
            file.commit();
        else
            file.fail(why);
    }
    if (!file.ok() && error) *error = file.error();
    return file.ok();
}

} // namespace pc
