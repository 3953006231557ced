// A PNG file read back for tests: its size, pixels (0x00RRGGBB) and the
// pixel aspect it states.
#pragma once
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pc::testing {

// Holds one decoded image, row by row from the top; ok stays false and the rest empty unless the
// whole file was read. A caller checks ok first, then keeps x and y inside width and height, since
// at() tests no bounds.
struct PngFile {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t phys_x = 0, phys_y = 0;   // pixels per unit, 0 when not stated
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

inline PngFile read_png_file(const std::string& path) {
    PngFile out;
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Errors inside libpng jump back to this test, so a damaged file returns an empty result,
    // without the rows already read.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(fp);
        return PngFile{};
    }
    png_init_io(png, fp);
    png_read_info(png, info);
    // These transforms bring palette and grey images to three channels, which the pixel loop's
    // step of 3 relies on; the update after them makes the row size match.
    png_set_strip_alpha(png);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    out.width = int(png_get_image_width(png, info));
    out.height = int(png_get_image_height(png, info));
    png_uint_32 px = 0, py = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &px, &py, &unit)) {
        out.phys_x = px;
        out.phys_y = py;
    }
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    for (int y = 0; y < out.height; ++y) {
        png_read_row(png, row.data(), nullptr);
        // Bytes 12 34 56 in hex become 0x00123456.
        for (int x = 0; x < out.width; ++x)
            out.pixels.push_back(uint32_t(row[size_t(x) * 3]) << 16 | uint32_t(row[size_t(x) * 3 + 1]) << 8 |
                                 row[size_t(x) * 3 + 2]);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(fp);
    out.ok = true;
    return out;
}

} // namespace pc::testing
