// Reading the virtual printer's PDFs back in tests: what a command prints
// (pdftotext, pdfinfo), and a page rendered by poppler (pdftoppm) as grey.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pdftest {

inline std::string command_output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// A page as 8-bit grey at dpi dots per inch.
struct GreyPage {
    int width = 0, height = 0, dpi = 0;
    std::vector<uint8_t> px;
    // Black at a pixel, or at (x, y) inches from the sheet's top-left corner.
    bool black_at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && px[size_t(y * width + x)] < 128;
    }
    bool black(double x_in, double y_in) const { return black_at(int(x_in * dpi), int(y_in * dpi)); }
};

// The first page of a PDF, rendered beside it.
inline GreyPage render_first_page(const std::filesystem::path& pdf, int dpi) {
    const std::filesystem::path stem = pdf.parent_path() / "page";
    command_output("pdftoppm -gray -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile " + pdf.string() + " " +
                   stem.string());
    GreyPage g;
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

} // namespace pdftest
