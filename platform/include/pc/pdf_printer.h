// A printer that exists today: the bytes the programs send to an Epson
// dot-matrix or a LaserJet printer, put on paper as that printer would
// have, and the paper written as a PDF.
#pragma once
#include <chrono>
#include <deque>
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

class PdfFile;

// Pages drawn into one PDF of their own (cairo), text as text in a
// monospaced font, bit images as sharp black dots; each page is drawn as
// it is added, and only the PDF's bytes are kept.
class PdfBatch {
public:
    PdfBatch();
    ~PdfBatch();
    PdfBatch(const PdfBatch&) = delete;
    PdfBatch& operator=(const PdfBatch&) = delete;
    void add(const PrintedPage& page);
    int pages() const { return pages_; }
    // The whole PDF of the pages added since the last finish (empty when
    // none); the batch is empty again after it.
    bool finish(std::string& pdf, std::string* error);
    void discard();

private:
    struct Drawing;   // cairo's surface, its context and the faces, while pages are added
    std::unique_ptr<Drawing> drawing_;
    int pages_ = 0;
};

// The pages as a PDF file, replacing what stood at path by the rules of
// pc/host_file.h. false with *error on failure.
bool write_pdf(const std::vector<PrintedPage>& pages, const std::string& path, std::string* error);

// The printer sink of TELLUX_PRINTER=pdf:<file>. Pages are drawn as the
// printer ejects them and added to the PDF in batches: the first page at
// once, then at the end of every printout, every few seconds while a long
// one goes on, and whenever a batch is large. Pages once written stay
// written: each batch is appended to the file as a PDF update, so the file
// is whole whenever the program waits for a key, and neither the memory
// held nor the cost of an update grows with what was printed before. The
// file is made where the first printout goes, by the rules of
// pc/host_file.h: a name that is a device, FIFO, socket or directory (or a
// link to one) is a fault of every printout, told when the printout starts;
// a full disk is a fault of the printout whose pages it refuses, and what
// the file held before stays whole.
class PdfPrinterSink : public PrinterSink {
public:
    explicit PdfPrinterSink(std::string path);
    ~PdfPrinterSink() override;
    PdfPrinterSink(const PdfPrinterSink&) = delete;
    PdfPrinterSink& operator=(const PdfPrinterSink&) = delete;
    void write(const uint8_t* data, size_t n) override;
    // A printout is over: the PDF is brought up to date.
    void end_job() override;
    std::string take_fault() override;
    void close();
    // The first fault of the session, if any.
    const std::string& problem() const { return problem_; }
    int unknown_sequences() const { return interpreter_.unknown_sequences(); }
    int pages() const { return pages_printed_; }   // ejected by the printer, written or lost

    static constexpr int kBatchPages = 64;

private:
    void take_pages();
    void save();
    void fail_job(const std::string& why);
    std::string path_;
    std::string problem_;
    std::deque<std::string> faults_;
    PrintInterpreter interpreter_;
    PdfBatch batch_;
    std::unique_ptr<PdfFile> file_;
    int pages_printed_ = 0;
    bool job_started_ = false, job_failed_ = false;
    std::chrono::steady_clock::time_point last_save_{};
    bool closed_ = false;
};

} // namespace pc
