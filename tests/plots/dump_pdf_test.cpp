// Both plot dumps printed on the virtual PDF printer: the picture comes out
// at the place and size each printer gave it, black where the screen had ink.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/pdf_printer.h"
#include "pdf_pages.h"
#include "plots/screen_dump.h"
#include "tellux_test.h"

namespace {

namespace fs = std::filesystem;
using telluxtest::Session;

pdftest::GreyPage print_and_render(const std::string& bytes, const fs::path& dir, int dpi) {
    const fs::path pdf = dir / "dump.pdf";
    {
        pc::PdfPrinterSink sink(pdf.string());
        sink.write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        sink.close();
        EXPECT_EQ(sink.pages(), 1);
        EXPECT_EQ(sink.unknown_sequences(), 0);
    }
    return pdftest::render_first_page(pdf, dpi);
}

// The block is black inside its edges and paper just outside them.
void expect_block(const pdftest::GreyPage& g, double left, double right, double top, double bottom) {
    EXPECT_TRUE(g.black((left + right) / 2, (top + bottom) / 2));
    EXPECT_TRUE(g.black(left + 0.01, top + 0.01));
    EXPECT_TRUE(g.black(right - 0.01, bottom - 0.01));
    EXPECT_FALSE(g.black(left - 0.02, top + 0.1));
    EXPECT_FALSE(g.black(right + 0.02, top + 0.1));
    EXPECT_FALSE(g.black(left + 0.1, top - 0.02));
    EXPECT_FALSE(g.black(left + 0.1, bottom + 0.02));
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
    const pdftest::GreyPage g = print_and_render(run.pc.printer_text(), run.pc.dir('C'), 360);
    EXPECT_EQ(g.width, int(8.5 * 360));
    const double left = 0.25 + (339 - 199) * 2 / 120.0, right = 0.25 + (339 - 99) * 2 / 120.0;
    const double top = 0.25 + 80 / 72.0, bottom = 0.25 + 160 / 72.0;
    expect_block(g, left, right, top, bottom);
}

// LaserJet: a landscape page, the picture upright at 75 dpi from the cursor
// at 300 x 400 dots, screen row 9 its first raster row.
TEST(PlotDumpOnPdf, LaserJetPictureAtItsPlaceAndSize) {
    Session run;
    paint_block(run);
    tellux::dump_screen_laserjet(run.t(), 9, 338, 0);
    const pdftest::GreyPage g = print_and_render(run.pc.printer_text(), run.pc.dir('C'), 300);
    EXPECT_EQ(g.width, 11 * 300);
    EXPECT_EQ(g.height, int(8.5 * 300));
    const double x0 = 0.2 + 300 / 300.0, y0 = 0.5 + 400 / 300.0;
    const double left = x0 + 80 / 75.0, right = x0 + 160 / 75.0;
    const double top = y0 + (100 - 9) / 75.0, bottom = y0 + (200 - 9) / 75.0;
    expect_block(g, left, right, top, bottom);
}

} // namespace
