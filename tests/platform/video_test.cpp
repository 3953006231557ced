// The text memory's spans, the EGA surface's planes and palette, its PNG
// picture, and the PC's settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <png.h>

#include "dos_test_util.h"
#include "pc/headless.h"

namespace pc {
namespace {

// Spans of a row are clipped to the screen as single cells are: what lies
// off it is dropped when written and reads as blanks.
TEST(TextScreen, SpansOfARowAreClippedAsCellsAre) {
    const struct {
        int col, row, n;
        int first, last;   // the cells changed (0: none)
    } cases[] = {
        {1, 1, 80, 1, 80}, {75, 3, 10, 75, 80}, {-3, 25, 5, 1, 1}, {10, 26, 5, 0, 0}, {10, 0, 5, 0, 0},
        {81, 2, 3, 0, 0},  {5, 2, 0, 0, 0},     {5, 2, -4, 0, 0},
    };
    for (const auto& c : cases) {
        TextScreen filled, written;
        const uint64_t before = filled.generation;
        filled.fill(c.col, c.row, c.n, Cell{'x', 0x1E});
        std::vector<uint8_t> pairs;
        for (int i = 0; i < std::max(c.n, 0); ++i) pairs.insert(pairs.end(), {uint8_t('a' + i % 26), uint8_t(i)});
        written.write_pairs(c.col, c.row, c.n, pairs.data());
        std::vector<uint8_t> back(pairs.size());
        written.read_pairs(c.col, c.row, c.n, back.data());
        std::vector<Cell> expect_filled(80 * 25), expect_written(80 * 25);
        std::vector<uint8_t> expect_back(pairs.size());
        for (int i = 0; i < c.n; ++i) {
            expect_back[size_t(2 * i)] = Cell{}.ch;
            expect_back[size_t(2 * i) + 1] = Cell{}.attr;
        }
        for (int col = c.first; c.first && col <= c.last; ++col) {
            const size_t i = size_t(col - c.col), at = size_t(c.row - 1) * 80 + size_t(col - 1);
            expect_filled[at] = Cell{'x', 0x1E};
            expect_written[at] = Cell{pairs[2 * i], pairs[2 * i + 1]};
            expect_back[2 * i] = pairs[2 * i];
            expect_back[2 * i + 1] = pairs[2 * i + 1];
        }
        EXPECT_EQ(filled.cells(), expect_filled) << c.col << "," << c.row << " " << c.n;
        EXPECT_EQ(written.cells(), expect_written) << c.col << "," << c.row << " " << c.n;
        EXPECT_EQ(back, expect_back) << c.col << "," << c.row << " " << c.n;
        EXPECT_EQ(filled.generation != before, c.first != 0);
    }
}

// The same EGA memory is reached by pixel calls, by plane bytes and through the card's ports, and
// what one way writes is read back by another. The surface keeps its register settings between
// calls, so within a test the order of port writes matters, while each test starts with a surface
// of its own. The picture test follows a pixel through the palette into a PNG file and back. The
// settings test works on the process's environment, which it must clear again for whatever runs
// after it.
TEST(EgaSurface, PixelsLiveInFourPlanesLeftmostBitFirst) {
    EgaSurface ega;
    ega.set_pixel(0, 0, 0, 0x9);      // planes 0 and 3
    ega.set_pixel(0, 9, 1, 0x6);      // planes 1 and 2, second byte of line 1
    ega.set_pixel(1, 639, 349, 0xF);
    EXPECT_EQ(ega.plane(0, 0)[0], 0x80);
    EXPECT_EQ(ega.plane(0, 3)[0], 0x80);
    EXPECT_EQ(ega.plane(0, 1)[0], 0x00);
    EXPECT_EQ(ega.plane(0, 1)[81], 0x40);
    EXPECT_EQ(ega.plane(0, 2)[81], 0x40);
    EXPECT_EQ(ega.pixel(0, 9, 1), 6);
    EXPECT_EQ(ega.pixel(1, 639, 349), 15);
    EXPECT_EQ(ega.pixel(0, 639, 349), 0); // the other page
    // The last column is 639; one past it reads as colour 0.
    EXPECT_EQ(ega.pixel(0, 640, 0), 0);
    // Setting a pixel replaces its colour in the planes: colour 0 must clear the bits that 0x9
    // set.
    ega.set_pixel(0, 0, 0, 0);
    EXPECT_EQ(ega.plane(0, 3)[0], 0x00);
}

// Plane bytes the way the picture code reaches them: read map select for
// reading, map mask and the OR function over the latches for writing.
TEST(EgaSurface, RegistersGivePlaneAccessToBothPages) {
    EgaSurface ega;
    auto write_plane_byte = [&ega](uint32_t address, int plane, uint8_t value, int page) {
        uint32_t at = address + (page ? EgaSurface::kPageOffset : 0);
        // The value read is not wanted, but the read loads the latches with this address's bytes.
        // Without it the write would be combined with bytes latched at some other address.
        ega.memory_read(at);
        ega.port_out(EgaSurface::kSequencerIndex, 2);
        // The map mask has one bit for each plane: plane 2 is the value 4.
        ega.port_out(EgaSurface::kSequencerData, uint8_t(1 << plane));
        ega.memory_write(at, value);
    };
    auto read_plane_byte = [&ega](uint32_t address, int plane, int page) {
        ega.port_out(EgaSurface::kGraphicsIndex, 4);
        // Read map select takes the plane's number itself, not a bit as the map mask does.
        ega.port_out(EgaSurface::kGraphicsData, uint8_t(plane));
        ega.port_out(EgaSurface::kGraphicsIndex, 5);
        // Mode 0 makes a read return the byte of the one selected plane.
        ega.port_out(EgaSurface::kGraphicsData, 0);
        return ega.memory_read(address + (page ? EgaSurface::kPageOffset : 0));
    };
    ega.port_out(EgaSurface::kGraphicsIndex, 3);
    ega.port_out(EgaSurface::kGraphicsData, 0x10); // combine by OR
    write_plane_byte(80, 2, 0xA0, 1);
    // The latch holds 0xA0 from the write before, and 0xA0 | 0x05 = 0xA5. A plain replace would
    // leave 0x05.
    write_plane_byte(80, 2, 0x05, 1);
    write_plane_byte(80, 0, 0x80, 1);
    EXPECT_EQ(read_plane_byte(80, 2, 1), 0xA5);
    EXPECT_EQ(read_plane_byte(80, 0, 1), 0x80);
    EXPECT_EQ(read_plane_byte(80, 2, 0), 0x00);
    EXPECT_EQ(ega.pixel(1, 0, 1), 0x5); // red + blue: magenta
    EXPECT_EQ(ega.pixel(1, 2, 1), 0x4);

    // Replace through a bit mask keeps the latched bits outside it.
    ega.port_out(EgaSurface::kGraphicsIndex, 3);
    // Back from OR to replace, or the zero written below could not clear anything.
    ega.port_out(EgaSurface::kGraphicsData, 0x00);
    ega.port_out(EgaSurface::kGraphicsIndex, 8);
    ega.port_out(EgaSurface::kGraphicsData, 0x0F);
    write_plane_byte(80, 2, 0x00, 1);
    // The low four bits come from the written 0x00, the high four from the latched 0xA5: 0xA0.
    EXPECT_EQ(ega.plane(1, 2)[80], 0xA0);
}

// A span read gives what the same reads one by one give, and leaves the
// latches as they leave them: inside a page, across a plane's end, from
// page 0 into page 1, off display memory, and nothing.
TEST(EgaSurface, SpanReadsAreReadsOneByOne) {
    const struct {
        uint32_t offset;
        size_t n;
    } cases[] = {{0, 80}, {27990, 10}, {27990, 20}, {EgaSurface::kPageOffset + 100, 320}, {20000, 20000},
                 {EgaSurface::kPageOffset + 27999, 1}, {EgaSurface::kPageOffset + 27999, 5}, {70000, 3}, {500, 0}};
    for (const auto& c : cases)
        for (uint8_t plane = 0; plane < 4; ++plane) {
            EgaSurface spans, bytes;
            for (EgaSurface* e : {&spans, &bytes}) {
                for (int p = 0; p < 2; ++p)
                    for (int pl = 0; pl < 4; ++pl)
                        for (int i = 0; i < EgaSurface::kPlaneBytes; ++i) e->plane(p, pl)[i] = uint8_t(i * 7 + pl * 31 + p);
                e->port_out(EgaSurface::kGraphicsIndex, 4);
                e->port_out(EgaSurface::kGraphicsData, plane);
                e->memory_read(1234);   // latches from elsewhere first
            }
            std::vector<uint8_t> by_span(c.n + 1, 0xA5), by_byte(c.n + 1, 0xA5);
            spans.memory_read_span(c.offset, c.n, by_span.data());
            for (size_t i = 0; i < c.n; ++i) by_byte[i] = bytes.memory_read(uint32_t(c.offset + i));
            EXPECT_EQ(by_span, by_byte) << c.offset << " " << c.n;
            // The latches come out through a write that keeps every bit of them.
            for (EgaSurface* e : {&spans, &bytes}) {
                e->port_out(EgaSurface::kGraphicsIndex, 8);
                e->port_out(EgaSurface::kGraphicsData, 0x00);
                e->memory_write(0, 0x00);
            }
            for (int pl = 0; pl < 4; ++pl) EXPECT_EQ(spans.plane(0, pl)[0], bytes.plane(0, pl)[0]) << c.offset << " " << c.n;
        }
}

TEST(EgaSurface, DefaultPaletteGivesTheStandardColours) {
    // Two steps are checked together: the colour index picks a palette value, and that value is
    // turned into RGB.
    const struct { int index; uint32_t rgb; } cases[] = {
        {0, 0x000000}, {1, 0x0000AA}, {4, 0xAA0000}, {6, 0xAA5500}, // brown, not dark yellow
        {7, 0xAAAAAA}, {8, 0x555555}, {12, 0xFF5555}, {14, 0xFFFF55}, {15, 0xFFFFFF},
    };
    for (auto k : cases)
        EXPECT_EQ(EgaSurface::ega_to_rgb(EgaSurface::kDefaultPalette[size_t(k.index)]), k.rgb) << k.index;
}

TEST(EgaSurface, PagePngShowsThePaletteColours) {
    TestPc pc;
    Machine& m = pc.machine();
    m.set_video_mode(kModeEga640x350);
    m.ega.set_pixel(1, 3, 2, 4);
    // The pixel itself stays colour 4. In 0x3E, binary 111110, red and green have both their bits
    // and blue only its weak one: 0xFFFF55.
    m.ega.palette[4] = 0x3E; // yellow instead of red
    const std::string path = (pc.dir('C') / "page.png").string();
    ASSERT_TRUE(write_png(m, 1, path));

    png_image image{};
    // libpng's simplified reader wants the rest of the structure zeroed and the version set before
    // the first call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    // The format has to be chosen before PNG_IMAGE_SIZE, which works out the buffer from it: 640 *
    // 350 * 3 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 350u);
    const size_t at = (2 * 640 + 3) * 3;
    EXPECT_EQ(pixels[at], 0xFF);
    EXPECT_EQ(pixels[at + 1], 0xFF);
    EXPECT_EQ(pixels[at + 2], 0x55);
    EXPECT_EQ(pixels[0], 0);
    // A path that cannot be written is reported by the return value.
    EXPECT_FALSE(write_png(m, 0, "/nonexistent-dir/x.png"));
}

TEST(Config, DrivesPrinterAndDisplayComeFromTheEnvironment) {
    setenv("TELLUX_DRIVE_L", "/media/cd", 1);
    setenv("TELLUX_DRIVE_L_MEDIA", "cdrom", 1);
    setenv("TELLUX_DRIVE_L_LABEL", "VOROVI1", 1);
    setenv("TELLUX_DRIVE_A", "/tmp/floppy", 1);
    setenv("TELLUX_DRIVE_A_MEDIA", "removable", 1);
    setenv("TELLUX_DRIVE_A_SIZE", "362496", 1);
    setenv("TELLUX_DRIVE_B", "/tmp/b", 1);
    setenv("TELLUX_DRIVE_B_MEDIA", "tape", 1);
    setenv("TELLUX_DRIVE_C_SIZE", "1457664", 1);   // C: stays the working directory
    setenv("TELLUX_DRIVE_E_SIZE", "1000", 1);      // E: is not mapped
    setenv("TELLUX_PRINTER", "|lpr", 1);
    setenv("TELLUX_DISPLAY", "headless", 1);
    std::string error;
    Config cfg = Config::from_environment(&error);
    // Cleared before the first check, since a variable left set would show up in the plain
    // settings below and in later tests. A variable added above has to be added to this list too.
    for (const char* v : {"TELLUX_DRIVE_L", "TELLUX_DRIVE_L_MEDIA", "TELLUX_DRIVE_L_LABEL", "TELLUX_DRIVE_A",
                          "TELLUX_DRIVE_A_MEDIA", "TELLUX_DRIVE_A_SIZE", "TELLUX_DRIVE_B", "TELLUX_DRIVE_B_MEDIA",
                          "TELLUX_DRIVE_C_SIZE", "TELLUX_DRIVE_E_SIZE", "TELLUX_PRINTER", "TELLUX_DISPLAY"})
        unsetenv(v);
    // at() throws for a drive that is not there, so a missing mapping ends the test here.
    EXPECT_EQ(cfg.drives.at('L').host_dir, "/media/cd");
    EXPECT_EQ(cfg.drives.at('L').media, Media::cdrom);
    EXPECT_EQ(cfg.drives.at('L').label, "VOROVI1");
    EXPECT_EQ(cfg.drives.at('A').media, Media::removable);
    EXPECT_EQ(cfg.drives.at('A').size_bytes, 362496);
    EXPECT_EQ(cfg.drives.at('B').media, Media::fixed); // the bad word is reported and ignored
    EXPECT_NE(error.find("TELLUX_DRIVE_B_MEDIA"), std::string::npos);
    EXPECT_EQ(cfg.drives.at('C').host_dir, std::filesystem::current_path().string());
    EXPECT_EQ(cfg.drives.at('C').size_bytes, 1457664);
    // A size alone does not create a drive; the setting is named in the error text, next to the
    // message about B:.
    EXPECT_FALSE(cfg.drives.count('E'));
    EXPECT_NE(error.find("TELLUX_DRIVE_E_SIZE"), std::string::npos);
    EXPECT_FALSE(cfg.drives.count('D'));
    EXPECT_EQ(cfg.printer, "|lpr");
    EXPECT_EQ(cfg.display, "headless");
    // The error text is optional. With the variables gone, this call shows the defaults.
    Config plain = Config::from_environment();
    EXPECT_EQ(plain.printer, "printer.out");
    EXPECT_EQ(plain.display, "terminal");
}

} // namespace
} // namespace pc
