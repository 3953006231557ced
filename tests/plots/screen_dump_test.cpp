// Both raster dumps byte for byte from a small synthetic page, the ink
// rule, and the Epson cancel key.
#include <gtest/gtest.h>

#include <string>

#include "plots/screen_dump.h"
#include "ui/toolkit.h"
#include "tellux_test.h"

namespace {

using telluxtest::Session;
using namespace tellux;

std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += char(uint8_t(v));
    return s;
}

// Page 1 active: a few pixels of colours 0, 9 and 14 on a blank page, and
// row 12 in colour 14 all the way across.
void paint(Session& run) {
    auto& ega = run.machine().ega;
    ega.active_page = 1;
    ega.set_pixel(1, 0, 10, 14);    // band 0, bit 7, the lowest row printed
    ega.set_pixel(1, 7, 11, 9);     // bit 0, paper when 9 is the background
    ega.set_pixel(1, 9, 11, 14);    // band 1, bit 6
    for (int x = 0; x < 640; ++x) ega.set_pixel(1, x, 12, 14);
    ega.set_pixel(0, 1, 10, 14);    // the page not active: never read
}

// The expected Epson page for rows first..last, with the pixel byte of
// (band, screen row) given by `at`.
template <class F>
std::string epson(int first, int last, int bands, bool cancelled, F at) {
    const int n = 2 * (last - first + 1);
    std::string s = bytes({27, 64});
    for (int b = 0; b < bands; ++b) {
        s += bytes({27, 51, 24, 27, 76, n % 256, n / 256});
        for (int y = last + 1; y >= first + 1; --y) s += std::string(2, char(at(b, y)));
        s += "\r\n";
    }
    s += cancelled ? bytes({12, 27, 64}) : bytes({12, 13, 13, 13, 27, 64});
    return s;
}

TEST(EpsonDump, MeanHourlyRangeByteForByte) {
    for (int background : {0, 9}) {
        Session run;
        paint(run);
        dump_screen_epson(run.t(), 9, 338, background);
        const std::string expected = epson(9, 338, 80, false, [&](int b, int y) -> uint8_t {
            if (y == 12) return 0xFF;
            if (b == 0 && y == 10) return 0x80;
            if (b == 0 && y == 11) return background == 9 ? 0x00 : 0x01;
            if (b == 1 && y == 11) return 0x40;
            return 0;
        });
        const std::string got = run.pc.printer_text();
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_EQ(got.substr(0, 9), bytes({27, 64, 27, 51, 24, 27, 76, 148, 2}));
        EXPECT_EQ(got, expected) << background;
    }
}

TEST(EpsonDump, OneMinuteRangeCountsAndRows) {
    Session run;
    paint(run);
    dump_screen_epson(run.t(), 9, 335, 0);
    const std::string got = run.pc.printer_text();
    // 654 columns a band: rows 336 down to 10.
    EXPECT_EQ(got.substr(5, 4), bytes({27, 76, 142, 2}));
    EXPECT_EQ(got.size(), 2 + 80 * (7 + 654 + 2) + 6u);
    const size_t band0 = 9;
    EXPECT_EQ(uint8_t(got[band0 + 2 * (336 - 10)]), 0x80);   // row 10 last in the band
    EXPECT_EQ(uint8_t(got[band0 + 2 * (336 - 12)]), 0xFF);
}

TEST(EpsonDump, AnyKeyStopsAfterTheBandAndIsTaken) {
    Session run;
    paint(run);
    // The dump empties the keyboard at its start; the key comes while band
    // 5 is being sent (the sixth look at the keyboard).
    run.press(telluxtest::ch('x'), 5);
    dump_screen_epson(run.t(), 9, 338, 0);
    const std::string expected = epson(9, 338, 6, true, [](int, int y) -> uint8_t { return y == 12 ? 0xFF : 0; });
    const std::string got = run.pc.printer_text();
    // Bands 0 and 1 hold the extra pixels; compare the tail after them.
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_EQ(got.substr(got.size() - 3), bytes({12, 27, 64}));
    EXPECT_FALSE(tellux::key_waiting(run.t()));
}

TEST(LaserJetDump, RowsAreEightyBytesEach) {
    for (int background : {0, 9}) {
        Session run;
        paint(run);
        dump_screen_laserjet(run.t(), 9, 338, background);
        std::string expected = "\033&l1O\033*r0F\033*t75R\033*p300x400Y\033*r1A\033*r0A";
        for (int y = 9; y < 338; ++y) {
            std::string row(80, '\0');
            if (y == 10) row[0] = char(0x80);
            if (y == 11) row[0] = char(background == 9 ? 0x00 : 0x01), row[1] = 0x40;
            if (y == 12) row = std::string(80, char(0xFF));
            expected += "\033*b80W" + row;
        }
        expected += "\033*rB\033E";
        EXPECT_EQ(run.pc.printer_text(), expected) << background;
    }
}

TEST(LaserJetDump, OneMinuteRangeStopsBeforeTheLastRow) {
    Session run;
    paint(run);
    dump_screen_laserjet(run.t(), 9, 335, 0);
    const std::string head = "\033&l1O\033*r0F\033*t75R\033*p300x400Y\033*r1A\033*r0A";
    EXPECT_EQ(run.pc.printer_text().size(), head.size() + (335 - 9) * (6 + 80) + 6);
}

} // namespace
