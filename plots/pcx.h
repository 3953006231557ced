// ZSoft PCX pictures of the 640x350 16-colour screen: the writer behind the
// S key of the plots, the reader that shows the built-in pictures, and the
// plane-level access to display memory both go through.
//
// A file holds a 128-byte header (16-entry palette as R, G, B bytes) and
// run-length encoded scan lines, each the 80 bytes of plane 0, then planes 1,
// 2 and 3. A byte with both top bits set is a count (low six bits) for the
// byte after it; runs may run on from one plane into the next, never into the
// next line.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/tellux.h"
#include "pc/video.h"

namespace tellux {

constexpr size_t kPcxHeaderBytes = 128;
constexpr int kPcxLineBytes = 4 * pc::EgaSurface::kBytesPerLine;   // the four planes of one scan line

// A 6-bit EGA colour value (rgbRGB) as the file's R, G, B (0, 85, 170, 255),
// and back (levels taken as byte / 85).
std::array<uint8_t, 3> pcx_rgb_of_ega(uint8_t ega);
uint8_t ega_of_pcx_rgb(uint8_t r, uint8_t g, uint8_t b);

// The header: x1, y1, x2 and ymax as given, 640 x 350, the palette, four
// planes of 80 bytes a line, 9 at offset 68 and screen_value at offset 70
// (485 in saved pages, 350 in the built-in pictures).
std::array<uint8_t, kPcxHeaderBytes> pcx_header(int x1, int y1, int x2, int ymax,
                                                const std::array<uint8_t, 16>& palette, int screen_value);

// Appends the run-length encoding of one line's bytes to out.
void encode_pcx_line(std::span<const uint8_t> line, std::vector<uint8_t>& out);

// The screen line a saved page's row y comes from, for a rectangle ending at
// y2: the top rows repeat line 10 and the last eight repeat line y2 - 9, so
// that the key bars' texts are never saved.
int pcx_source_line(int y, int y2);

// Display memory through the EGA registers, 80 * y bytes into a plane for
// line y; page 1 lies 0x8000 further.
// n bytes of a plane from the address on (read map select, read mode 0, the
// bytes read in a row).
void read_plane_bytes(pc::EgaSurface& ega, uint32_t address, int plane, int page, uint8_t* out, size_t n);
// Loads the latches at the address, selects the plane in the map mask and
// writes, so that the function in the data-rotate register (OR while a
// picture is shown) combines the value with what the plane held.
void write_plane_byte(pc::EgaSurface& ega, uint32_t address, int plane, uint8_t value, int page);

// The bytes of a saved page: the rectangle (x1, y1)-(x2, y2) of a page with
// the palette in use, the key bars' rows left out as pcx_source_line says.
std::vector<uint8_t> encode_screen_pcx(Tellux& t, int x1, int y1, int x2, int y2, int page);

// Saves the rectangle (x1, y1)-(x2, y2) of a page, with the palette in use,
// as a PCX file on a DOS path. 1 written; -1 the file cannot be created;
// -2 a write or the close failed (a full disk): the partial file is removed.
int write_screen_pcx(Tellux& t, int x1, int y1, int x2, int y2, const char* path, int page);

// The built-in pictures' form of a whole page: Ymax 349 and 350 lines.
std::vector<uint8_t> encode_pcx_picture(const pc::EgaSurface& ega, int page,
                                        const std::array<uint8_t, 16>& palette);

// Shows a PCX picture on a page (ORed onto it: the page is expected cleared)
// and loads its palette. The picture is always taken as 640 x 350; data that
// ends early leaves the rest of the page as it was. false, with nothing
// changed, when the bytes are no 4-plane 16-colour PCX header.
bool show_pcx_image(pc::EgaSurface& ega, std::span<const uint8_t> image, int page);

// A picture decoded once and shown again and again (the built-in pictures:
// the map comes with every V). show() leaves the page, the palette and the
// registers as show_pcx_image of the same bytes would, without going
// through the registers byte by byte.
class DecodedPcx {
public:
    explicit DecodedPcx(std::span<const uint8_t> image);
    bool show(pc::EgaSurface& ega, int page) const;

private:
    bool valid_ = false;
    std::array<uint8_t, 16> palette_{};
    std::array<std::vector<uint8_t>, 4> planes_;   // as the picture lays them on a blank page
};

} // namespace tellux
