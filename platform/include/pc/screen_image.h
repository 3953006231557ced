// The screen as the monitor showed it, as pixels: the text cells drawn from
// the text font with the cursor and blinking, or the visual graphics page
// through the palette. The window draws this picture and a screenshot holds
// it, so both show the same.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

class Machine;

// The EGA's 640 x 350: 80 x 25 cells of 8 x 14, 80 x 43 cells of 8 x 8
// (344 lines, the rest black) or the graphics mode. The 50-line mode of a
// VGA, 8 x 8 cells, is 400 lines high.
struct ScreenImage {
    int width = 640, height = 350;
    std::vector<uint32_t> pixels;   // 0x00RRGGBB, row by row
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Where the blinking stands: characters with attribute bit 7 and the cursor
// blink, each in its own rhythm.
struct BlinkPhase {
    bool characters_shown = true;
    bool cursor_shown = true;
};

// The blink phase at a time in milliseconds, as the EGA's field counter
// gave it at 60 fields a second: the cursor changes every 8 fields, blinking
// characters every 16.
BlinkPhase blink_phase_at(uint64_t ms);
constexpr uint64_t kCursorBlinkMs = 133, kCharacterBlinkMs = 267;

// Pixel rows of a text cell in the current text mode: 14 for 25 rows, 8 for
// the 43/50-line mode.
int text_cell_height(const Machine& m);
// Whether the picture changes with the blink phase (a text mode with the
// cursor shown, or with blinking characters).
bool screen_blinks(const Machine& m);

// Draws the visible state of m into image (sized as the mode needs).
void render_screen(const Machine& m, BlinkPhase phase, ScreenImage& image);

// The 8x14 CP437 text font: 14 bytes a character, top row first, bit 7 leftmost.
const std::array<uint8_t, 256 * 14>& font_8x14();

// An image as an RGB PNG (libpng). With monitor_shape the file says the
// pixels' aspect ratio, so a viewer that honours it shows the picture 4:3 as
// on the monitor (a 640 x 350 picture's pixels are taller than wide). On
// failure false, and *error (when given) says why.
bool write_png_image(const ScreenImage& image, bool monitor_shape, const std::string& path,
                     std::string* error = nullptr);
// The screen as it stands now (blinking characters and the cursor shown),
// replacing a file only as pc/host_file.h allows; *error names the file.
bool write_screenshot(const Machine& m, const std::string& path, std::string* error = nullptr);

} // namespace pc
