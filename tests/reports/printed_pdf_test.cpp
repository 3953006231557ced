// Every text report printed on the virtual PDF printer, on both printers:
// the PDF holds the report's lines in order, one page for each page the
// printer stream ejects.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "pc/pdf_printer.h"
#include "pdf_pages.h"
#include "tellux_test.h"

namespace {

namespace fs = std::filesystem;
using namespace telluxtest;
using pdftest::command_output;

std::string folded(const std::string& line) {
    std::string out;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\f') {   // pdftotext starts each page with a form feed
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (std::string f = folded(line); !f.empty()) lines.push_back(f);
    return lines;
}

// The text of a report's printer stream, line by line: the bytes between
// the control sequences these reports send.
std::vector<std::string> printed_lines(const std::string& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\033' && i + 1 < bytes.size()) {
            const char k = bytes[++i];
            if (k == 'l' || k == '!' || k == 'A' || k == 't' || k == '3') {   // Epson, one parameter
                ++i;
            } else if (k >= 0x21 && k <= 0x2F) {   // PCL: up to the capital that ends it
                while (i + 1 < bytes.size() && !(bytes[i + 1] >= 0x40 && bytes[i + 1] <= 0x5E)) ++i;
                ++i;
            }
        } else if (c == '\n' || c == '\f') {
            text += '\n';
        } else if (c != '\r' && c != '\022') {
            text += c;
        }
    }
    return lines_of(text);
}

struct Report {
    const char* name;
    int mode;
};

class PrintedReports : public ::testing::TestWithParam<std::tuple<Report, int>> {};

TEST_P(PrintedReports, PdfHoldsTheLinesAndPagesOfTheStream) {
    const auto [report, printer_type] = GetParam();
    Session run;
    ASSERT_TRUE(run.add_volume({1989}, {"BOU"}, {1}));
    run.select(1989, "BOU", "Boulder, CO       ", 0, 4, 0, 5);
    run.t().printer_type = int16_t(printer_type);
    run.press(ch('p'));
    run.press_on_read({key::kEsc});
    const auto mode = report.mode;   // clang 14 takes no structured binding into a lambda
    run.call([&] { tellux::run_text_mode(run.t(), mode); });
    const std::string bytes = run.pc.printer_text();
    ASSERT_FALSE(bytes.empty());

    const fs::path pdf = run.pc.dir('C') / "printout.pdf";
    {
        pc::PdfPrinterSink sink(pdf.string());
        sink.write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        sink.close();
        ASSERT_EQ(sink.problem(), "");
        EXPECT_EQ(sink.unknown_sequences(), 0);
    }
    // Each form feed ejects a page.
    const std::string info = command_output("pdfinfo " + pdf.string());
    const size_t at_pages = info.find("Pages:");
    ASSERT_NE(at_pages, std::string::npos) << info;
    EXPECT_EQ(std::atol(info.c_str() + at_pages + 6), long(std::count(bytes.begin(), bytes.end(), '\f')));

    std::vector<std::string> want = printed_lines(bytes);
    const std::vector<std::string> got = lines_of(command_output("pdftotext -layout " + pdf.string() + " -"));
    if (report.mode == 3 && printer_type == 1) {
        // The K-index footer's line feeds carry no carriage return, so on a
        // LaserJet its "Printed On" line starts past the notes' last column
        // and falls beyond the page's right edge, where the printer drops it.
        ASSERT_EQ(want.back().rfind("Printed On", 0), 0u);
        want.pop_back();
        for (const std::string& line : got) EXPECT_EQ(line.find("Printed On"), std::string::npos) << line;
    }
    ASSERT_GE(want.size(), 10u);
    size_t at = 0;
    for (const std::string& line : want) {
        while (at < got.size() && got[at] != line) ++at;
        ASSERT_LT(at, got.size()) << "not in the PDF, or out of order: \"" << line << "\"";
        ++at;
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothPrinters, PrintedReports,
    ::testing::Combine(::testing::Values(Report{"MeanHourly", 5}, Report{"OneMinute", 4}, Report{"Kindex", 3}),
                       ::testing::Values(0, 1)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Laser" : "DotMatrix");
    });

} // namespace
