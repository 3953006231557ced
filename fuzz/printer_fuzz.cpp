// The virtual printer: any byte stream through the Epson and LaserJet
// interpreters, and the pages they make drawn as a PDF and made into the
// printer's file (its objects renumbered for the file's updates).
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "pc/pdf_printer.h"

namespace {
// In memory where /dev/shm is there: a PDF on a busy disk for every input
// kept the harness waiting three times as long as drawing it took.
const std::string& pdf_path() {
    static const std::string out = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                   "/tellux-printer-fuzz-" + std::to_string(getpid()) + ".pdf";
    return out;
}

// The PDF goes at the end of each input: a run may end without exit
// handlers (a crash, a time-out), and a PDF of every run would pile up.
struct PdfRemovedAfter {
    ~PdfRemovedAfter() { std::remove(pdf_path().c_str()); }
};
} // namespace

// Fontconfig keeps a little of every font pattern it is asked for, out of
// reach of any pointer: that is the font library's, not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Fonts are looked up once, before the inputs: what the font library keeps
// for good is then not taken for a leak of one input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pc::PrintInterpreter printer;
    const std::string warm = "\033@text\033!\010bold\033!\004condensed\f\033E\033(s3Btext\f";
    printer.write(reinterpret_cast<const uint8_t*>(warm.data()), warm.size());
    printer.finish();
    pc::write_pdf(printer.pages, pdf_path(), nullptr);
    std::remove(pdf_path().c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const PdfRemovedAfter removed;
    pc::PrintInterpreter printer;
    printer.write(data, size);
    printer.finish();
    for (const pc::PrintedPage& page : printer.pages)
        for (const pc::PrintedImage& img : page.images)
            if (img.width <= 0 || img.height <= 0 || img.ink.size() != size_t(img.width) * size_t(img.height))
                __builtin_trap();   // every image is whole
    // Drawing costs far more than reading: only the first pages.
    if (printer.pages.size() > 3) printer.pages.resize(3);
    // The file is made from what cairo drew, taken apart into its objects:
    // that must hold for whatever the pages carry.
    std::string error;
    if (!pc::write_pdf(printer.pages, pdf_path(), &error) && error.find("not as expected") != std::string::npos)
        __builtin_trap();
    return 0;
}
