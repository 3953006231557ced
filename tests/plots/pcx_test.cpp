// PCX pictures: the run-length code, the header and palette, the page writer
// (also read back by an independent reader) and the picture reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "pillow.h"
#include "plots/pcx.h"
#include "tellux_test.h"

using namespace telluxtest;
using tellux::encode_pcx_line;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes encoded(const Bytes& line) {
    Bytes out;
    encode_pcx_line(line, out);
    return out;
}

TEST(PcxEncode, RunsAndLoneBytes) {
    struct Case {
        const char* what;
        Bytes line, code;
    };
    Bytes five_runs;
    for (int i = 0; i < 5; ++i) five_runs.insert(five_runs.end(), {0xFF, 0x12});
    five_runs.insert(five_runs.end(), {0xC5, 0x12});
    const Case cases[] = {
        {"a row of 320 equal bytes: five runs of 63 and one of 5", Bytes(320, 0x12), five_runs},
        {"a lone byte with both top bits set", {0xC5}, {0xC1, 0xC5}},
        {"a lone byte below 0xC0", {0x3F}, {0x3F}},
        {"0xBF still stands for itself", {0xBF, 0x00}, {0xBF, 0x00}},
        {"two equal bytes are a run", {0x07, 0x07, 0x08}, {0xC2, 0x07, 0x08}},
        {"63 is the longest run", Bytes(64, 0xC0), {0xFF, 0xC0, 0xC1, 0xC0}},
    };
    for (const auto& c : cases) EXPECT_EQ(encoded(c.line), c.code) << c.what;
}

TEST(PcxPalette, EgaValuesBecomeFourLevelsAndComeBack) {
    using Rgb = std::array<uint8_t, 3>;
    EXPECT_EQ(tellux::pcx_rgb_of_ega(63), (Rgb{255, 255, 255}));   // white
    EXPECT_EQ(tellux::pcx_rgb_of_ega(56), (Rgb{85, 85, 85}));      // dark grey
    EXPECT_EQ(tellux::pcx_rgb_of_ega(20), (Rgb{170, 85, 0}));      // brown
    EXPECT_EQ(tellux::pcx_rgb_of_ega(4), (Rgb{170, 0, 0}));
    EXPECT_EQ(tellux::ega_of_pcx_rgb(85, 0, 0), 0x20);             // the start-up picture's dark red
    for (int ega = 0; ega < 64; ++ega) {
        const auto rgb = tellux::pcx_rgb_of_ega(uint8_t(ega));
        EXPECT_EQ(tellux::ega_of_pcx_rgb(rgb[0], rgb[1], rgb[2]), ega);
    }
}

// A page with something in every band the writer treats apart: the two key
// bars with text-like marks, the body with a pattern that differs line by line.
void draw_test_page(pc::EgaSurface& ega, int page) {
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            int colour = (x / 16 + y / 7) % 16;
            if (y < 10 || y >= 339) colour = 7;                            // key bars
            if ((y < 8 || y >= 341) && x % 9 < 3) colour = 0;              // their texts
            ega.set_pixel(page, x, y, colour);
        }
}

TEST(WriteScreenPcx, SavedPageHeaderRowsAndIndependentReader) {
    Session run;
    auto& t = run.t();
    auto& ega = run.machine().ega;
    draw_test_page(ega, 1);
    ega.palette[3] = 0x2A;   // the palette in use is saved
    ASSERT_EQ(tellux::write_screen_pcx(t, 0, 0, 639, 349, "C:\\PLOT.PCX", 1), 1);

    const std::string file = run.read_file('C', "PLOT.PCX");
    ASSERT_GT(file.size(), 128u);
    const Bytes expected_start = {10, 5, 1, 1, 0, 0, 0, 0, 0x7F, 2, 0x5C, 1, 0x80, 2, 0x5E, 1};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 16), expected_start);
    const Bytes entry3 = {85, 170, 85};        // 0x2A: rgbRGB 101010
    EXPECT_EQ(Bytes(file.begin() + 16 + 9, file.begin() + 16 + 12), entry3);
    EXPECT_EQ(uint8_t(file[16 + 45]), 255);    // entry 15 white
    const Bytes expected_tail = {0, 4, 80, 0, 9, 0, 0xE5, 1};
    EXPECT_EQ(Bytes(file.begin() + 64, file.begin() + 72), expected_tail);
    EXPECT_EQ(std::string(file.begin() + 72, file.begin() + 128), std::string(56, '\0'));

    // Rows 0-9 are screen line 10, rows 341-348 line 340: no key text.
    auto source = [](int y) { return y < 10 ? 10 : y > 340 ? 340 : y; };
    const auto pixels = pillow::read(run.file('C', "PLOT.PCX"));
    ASSERT_TRUE(pixels.ok) << pixels.error;
    ASSERT_EQ(pixels.width, 640);
    ASSERT_EQ(pixels.height, 349);
    int wrong = 0;
    for (int y = 0; y < 349; ++y)
        for (int x = 0; x < 640; ++x) wrong += pixels.at(x, y) != ega.pixel(1, x, source(y));
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(pixels.palette_rgb(3), 0x55AA55u);
}

TEST(WriteScreenPcx, AFileThatCannotBeMadeOrFilledIsNotLeftBehind) {
    Session run;
    const auto full = run.pc.make_drive('A', pc::Media::removable, 2048);
    run.pc.make_drive('L', pc::Media::cdrom);
    auto& t = run.t();
    draw_test_page(run.machine().ega, 1);

    EXPECT_EQ(tellux::write_screen_pcx(t, 0, 0, 639, 349, "L:\\PLOT.PCX", 1), -1);   // read-only drive
    EXPECT_EQ(tellux::write_screen_pcx(t, 0, 0, 639, 349, "Q:\\PLOT.PCX", 1), -1);   // no such drive
    EXPECT_EQ(tellux::write_screen_pcx(t, 0, 0, 639, 349, "A:\\PLOT.PCX", 1), -2);   // disk full
    EXPECT_TRUE(std::filesystem::is_empty(full));
}

TEST(PlaneBytes, ReadThroughTheReadMapAndWriteThroughMaskAndLatches) {
    pc::EgaSurface ega;
    auto read_plane_byte = [&ega](uint32_t address, int plane, int page) {
        uint8_t b = 0xEE;
        tellux::read_plane_bytes(ega, address, plane, page, &b, 1);
        return b;
    };
    ega.plane(1, 2)[80 * 5 + 3] = 0x5A;
    EXPECT_EQ(read_plane_byte(80 * 5 + 3, 2, 1), 0x5A);
    EXPECT_EQ(read_plane_byte(80 * 5 + 3, 2, 0), 0x00);
    EXPECT_EQ(read_plane_byte(80 * 5 + 3, 1, 1), 0x00);

    // With the OR function a write adds to what the plane held, and only the
    // selected plane changes.
    ega.port_out(pc::EgaSurface::kGraphicsIndex, 3);
    ega.port_out(pc::EgaSurface::kGraphicsData, 0x10);
    tellux::write_plane_byte(ega, 80 * 5 + 3, 2, 0x81, 1);
    EXPECT_EQ(ega.plane(1, 2)[80 * 5 + 3], 0xDB);
    for (int plane : {0, 1, 3}) EXPECT_EQ(ega.plane(1, plane)[80 * 5 + 3], 0) << plane;
    EXPECT_EQ(ega.plane(0, 2)[80 * 5 + 3], 0);
}

TEST(ShowPcxImage, APictureComesBackWithItsPalette) {
    pc::EgaSurface drawn;
    draw_test_page(drawn, 0);
    auto palette = pc::EgaSurface::kDefaultPalette;
    palette[4] = 0x20;
    const Bytes picture = tellux::encode_pcx_picture(drawn, 0, palette);
    EXPECT_EQ(picture[10], 0x5D);   // Ymax 349
    EXPECT_EQ(picture[11], 1);
    EXPECT_EQ(picture[70], 0x5E);   // 350
    EXPECT_EQ(picture[71], 1);

    pc::EgaSurface shown;
    ASSERT_TRUE(tellux::show_pcx_image(shown, picture, 1));
    EXPECT_EQ(shown.palette, palette);
    for (int plane = 0; plane < 4; ++plane)
        EXPECT_TRUE(std::equal(drawn.plane(0, plane), drawn.plane(0, plane) + 28000, shown.plane(1, plane))) << plane;
    for (int plane = 0; plane < 4; ++plane)
        EXPECT_TRUE(std::all_of(shown.plane(0, plane), shown.plane(0, plane) + 28000, [](uint8_t b) { return b == 0; }));

    // The registers are as drawing expects them afterwards: replace, all planes.
    shown.memory_write(0, 0x00);
    for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(shown.plane(0, plane)[0], 0) << plane;
    shown.memory_write(1, 0xFF);
    for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(shown.plane(0, plane)[1], 0xFF) << plane;
}

Bytes header_only() {
    const auto h = tellux::pcx_header(0, 0, 639, 349, pc::EgaSurface::kDefaultPalette, 350);
    return Bytes(h.begin(), h.end());
}

TEST(ShowPcxImage, BrokenPicturesStayInsideThePage) {
    // A run longer than what is left of a line ends with the line; the next
    // byte starts line 1.
    Bytes long_run = header_only();
    for (int i = 0; i < 5; ++i) long_run.insert(long_run.end(), {0xFF, 0x11});
    long_run.insert(long_run.end(), {0xFF, 0x22, 0x33});
    pc::EgaSurface ega;
    ASSERT_TRUE(tellux::show_pcx_image(ega, long_run, 0));
    EXPECT_EQ(ega.plane(0, 3)[79], 0x22);
    EXPECT_EQ(ega.plane(0, 0)[80], 0x33);
    EXPECT_EQ(ega.plane(0, 0)[81], 0x00);

    // Data that ends in the middle of a run, or early, leaves the rest.
    Bytes cut = header_only();
    cut.insert(cut.end(), {0x44, 0xC3});
    pc::EgaSurface ega2;
    ASSERT_TRUE(tellux::show_pcx_image(ega2, cut, 1));
    EXPECT_EQ(ega2.plane(1, 0)[0], 0x44);
    EXPECT_EQ(ega2.plane(1, 0)[1], 0x00);

    // A count of 0 gives no byte.
    Bytes zero = header_only();
    zero.insert(zero.end(), {0xC0, 0x99, 0x55});
    pc::EgaSurface ega3;
    ASSERT_TRUE(tellux::show_pcx_image(ega3, zero, 0));
    EXPECT_EQ(ega3.plane(0, 0)[0], 0x55);

    // Not a 16-colour PCX: nothing is touched.
    struct Bad {
        const char* what;
        Bytes bytes;
    };
    Bytes not_pcx = header_only();
    not_pcx[0] = 'G';
    Bytes eight_bit = header_only();
    eight_bit[3] = 8;
    Bytes one_plane = header_only();
    one_plane[65] = 1;
    Bytes short_header = header_only();
    short_header.pop_back();
    const Bad bad[] = {{"empty", {}},
                       {"short header", short_header},
                       {"no ZSoft mark", not_pcx},
                       {"8 bits a pixel", eight_bit},
                       {"one plane", one_plane}};
    for (const auto& b : bad) {
        pc::EgaSurface e;
        e.palette[0] = 0x3F;
        EXPECT_FALSE(tellux::show_pcx_image(e, b.bytes, 0)) << b.what;
        EXPECT_EQ(e.palette[0], 0x3F) << b.what;
    }
}

// A picture decoded once shows as decoding it there and then would: ORed
// over what the page holds, its palette loaded, the registers as drawing
// expects them; a picture cut short leaves the rest, a broken one nothing.
TEST(DecodedPcx, ShowsAsDecodingThePictureThereWould) {
    pc::EgaSurface drawn;
    draw_test_page(drawn, 0);
    auto palette = pc::EgaSurface::kDefaultPalette;
    palette[2] = 0x38;
    const Bytes picture = tellux::encode_pcx_picture(drawn, 0, palette);
    Bytes cut = header_only();
    cut.insert(cut.end(), {0x44, 0xC3});
    Bytes broken = header_only();
    broken[65] = 1;
    for (const Bytes* bytes : std::initializer_list<const Bytes*>{&picture, &cut, &broken})
        for (int page : {0, 1}) {
            pc::EgaSurface decoded, shown;
            for (pc::EgaSurface* e : {&decoded, &shown}) {
                for (int plane = 0; plane < 4; ++plane)   // something on both pages already
                    for (int i = 0; i < 28000; i += 7) e->plane(i % 2, plane)[i] = uint8_t(i * (plane + 3));
                e->palette[5] = 0x11;
            }
            const bool by_decoding = tellux::show_pcx_image(decoded, *bytes, page);
            EXPECT_EQ(tellux::DecodedPcx(*bytes).show(shown, page), by_decoding);
            EXPECT_EQ(shown.palette, decoded.palette);
            for (int p = 0; p < 2; ++p)
                for (int plane = 0; plane < 4; ++plane)
                    EXPECT_TRUE(std::equal(decoded.plane(p, plane), decoded.plane(p, plane) + 28000, shown.plane(p, plane)))
                        << bytes->size() << " bytes on page " << page << ": page " << p << " plane " << plane;
            for (pc::EgaSurface* e : {&decoded, &shown}) e->memory_write(3, 0xFF);
            for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(shown.plane(0, plane)[3], decoded.plane(0, plane)[3]);
        }
}

} // namespace
