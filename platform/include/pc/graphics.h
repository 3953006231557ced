// The graphics library of the emulated PC: the EGA/VGA 640x350 16-colour
// mode with two pages, behaving as the DOS graphics library did as far as
// the programs rely on it. Everything it draws goes into the planes of the
// machine's EgaSurface, so plane reads through the graphics-controller
// registers and every front end see exactly what was drawn.
//
// The rules, once:
//
// Start. register_driver() makes the built-in EGA/VGA driver available;
// detect() asks the front end whether its display counts as a colour EGA
// with 256 KB or a VGA; init() remembers the text mode in use, sets the
// 640x350 mode and the defaults below. Each returns an error result, which
// result() also gives (once; reading it resets it to none).
// set_graphics_mode() sets the mode again: both pages cleared, the standard
// palette, the defaults. restore_text_mode() goes back to the text mode that
// was active before init(); close() does that and shuts the library down.
//
// Defaults (after init and every set_graphics_mode): active and visual page
// 0; viewport the whole screen (0,0)-(639,349) with clipping; current
// position (0,0); colour 15, background 0; solid fill in colour 15; solid
// lines of normal thickness; text horizontal, size 1, justified left/top;
// the standard EGA palette.
//
// Coordinates. Every drawing call takes coordinates relative to the
// viewport's top-left corner; x grows to the right, y downwards. With
// clipping on, nothing is drawn outside the viewport; with clipping off,
// drawing still stops at the screen's edges. A rectangle's corners may be
// given in either order (a viewport's must be in order); both edges are
// included.
//
// Current position (CP), viewport-relative. set_viewport, clear_viewport and
// clear_page put it at (0,0). move_to, move_rel, line_to and line_rel move
// it to their end point. out_text moves it by the text's width only when the
// text is horizontal and left-justified; any other justification, and
// vertical text, leave it where it was. out_text_xy, line, bar, put_pixel
// and put_image never move it.
//
// Colours are palette indices 0-15. Drawing uses the colour; bar uses the
// fill. The background is palette index 0: clear_page, clear_viewport and
// the empty fill paint index 0, and set_background_colour(c) sets palette
// entry 0 to the standard palette's value of colour c.
//
// Fill patterns are 8x8 and tied to the screen, not to the bar: row y & 7 of
// the pattern, bit 7 - (x & 7) (the leftmost pixel in the top bit); a set
// bit paints the fill colour, a clear bit the background. The interleave
// pattern alternates the rows 0xCC (even y) and 0x33 (odd y).
//
// Lines are one pixel wide (normal) or three (thick: the neighbours across
// the major axis too), both end points included. The 16-bit line pattern
// starts afresh with each line at its first point, bit 15 first, one bit a
// pixel along the line; the dotted style is 0xCCCC.
//
// Text is the 8x8 CP437 font, all 256 characters, scaled by the size (1-10).
// Text is transparent: only the glyphs' pixels are painted, in the colour.
// A string is a block text_width() wide and text_height() high (horizontal),
// or text_height() wide and text_width() high (vertical: the characters
// turned a quarter to the left, so the text runs upwards, the first
// character at the bottom). Justification places that block at (x, y):
//   horizontal left: block starts at x;   centre: starts at x - width/2;
//     right: block ends at x (its last pixel column is x).
//   vertical top:    block starts at y;   centre: starts at y - height/2;
//     bottom: block ends at y (its last pixel row is y).
// Vertical text takes the same settings, turned with it: the horizontal
// justification places the block across x with the glyphs' feet (their right
// side after turning) as the base: left ends the block at x, centre starts
// it at x - 4 x size, right starts it at x; the vertical justification places
// the run along y as above (bottom: the text starts at y and runs up).
//
// Images (get_image/put_image) hold a rectangle of all four planes: a
// 4-byte header (width - 1, height - 1, little-endian 16-bit) and then, row
// by row, the row's bytes of plane 0, 1, 2 and 3, bits left-aligned.
// image_size() gives the bytes needed; allocate_image() takes them from the
// image memory, which can run out (Faults::image_memory_bytes): the buffer
// then comes back empty, so a caller can report it.
//
// Texts drawn are remembered per page with their place, colour and
// direction (texts()), for front ends that show a page's words as
// characters. A clear, a bar or an image put forgets the characters it
// paints half of (half the cell's columns and half its rows, or more); a new character forgets an older one on exactly its
// cell; any mode set (the library's or the BIOS's) forgets them all. Pixels
// drawn by other means (lines, the register model) leave them. A saved
// image keeps the texts wholly inside it, and putting it back (copy)
// brings them back with its pixels. record_text() remembers a text whose
// pixels came by other means (a picture shown through the planes).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/video.h"

namespace pc {

class Machine;

enum class GraphicsError {
    none = 0,
    not_initialised,   // drawing asked for before init()
    not_detected,      // no adapter to initialise
    driver_refused,    // the driver could not be registered
    mode_refused,      // the 640x350 mode could not be set
    invalid_argument,  // a bad viewport, page, colour, style or size: ignored
    no_memory,         // image memory exhausted
};
const char* graphics_error_text(GraphicsError e);

enum class Adapter { none, ega_colour };  // ega_colour: a colour EGA with 256 KB or a VGA

enum class HorizontalJustify { left = 0, centre = 1, right = 2 };
enum class VerticalJustify { bottom = 0, centre = 1, top = 2 };
enum class TextDirection { horizontal = 0, vertical = 1 };

enum class FillStyle { empty = 0, solid = 1, interleave = 9, user = 12 };
enum class LineStyle { solid = 0, dotted = 1, user = 4 };
enum class LineThickness { normal = 1, thick = 3 };
// How put_image combines the image with the screen.
enum class ImageOp { copy, xor_with, or_with, and_with, inverted };

using Palette = std::array<uint8_t, 16>;   // 6-bit EGA values, rgbRGB
using FillPattern = std::array<uint8_t, 8>; // rows top to bottom, bit 7 leftmost

struct Viewport {
    int left = 0, top = 0, right = EgaSurface::kWidth - 1, bottom = EgaSurface::kHeight - 1; // screen coordinates
    bool clip = true;
};
struct FillSettings {
    FillStyle style = FillStyle::solid;
    int colour = 15;
};
struct LineSettings {
    LineStyle style = LineStyle::solid;
    uint16_t pattern = 0xFFFF;             // the pattern in use (0xCCCC when dotted)
    LineThickness thickness = LineThickness::normal;
};
struct TextSettings {
    TextDirection direction = TextDirection::horizontal;
    int size = 1;
    HorizontalJustify horizontal = HorizontalJustify::left;
    VerticalJustify vertical = VerticalJustify::top;
};

// Memory for one saved rectangle. Moves, never copies; gives its bytes back
// to the image memory when destroyed or reset.
class ImageBuffer {
public:
    ImageBuffer() = default;
    ImageBuffer(ImageBuffer&&) noexcept = default;
    ImageBuffer& operator=(ImageBuffer&& other) noexcept;
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;
    ~ImageBuffer() { reset(); }
    bool empty() const { return bytes_.empty(); }
    std::size_t size() const { return bytes_.size(); }
    const uint8_t* data() const { return bytes_.data(); }
    uint8_t* data() { return bytes_.data(); }
    void reset();   // free it

private:
    friend class Graphics;
    std::vector<uint8_t> bytes_;
    std::vector<PageText> texts_;            // relative to the rectangle's corner
    std::shared_ptr<std::size_t> in_use_;   // the image memory's count of bytes lent
};

class Graphics {
public:
    explicit Graphics(Machine& m);
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // Failures a test can ask for.
    struct Faults {
        bool refuse_driver = false;   // register_driver fails
        bool refuse_mode = false;     // init / set_graphics_mode fail to set the mode
        std::size_t image_memory_bytes = std::numeric_limits<std::size_t>::max(); // all image buffers together
    } faults;

    // --- Start and end ---
    GraphicsError register_driver();
    Adapter detect() const;
    GraphicsError init(Adapter adapter);
    GraphicsError set_graphics_mode();
    void restore_text_mode();         // the text mode active before init(); the library stays set up
    void close();                     // restore_text_mode and shut down (init again to draw)
    bool initialised() const { return initialised_; }
    GraphicsError result();           // the last error, then none
    int max_x() const { return EgaSurface::kWidth - 1; }
    int max_y() const { return EgaSurface::kHeight - 1; }
    int max_colour() const { return 15; }

    // --- Pages ---
    void set_active_page(int page);   // 0 or 1: the page drawn on
    int active_page() const;
    void set_visual_page(int page);   // 0 or 1: the page shown
    int visual_page() const;
    void clear_page();                // the active page to the background; CP (0,0); viewport kept

    // --- Viewport ---
    void set_viewport(int left, int top, int right, int bottom, bool clip);  // screen coordinates
    Viewport viewport() const { return view_; }
    void clear_viewport();            // to the background; CP (0,0)

    // --- Current position ---
    int x() const { return cp_x_; }
    int y() const { return cp_y_; }
    void move_to(int x, int y);
    void move_rel(int dx, int dy);
    void line_to(int x, int y);
    void line_rel(int dx, int dy);

    // --- Colours ---
    void set_colour(int colour);
    int colour() const { return colour_; }
    void set_background_colour(int colour);
    int background_colour() const { return background_; }

    // --- Fills and bars ---
    void set_fill_style(FillStyle style, int colour);  // user: the last user pattern
    void set_fill_pattern(const FillPattern& pattern, int colour);  // style user
    FillSettings fill_settings() const { return fill_; }
    FillPattern fill_pattern() const { return user_pattern_; }     // the user pattern
    void bar(int left, int top, int right, int bottom);            // filled, no outline

    // --- Lines ---
    void set_line_style(LineStyle style, uint16_t user_pattern = 0xFFFF,
                        LineThickness thickness = LineThickness::normal);
    LineSettings line_settings() const { return line_; }
    void line(int x1, int y1, int x2, int y2);
    void rectangle(int left, int top, int right, int bottom);      // outline in the line style

    // --- Pixels ---
    void put_pixel(int x, int y, int colour);   // clipped like any drawing
    int get_pixel(int x, int y) const;          // 0 off the screen

    // --- Images ---
    std::size_t image_size(int left, int top, int right, int bottom) const;
    ImageBuffer allocate_image(std::size_t bytes);  // empty when the image memory cannot serve it
    // Saves the rectangle (off-screen pixels read 0). false (nothing saved)
    // when the buffer is smaller than image_size().
    bool get_image(int left, int top, int right, int bottom, ImageBuffer& into) const;
    // The image's top-left corner at (x, y); clipped like any drawing.
    void put_image(int x, int y, const ImageBuffer& image, ImageOp op = ImageOp::copy);

    // --- Palette ---
    Palette palette() const;
    void set_palette(int index, int ega_value);
    void set_all_palette(const Palette& palette);
    static Palette default_palette() { return EgaSurface::kDefaultPalette; }

    // --- Text ---
    void set_text_justify(HorizontalJustify horizontal, VerticalJustify vertical);
    void set_text_style(TextDirection direction, int size = 1);
    TextSettings text_settings() const { return text_; }
    int text_width(std::string_view text) const;    // along the text: 8 x size a character
    int text_height(std::string_view text) const;   // across it: 8 x size
    void out_text(std::string_view text);           // at the CP
    void out_text_xy(int x, int y, std::string_view text);

    // --- Texts of a page, for front ends ---
    const std::vector<PageText>& texts(int page) const;
    // A text standing in pixels that came by other means, remembered on a
    // page as a drawn one would be (screen coordinates, not clipped).
    void record_text(int page, const PageText& text);

private:
    struct Rect { int left, top, right, bottom; };   // screen coordinates, inclusive
    bool ready();
    Rect clip_rect() const;
    void reset_state();
    void draw_text(int x, int y, std::string_view text);
    void plot(int x, int y, uint8_t colour);         // screen coordinates, clipped
    void span(int y, int x1, int x2, uint8_t colour); // screen coordinates, clipped, x1 <= x2
    void fill_rect(const Rect& r, const uint8_t* pattern, uint8_t fg);
    void forget_texts(const Rect& r);
    void remember_text(int x, int y, std::string_view text, const Rect& clip);
    void add_text(int page, const PageText& text, const Rect& clip);

    Machine& m_;
    bool registered_ = false;
    bool initialised_ = false;
    int text_mode_before_ = kModeText80;
    GraphicsError error_ = GraphicsError::none;
    Viewport view_;
    int cp_x_ = 0, cp_y_ = 0;
    int colour_ = 15, background_ = 0;
    FillSettings fill_;
    FillPattern user_pattern_{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    LineSettings line_;
    TextSettings text_;
    std::shared_ptr<std::size_t> image_in_use_ = std::make_shared<std::size_t>(0);
};

// The 8x8 font: 8 bytes a character, top row first, bit 7 leftmost.
const std::array<uint8_t, 256 * 8>& font_8x8();

} // namespace pc
