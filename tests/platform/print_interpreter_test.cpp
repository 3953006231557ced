// The virtual printer: Epson and LaserJet byte streams turned into pages,
// and the pages into a PDF whose text and dots are where the paper had them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

namespace session {

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A printout of `pages` Epson pages, each with its own line ("JOB 2 PAGE 7").
std::string printout(int job, int pages) {
    std::string s = "\033@";
    for (int i = 1; i <= pages; ++i) s += "JOB " + std::to_string(job) + " PAGE " + std::to_string(i) + "\r\n\f";
    return s;
}

void send(pc::PdfPrinterSink& sink, const std::string& bytes) {
    sink.write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// What poppler makes of the file: its page count (-1 when it is no PDF),
// and whatever it had to say about its structure.
struct Read {
    long pages = -1;
    std::string complaints;
    std::vector<std::string> lines;   // the text of the pages, in order
};
Read read_pdf(const fs::path& pdf) {
    Read r;
    const std::string info = pdftest::command_output("pdfinfo " + pdf.string() + " 2>&1");
    for (const char* word : {"Error", "Warning", "error"})
        if (info.find(word) != std::string::npos) r.complaints = info;
    if (const size_t at = info.find("Pages:"); at != std::string::npos) r.pages = std::atol(info.c_str() + at + 6);
    std::string line;
    for (char c : pdftest::command_output("pdftotext " + pdf.string() + " - 2>&1")) {
        if (c == '\n' || c == '\f') {
            if (!line.empty()) r.lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return r;
}

std::vector<std::string> expected_lines(const std::vector<std::pair<int, int>>& jobs) {
    std::vector<std::string> lines;
    for (const auto& [job, pages] : jobs)
        for (int i = 1; i <= pages; ++i) lines.push_back("JOB " + std::to_string(job) + " PAGE " + std::to_string(i));
    return lines;
}

} // namespace session

// A session's printouts go into one PDF: each is added to the end of the
// file (the bytes written before stay as they were), and after each the
// file is a whole PDF holding every page printed so far, in order. The
// second printout is longer than a batch, so it is added in pieces.
TEST(PdfPrinter, PrintoutsAreAddedToTheEndAndEveryVersionIsWhole) {
    using namespace session;
    test::TempDir dir("tellux-pdf");
    const fs::path pdf = dir.path() / "session.pdf";
    pc::PdfPrinterSink sink(pdf.string());
    const std::vector<std::pair<int, int>> jobs = {{1, 3}, {2, pc::PdfPrinterSink::kBatchPages + 6}, {3, 1}, {4, 2}};
    std::vector<std::pair<int, int>> done;
    std::string before;
    for (const auto& [job, pages] : jobs) {
        SCOPED_TRACE("printout " + std::to_string(job));
        send(sink, printout(job, pages));
        sink.end_job();
        ASSERT_EQ(sink.problem(), "");
        done.emplace_back(job, pages);
        const std::string now = slurp(pdf);
        EXPECT_EQ(now.compare(0, before.size(), before), 0) << "what was written before is written again";
        EXPECT_GT(now.size(), before.size());
        before = now;
        const Read r = read_pdf(pdf);
        EXPECT_EQ(r.complaints, "");
        EXPECT_EQ(r.lines, expected_lines(done));
        EXPECT_EQ(r.pages, long(expected_lines(done).size()));
    }
    sink.close();
    EXPECT_EQ(slurp(pdf), before) << "nothing was left to add";
    EXPECT_EQ(sink.pages(), int(expected_lines(done).size()));
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename(), "session.pdf") << "a temporary file left behind";
}

// Only a regular file, or a name that is free, is replaced; a link is
// followed and the file it leads to replaced in its own directory;
// anything else is a fault told as the printout starts, and stays as it was.
TEST(PdfPrinter, OnlyARegularFileOrAFreeNameIsReplaced) {
    using namespace session;
    const bool root = geteuid() == 0;
    struct Case {
        const char* name;
        std::function<bool(const fs::path& dir)> make;   // what stands at dir/out.pdf; false: cannot be made here
        const char* written_to;                          // relative to dir; nullptr when refused
        const char* told;                                // in the fault
    };
    auto device = [](const fs::path& at, unsigned minor) {
        // The kernel's own null (1, 3) and full (1, 7) devices, made here.
        return mknod(at.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
    };
    const std::vector<Case> cases = {
        {"a free name", [](const fs::path&) { return true; }, "out.pdf", nullptr},
        {"a regular file", [](const fs::path& d) { return bool(std::ofstream(d / "out.pdf") << "old"); }, "out.pdf", nullptr},
        {"a link to a file elsewhere",
         [](const fs::path& d) {
             fs::create_directories(d / "elsewhere");
             std::ofstream(d / "elsewhere" / "real.pdf") << "old";
             fs::create_symlink("elsewhere/real.pdf", d / "out.pdf");
             return true;
         },
         "elsewhere/real.pdf", nullptr},
        {"a FIFO", [](const fs::path& d) { return mkfifo((d / "out.pdf").c_str(), 0600) == 0; }, nullptr, "is a FIFO"},
        {"a directory", [](const fs::path& d) { return fs::create_directory(d / "out.pdf"); }, nullptr, "is a directory"},
        {"a socket",
         [](const fs::path& d) {
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", (d / "out.pdf").c_str());
             const bool made = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
             close(fd);
             return made;
         },
         nullptr, "is a socket"},
        {"a null device", [&](const fs::path& d) { return root && device(d / "out.pdf", 3); }, nullptr,
         "is a character device"},
        {"a full device", [&](const fs::path& d) { return root && device(d / "out.pdf", 7); }, nullptr,
         "is a character device"},
        {"a link to a full device",
         [&](const fs::path& d) {
             fs::create_symlink("full", d / "out.pdf");
             return root && device(d / "full", 7);
         },
         nullptr, "leads to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir("tellux-pdf");
        const fs::path out = dir.path() / "out.pdf";
        if (!c.make(dir.path())) continue;   // a device needs root
        const fs::file_type before = fs::symlink_status(out).type();
        const fs::file_type target_before = fs::status(out).type();
        {
            pc::PdfPrinterSink sink(out.string());
            send(sink, "\033@");   // the printout starts
            const std::string fault = sink.take_fault();
            send(sink, printout(1, 2));
            sink.end_job();
            if (c.written_to) {
                EXPECT_EQ(fault, "");
                EXPECT_EQ(sink.problem(), "");
            } else {
                EXPECT_NE(fault.find(out.string()), std::string::npos) << fault;
                EXPECT_NE(fault.find(c.told), std::string::npos) << fault;
                EXPECT_EQ(sink.take_fault(), "") << "told once a printout";
                // The next printout tries again, and says so again.
                send(sink, printout(2, 1));
                EXPECT_NE(sink.take_fault(), "");
                sink.end_job();
            }
        }
        const fs::file_type after = fs::symlink_status(out).type();
        if (before == fs::file_type::not_found)
            EXPECT_EQ(after, fs::file_type::regular);
        else
            EXPECT_EQ(after, before) << "a link stays a link, and nothing else is replaced";
        if (c.written_to) {
            EXPECT_EQ(read_pdf(dir.path() / c.written_to).lines, expected_lines({{1, 2}}));
        } else {
            EXPECT_EQ(fs::status(out).type(), target_before);
        }
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file left behind: " << entry.path();
    }
}

// A disk that fills (here a file-size limit) refuses the printout it
// cannot hold, which is told; the PDF keeps every page it had, whole, and
// the next printout that fits is added after them.
TEST(PdfPrinter, AFullDiskLosesOnlyThePrintoutItRefuses) {
    using namespace session;
    test::TempDir dir("tellux-pdf");
    const fs::path pdf = dir.path() / "out.pdf";
    const auto ignored = signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    pc::PdfPrinterSink sink(pdf.string());
    send(sink, printout(1, 2));
    sink.end_job();
    ASSERT_EQ(sink.problem(), "");
    const std::string first = slurp(pdf);
    rlimit small = saved;
    small.rlim_cur = first.size() + 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    send(sink, printout(2, 40));
    sink.end_job();
    setrlimit(RLIMIT_FSIZE, &saved);
    const std::string fault = sink.take_fault();
    EXPECT_NE(fault.find(pdf.string()), std::string::npos) << fault;
    EXPECT_NE(fault.find("limit"), std::string::npos) << fault;
    EXPECT_EQ(slurp(pdf), first) << "the PDF as it was";
    EXPECT_EQ(read_pdf(pdf).complaints, "");
    send(sink, printout(3, 1));
    sink.end_job();
    sink.close();
    signal(SIGXFSZ, ignored);
    EXPECT_EQ(sink.take_fault(), "");
    const Read r = read_pdf(pdf);
    EXPECT_EQ(r.complaints, "");
    EXPECT_EQ(r.lines, expected_lines({{1, 2}, {3, 1}}));
}

// The PDF taken away, or another file put in its place, between two
// printouts: the next one makes it again, with the pages printed before.
// One written over in place has lost them: it is begun again.
TEST(PdfPrinter, APdfRemovedMeanwhileIsMadeAgainWithEveryPage) {
    using namespace session;
    test::TempDir dir("tellux-pdf");
    const fs::path pdf = dir.path() / "out.pdf";
    pc::PdfPrinterSink sink(pdf.string());
    send(sink, printout(1, 2));
    sink.end_job();
    fs::remove(pdf);
    send(sink, printout(2, 1));
    sink.end_job();
    EXPECT_EQ(read_pdf(pdf).lines, expected_lines({{1, 2}, {2, 1}}));
    std::ofstream(dir.path() / "other") << "another file";
    fs::rename(dir.path() / "other", pdf);
    send(sink, printout(3, 1));
    sink.end_job();
    Read r = read_pdf(pdf);
    EXPECT_EQ(r.complaints, "");
    EXPECT_EQ(r.lines, expected_lines({{1, 2}, {2, 1}, {3, 1}}));
    std::ofstream(pdf) << "written over";
    send(sink, printout(4, 1));
    sink.close();
    EXPECT_EQ(sink.problem(), "");
    r = read_pdf(pdf);
    EXPECT_EQ(r.complaints, "");
    EXPECT_EQ(r.lines, expected_lines({{4, 1}}));
}

} // namespace
