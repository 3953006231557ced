// The virtual printer: Epson and LaserJet byte streams turned into pages,
// and the pages into a PDF whose text and dots are where the paper had them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/pdf_printer.h"
#include "pdf_pages.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Printed {
    std::vector<pc::PrintedPage> pages;
    int unknown = 0;
    int unknown_sequences() const { return unknown; }
};
Printed interpret(const std::string& bytes) {
    pc::PrintInterpreter p;
    p.write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    p.finish();
    return {std::move(p.pages), p.unknown_sequences()};
}

std::string text_of(const pc::PrintedText& t) {
    std::string s;
    for (char32_t c : t.text) s += c < 0x80 ? char(c) : '?';
    return s;
}

TEST(PrintInterpreter, EpsonTextLinesAtPitchAndSpacing) {
    // Initialise, left margin 7, condensed at 8/72 inch, two lines, form feed.
    const auto p = interpret("\033@\033l\007AB\r\n\033!\004\033A\010CD  E\r\n\f");
    ASSERT_EQ(p.pages.size(), 1u);
    const auto& texts = p.pages[0].texts;
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(text_of(texts[0]), "AB");
    EXPECT_NEAR(texts[0].x_in, 0.25 + 0.7, 1e-9);
    EXPECT_NEAR(texts[0].advance_in, 0.1, 1e-9);
    EXPECT_EQ(text_of(texts[1]), "CD  E");
    EXPECT_NEAR(texts[1].advance_in, 1 / 17.14, 1e-9);
    EXPECT_NEAR(texts[1].baseline_in - texts[0].baseline_in, 1.0 / 6, 1e-9);
    EXPECT_EQ(p.unknown_sequences(), 0);
}

TEST(PrintInterpreter, PagesAreWhatTheFormFeedsMake) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t pages;
    } cases[] = {
        {"epson, two form feeds", "\033@one\r\n\ftwo\r\n\f", 2},
        {"epson, last page without form feed", "\033@one\f\033@two", 2},
        {"laser, reset ejects a page with marks", "\033Eone\r\n\033E", 1},
        {"laser, form feed then reset", "\033Eone\f\033E", 1},
        {"epson page then laser page", "\033@one\f\033Etwo\033E", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(interpret(c.bytes).pages.size(), c.pages) << c.name;
}

TEST(PrintInterpreter, UnknownSequencesAreSkippedAndCounted) {
    // ESC y is no ESC/P sequence; ESC & z 5 Q no PCL one.
    auto epson = interpret("\033@A\033yB\f");
    EXPECT_EQ(epson.unknown_sequences(), 1);
    ASSERT_EQ(epson.pages.size(), 1u);
    EXPECT_EQ(text_of(epson.pages[0].texts[0]), "AB");
    auto laser = interpret("\033EA\033&z5QB\f");
    EXPECT_EQ(laser.unknown_sequences(), 1);
    ASSERT_EQ(laser.pages.size(), 1u);
    EXPECT_EQ(text_of(laser.pages[0].texts[0]), "AB");
}

TEST(PrintInterpreter, LaserFontsMarginsAndSymbolSets) {
    const auto p = interpret(std::string("\033E\033&a7L\033(10U\033(s0p12.00h10.0v0s3b3T\033&l8D") +
                             "\xDA\xC4\r\n\033(11U\x9B\r\n\f");
    ASSERT_EQ(p.pages.size(), 1u);
    const auto& t = p.pages[0].texts;
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].text, U"\u250C\u2500");
    EXPECT_TRUE(t[0].bold);
    EXPECT_NEAR(t[0].height_pt, 10, 1e-9);
    EXPECT_NEAR(t[0].advance_in, 1 / 12.0, 1e-9);
    EXPECT_NEAR(t[0].x_in, 0.25 + 0.7, 1e-9);   // the margin in columns of the pitch then in force
    EXPECT_EQ(t[1].text, U"\u00F8");            // PC-8 Danish/Norwegian
    EXPECT_NEAR(t[1].baseline_in - t[0].baseline_in, 1.0 / 8, 1e-9);
}

// The Epson dump of a plot: 80 bands of 8 screen columns, each a 120 dpi
// bit image of two print columns a screen row, 24/216 inch apart.
TEST(PrintInterpreter, EpsonBandsJoinIntoOnePicture) {
    std::string s = "\033@";
    for (int band = 0; band < 80; ++band) {
        s += "\0333\030\033L\x94\x02";
        for (int col = 0; col < 660; ++col) s += char(band % 2 ? 0xFF : 0x00);
        s += "\r\n";
    }
    s += "\f\r\r\r\033@";
    const auto p = interpret(s);
    ASSERT_EQ(p.pages.size(), 1u);
    ASSERT_EQ(p.pages[0].images.size(), 1u);
    const auto& img = p.pages[0].images[0];
    EXPECT_EQ(img.width, 660);
    EXPECT_EQ(img.height, 640);
    EXPECT_FALSE(img.at(0, 0));
    EXPECT_TRUE(img.at(659, 8));
    EXPECT_NEAR(img.width / img.dpi_x, 5.5, 1e-9);
}

TEST(PrintInterpreter, LaserDumpIsALandscapePageWithTheRasterAtTheCursor) {
    std::string s = "\033&l1O\033*r0F\033*t75R\033*p300x400Y\033*r1A\033*r0A";
    for (int row = 0; row < 3; ++row) s += "\033*b80W" + std::string(80, row == 1 ? '\xFF' : '\x00');
    s += "\033*rB\033E";
    const auto p = interpret(s);
    ASSERT_EQ(p.pages.size(), 1u);
    EXPECT_EQ(p.pages[0].width_in, 11);
    ASSERT_EQ(p.pages[0].images.size(), 1u);
    const auto& img = p.pages[0].images[0];
    EXPECT_EQ(img.width, 640);
    EXPECT_EQ(img.height, 3);
    EXPECT_NEAR(img.x_in, 0.2 + 1, 1e-9);
    EXPECT_NEAR(img.y_in, 0.5 + 400 / 300.0, 1e-9);
    EXPECT_TRUE(img.at(5, 1));
    EXPECT_FALSE(img.at(5, 2));
}

// The PDF: text can be found and copied; dots land at their place and size.
TEST(PdfPrinter, TextIsTextAndDotsAreSharpAndInPlace) {
    test::TempDir dir("tellux-pdf");
    const fs::path pdf = dir.path() / "out.pdf";
    {
        pc::PdfPrinterSink sink(pdf.string());
        // 8 columns of all pins, 8 blank, at 120 dpi; then a line of text.
        std::string s = "\033@\0333\030\033L\x10" + std::string(1, '\0') + std::string(8, '\xFF') + std::string(8, '\x00') +
                        "\r\nHELLO \xB3 WORLD\r\n\f";
        sink.write(reinterpret_cast<const uint8_t*>(s.data()), s.size());
        sink.close();
        EXPECT_EQ(sink.problem(), "");
    }
    EXPECT_NE(pdftest::command_output("pdftotext " + pdf.string() + " -").find("HELLO \u2502 WORLD"), std::string::npos);
    const pdftest::GreyPage g = pdftest::render_first_page(pdf, 360);   // 3 dots a 120 dpi column, 5 a 72 dpi pin
    ASSERT_EQ(g.width, 8 * 360 + 180);
    const int x0 = 90, y0 = 90;        // a quarter inch in from the corner
    EXPECT_TRUE(g.black_at(x0 + 1, y0 + 1));
    EXPECT_TRUE(g.black_at(x0 + 8 * 3 - 2, y0 + 8 * 5 - 2));
    EXPECT_FALSE(g.black_at(x0 + 8 * 3 + 1, y0 + 1));
    EXPECT_FALSE(g.black_at(x0 - 2, y0 + 1));
    EXPECT_FALSE(g.black_at(x0 + 1, y0 - 2));
}

TEST(PdfPrinter, UnwritablePathIsAProblemNotACrash) {
    pc::PdfPrinterSink sink("/nonexistent-dir/out.pdf");
    const std::string s = "\033@text\f";
    sink.write(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    // The first page out tries to write the PDF: the fault is there at once, told once.
    const std::string fault = sink.take_fault();
    EXPECT_NE(fault.find("/nonexistent-dir/out.pdf"), std::string::npos) << fault;
    EXPECT_EQ(sink.take_fault(), "");
    sink.close();
}

TEST(PdfPrinter, NothingPrintedWritesNoFile) {
    test::TempDir dir("tellux-pdf");
    { pc::PdfPrinterSink sink((dir.path() / "none.pdf").string()); }
    EXPECT_FALSE(fs::exists(dir.path() / "none.pdf"));
}

} // namespace
