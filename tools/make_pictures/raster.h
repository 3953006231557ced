// Drawing on one page of the EGA surface for the picture maker: filled
// polygons, lines, ellipses that look round on a 4:3 screen, and text in the
// program's 8x8 font at any whole size.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/video.h"

namespace pictures {

// A 640x350 screen fills a 4:3 display, so a pixel is this much taller than
// wide; a round thing is drawn this many times wider (in pixels) than high.
constexpr double kPixelAspect = (640.0 / 350.0) / (4.0 / 3.0);   // 1.371

struct Point {
    double x, y;   // screen pixels, fractional
};
using Polygon = std::vector<Point>;

class Canvas {
public:
    explicit Canvas(pc::EgaSurface& ega, int page = 0) : ega_(ega), page_(page) {}
    void pixel(int x, int y, int colour) { ega_.set_pixel(page_, x, y, colour); }
    int get(int x, int y) const { return ega_.pixel(page_, x, y); }
    void clear(int colour);   // and forgets the texts
    void bar(int left, int top, int right, int bottom, int colour);   // inclusive
    // Even-odd fill of all rings together (holes and islands alike), sampled
    // at pixel centres.
    void fill(const std::vector<Polygon>& rings, int colour);
    // only_on >= 0: only the pixels that are of that colour now are drawn.
    void line(double x1, double y1, double x2, double y2, int colour, int only_on = -1);
    void outline(const Polygon& ring, int colour);   // closed
    // An ellipse round on the display: radius rx pixels across, rx / aspect down.
    void disc(double cx, double cy, double rx, int colour);
    void circle(double cx, double cy, double rx, double thickness, int colour);
    // Repaints the 4-connected region of one colour around (x, y); returns
    // the pixels repainted.
    std::vector<std::pair<int, int>> flood(int x, int y, int colour);
    // Text in the 8x8 font, each font pixel a size x size block; (x, y) its
    // top-left corner. Each text is also kept in texts(), the picture's words.
    void text(int x, int y, std::string_view s, int colour, int size = 1);
    static int text_width(std::string_view s, int size = 1) { return int(s.size()) * 8 * size; }
    const std::vector<pc::PageText>& texts() const { return texts_; }

private:
    pc::EgaSurface& ega_;
    int page_;
    std::vector<pc::PageText> texts_;
};

} // namespace pictures
