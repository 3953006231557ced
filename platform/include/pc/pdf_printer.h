// A printer that exists today: the bytes the programs send to an Epson
// dot-matrix or a LaserJet printer, put on paper as that printer would
// have, and the paper written as a PDF.
#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "pc/print_page.h"
#include "pc/printer.h"

namespace pc {

// Which language a stream speaks is told by its first sequence after the
// printer was idle: ESC E and the parameterised PCL sequences (ESC & ...,
// ESC ( ...) start a LaserJet job, anything else stays with the language
// in use (Epson at first).
class PrintInterpreter : public PageSink {
public:
    PrintInterpreter();
    ~PrintInterpreter() override;
    void write(const uint8_t* data, size_t n);
    void finish();   // the page under way comes out, if anything is on it
    int unknown_sequences() const;
    std::vector<PrintedPage> pages;
    void page_done(PrintedPage&& page) override;

private:
    void feed(uint8_t b);
    std::unique_ptr<PrinterLanguage> escp_, pcl_;
    PrinterLanguage* current_;
    bool held_escape_ = false;
};

// Draws the pages into a PDF file (cairo), text as text in a monospaced
// font, bit images as sharp black dots. false with *error on failure.
bool write_pdf(const std::vector<PrintedPage>& pages, const std::string& path, std::string* error);

// The printer sink of TELLUX_PRINTER=pdf:<file>. The PDF is (re)written
// after the first page, at the end of every printout, from time to time
// while a long one goes on, and complete when the sink is closed; each
// version replaces the last whole. A PDF that cannot be written is a fault.
class PdfPrinterSink : public PrinterSink {
public:
    explicit PdfPrinterSink(std::string path);
    ~PdfPrinterSink() override;
    void write(const uint8_t* data, size_t n) override;
    // A printout is over: the PDF is brought up to date, so it is whole
    // whenever the program waits for a key.
    void end_job() override;
    std::string take_fault() override;
    void close();
    const std::string& problem() const { return problem_; }
    int unknown_sequences() const { return interpreter_.unknown_sequences(); }
    int pages() const { return int(interpreter_.pages.size()); }

private:
    void save();
    std::string path_;
    std::string problem_;
    bool problem_told_ = false;
    PrintInterpreter interpreter_;
    size_t pages_saved_ = 0;
    std::chrono::steady_clock::time_point last_save_{};
    bool closed_ = false;
};

} // namespace pc
