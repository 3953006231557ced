// What a printer put on paper: pages of text runs and bit images, in inches
// from the sheet's top-left corner. The printer interpreters (ESC/P, PCL)
// fill it from the byte stream; the PDF printer draws it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

struct PrintedText {
    double x_in = 0, baseline_in = 0;   // where the first character stands
    double advance_in = 0.1;            // one character cell (the pitch)
    double height_pt = 12;              // body height of the characters
    bool bold = false, italic = false, underline = false;
    std::u32string text;                // Unicode, one code point a cell
};

// A bit image: rows of pixels, ink where set, each pixel 1/dpi_x by 1/dpi_y inch.
struct PrintedImage {
    double x_in = 0, y_in = 0;          // top-left corner
    double dpi_x = 120, dpi_y = 72;
    int width = 0, height = 0;
    std::vector<uint8_t> ink;           // width * height, row by row, 1 = ink

    bool at(int x, int y) const { return ink[size_t(y) * size_t(width) + size_t(x)] != 0; }
};

struct PrintedPage {
    double width_in = 8.5, height_in = 11;
    std::vector<PrintedText> texts;
    std::vector<PrintedImage> images;
    bool empty() const { return texts.empty() && images.empty(); }
    // One character where `at` says (its place and style; its text is not
    // used). It joins the last run when it stands on that run's line in the
    // same style a whole number of cells further on: the blanks between are
    // filled in, so a printed line stays one run of text.
    void put_char(const PrintedText& at, char32_t c);
};

// Collects the pages an interpreter ejects.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void page_done(PrintedPage&& page) = 0;
};

// One printer language: reads bytes, builds the page under the head, ejects
// finished pages into the sink. Sequences it does not know are skipped by
// the language's length rules and counted.
class PrinterLanguage {
public:
    virtual ~PrinterLanguage() = default;
    virtual void feed(uint8_t byte) = 0;
    // Ejects the page in the printer if anything is on it (the end of a job).
    virtual void finish() = 0;
    // True while the printer is between sequences with nothing on its page,
    // so another language may take over.
    virtual bool at_job_start() const = 0;
    virtual void reset() = 0;
    int unknown_sequences = 0;
};

} // namespace pc
