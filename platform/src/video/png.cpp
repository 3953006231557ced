// Pictures as PNG files: a graphics page through the palette, the screen.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pc/headless.h"
#include "pc/screen_image.h"

namespace pc {

namespace {

void on_png_error(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error && error->empty()) *error = message;
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

} // namespace

bool write_png_image(const ScreenImage& image, bool monitor_shape, const std::string& path, std::string* error) {
    std::string reason;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return fail(std::strerror(errno));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return fail("out of memory");
    }
    std::vector<png_byte> row(size_t(image.width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return fail(reason.empty() ? "cannot write the picture" : reason);
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The monitor showed every picture 4:3: pixels of the ratio (4 / width)
    // to (3 / height), given as pixels per unit the other way round.
    if (monitor_shape) png_set_pHYs(png, info, png_uint_32(3 * image.width), png_uint_32(4 * image.height), PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint32_t rgb = image.at(x, y);
            row[size_t(x) * 3] = png_byte(rgb >> 16);
            row[size_t(x) * 3 + 1] = png_byte(rgb >> 8);
            row[size_t(x) * 3 + 2] = png_byte(rgb);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    const bool written = std::fflush(fp) == 0 && !std::ferror(fp);
    const int saved_errno = errno;
    if (std::fclose(fp) != 0 || !written) return fail(std::strerror(written ? errno : saved_errno));
    return true;
}

bool write_png(const Machine& m, int page, const std::string& path) {
    ScreenImage image;
    image.pixels.resize(size_t(image.width) * size_t(image.height));
    for (int y = 0; y < EgaSurface::kHeight; ++y)
        for (int x = 0; x < EgaSurface::kWidth; ++x)
            image.pixels[size_t(y) * size_t(image.width) + size_t(x)] =
                EgaSurface::ega_to_rgb(m.ega.palette[size_t(m.ega.pixel(page, x, y))]);
    return write_png_image(image, true, path);
}

} // namespace pc
