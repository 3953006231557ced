// Both plot dumps printed on the virtual PDF printer: the picture comes out
// at the place and size each printer gave it, black where the screen had ink.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/pdf_printer.h"
#include "plots/screen_dump.h"
#include "tellux_test.h"

namespace {

namespace fs = std::filesystem;
using telluxtest::Session;

// A page rendered by poppler as 8-bit grey.
struct Grey {
    int width = 0, height = 0, dpi = 0;
    std::vector<uint8_t> px;
    // Black at (x, y) inches from the sheet's top-left corner.
    bool black(double x_in, double y_in) const {
        const int x = int(x_in * dpi), y = int(y_in * dpi);
        return x >= 0 && y >= 0 && x < width && y < height && px[size_t(y * width + x)] < 128;
    }
};

Grey print_and_render(const std::string& bytes, const fs::path& dir, int dpi) {
    const fs::path pdf = dir / "dump.pdf";
    {
        pc::PdfPrinterSink sink(pdf.string());
        sink.write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        sink.close();
        EXPECT_EQ(sink.pages(), 1);
        EXPECT_EQ(sink.unknown_sequences(), 0);
    }
    const fs::path stem = dir / "page";
    const std::string cmd = "pdftoppm -gray -r " + std::to_string(dpi) + " -singlefile " + pdf.string() + " " +
                            stem.string();
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Grey g;
    g.dpi = dpi;
    std::ifstream in(stem.string() + ".pgm", std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> g.width >> g.height >> maxval;
    in.get();
    g.px.resize(size_t(g.width) * size_t(g.height));
    in.read(reinterpret_cast<char*>(g.px.data()), std::streamsize(g.px.size()));
    return g;
}

// A block of ink: screen columns 80-159, rows 100-199, on the active page 1.
void paint_block(Session& run) {
    auto& ega = run.machine().ega;
    ega.active_page = 1;
    for (int y = 100; y < 200; ++y)
        for (int x = 80; x < 160; ++x) ega.set_pixel(1, x, y, 14);
}

// Epson: turned a quarter clockwise, a screen row two 120 dpi columns from
// the right (row 339 at the left edge), a screen column one 72 dpi pin row,
// from the head's first position a quarter inch in from the corner.
TEST(PlotDumpOnPdf, EpsonPictureAtItsPlaceAndSize) {
    Session run;
    paint_block(run);
    tellux::dump_screen_epson(run.t(), 9, 338, 0);
    const Grey g = print_and_render(run.pc.printer_text(), run.pc.dir('C'), 360);
    EXPECT_EQ(g.width, int(8.5 * 360));
    const double left = 0.25 + (339 - 199) * 2 / 120.0, right = 0.25 + (339 - 99) * 2 / 120.0;
    const double top = 0.25 + 80 / 72.0, bottom = 0.25 + 160 / 72.0;
    EXPECT_TRUE(g.black((left + right) / 2, (top + bottom) / 2));
    EXPECT_TRUE(g.black(left + 0.01, top + 0.01));
    EXPECT_TRUE(g.black(right - 0.01, bottom - 0.01));
    EXPECT_FALSE(g.black(left - 0.02, top + 0.1));
    EXPECT_FALSE(g.black(right + 0.02, top + 0.1));
    EXPECT_FALSE(g.black(left + 0.1, top - 0.02));
    EXPECT_FALSE(g.black(left + 0.1, bottom + 0.02));
}

// LaserJet: a landscape page, the picture upright at 75 dpi from the cursor
// at 300 x 400 dots, screen row 9 its first raster row.
TEST(PlotDumpOnPdf, LaserJetPictureAtItsPlaceAndSize) {
    Session run;
    paint_block(run);
    tellux::dump_screen_laserjet(run.t(), 9, 338, 0);
    const Grey g = print_and_render(run.pc.printer_text(), run.pc.dir('C'), 300);
    EXPECT_EQ(g.width, 11 * 300);
    EXPECT_EQ(g.height, int(8.5 * 300));
    const double x0 = 0.2 + 300 / 300.0, y0 = 0.5 + 400 / 300.0;
    const double left = x0 + 80 / 75.0, right = x0 + 160 / 75.0;
    const double top = y0 + (100 - 9) / 75.0, bottom = y0 + (200 - 9) / 75.0;
    EXPECT_TRUE(g.black((left + right) / 2, (top + bottom) / 2));
    EXPECT_TRUE(g.black(left + 0.01, top + 0.01));
    EXPECT_TRUE(g.black(right - 0.01, bottom - 0.01));
    EXPECT_FALSE(g.black(left - 0.02, top + 0.1));
    EXPECT_FALSE(g.black(right + 0.02, top + 0.1));
    EXPECT_FALSE(g.black(left + 0.1, top - 0.02));
    EXPECT_FALSE(g.black(left + 0.1, bottom + 0.02));
}

} // namespace
