// A graphics page as a PNG picture, through the palette.
#include <png.h>

#include <cstdio>
#include <vector>

#include "pc/headless.h"

namespace pc {

bool write_png(const Machine& m, int page, const std::string& path) {
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    std::vector<png_byte> row(size_t(EgaSurface::kWidth) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, EgaSurface::kWidth, EgaSurface::kHeight, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < EgaSurface::kHeight; ++y) {
        for (int x = 0; x < EgaSurface::kWidth; ++x) {
            uint32_t rgb = EgaSurface::ega_to_rgb(m.ega.palette[size_t(m.ega.pixel(page, x, y))]);
            row[size_t(x) * 3] = png_byte(rgb >> 16);
            row[size_t(x) * 3 + 1] = png_byte(rgb >> 8);
            row[size_t(x) * 3 + 2] = png_byte(rgb);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(fp) == 0;
}

} // namespace pc
