#include "make_pictures/raster.h"

#include <algorithm>
#include <cmath>

#include "pc/graphics.h"

namespace pictures {

void Canvas::clear(int colour) {
    bar(0, 0, pc::EgaSurface::kWidth - 1, pc::EgaSurface::kHeight - 1, colour);
    texts_.clear();
}

void Canvas::bar(int left, int top, int right, int bottom, int colour) {
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) pixel(x, y, colour);
}

void Canvas::fill(const std::vector<Polygon>& rings, int colour) {
    double top = 1e9, bottom = -1e9;
    for (const auto& r : rings)
        for (const auto& p : r) {
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
    const int y0 = std::max(0, int(std::floor(top))), y1 = std::min(pc::EgaSurface::kHeight - 1, int(std::ceil(bottom)));
    std::vector<double> crossings;
    for (int y = y0; y <= y1; ++y) {
        const double cy = y + 0.5;
        crossings.clear();
        for (const auto& r : rings)
            for (size_t i = 0; i < r.size(); ++i) {
                const Point& a = r[i];
                const Point& b = r[(i + 1) % r.size()];
                if ((a.y <= cy) != (b.y <= cy)) crossings.push_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y));
            }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const int xa = int(std::ceil(crossings[i] - 0.5)), xb = int(std::floor(crossings[i + 1] - 0.5));
            for (int x = std::max(xa, 0); x <= std::min(xb, pc::EgaSurface::kWidth - 1); ++x) pixel(x, y, colour);
        }
    }
}

void Canvas::line(double x1, double y1, double x2, double y2, int colour, int only_on) {
    const int ax = int(std::floor(x1)), ay = int(std::floor(y1)), bx = int(std::floor(x2)), by = int(std::floor(y2));
    const int dx = std::abs(bx - ax), dy = -std::abs(by - ay);
    const int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    int err = dx + dy, x = ax, y = ay;
    for (;;) {
        if (only_on < 0 || get(x, y) == only_on) pixel(x, y, colour);
        if (x == bx && y == by) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Canvas::outline(const Polygon& ring, int colour) {
    for (size_t i = 0; i < ring.size(); ++i) {
        const Point& a = ring[i];
        const Point& b = ring[(i + 1) % ring.size()];
        line(a.x, a.y, b.x, b.y, colour);
    }
}

void Canvas::disc(double cx, double cy, double rx, int colour) {
    const double ry = rx / kPixelAspect;
    for (int y = int(std::floor(cy - ry)); y <= int(std::ceil(cy + ry)); ++y)
        for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); ++x) {
            const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
            if (u * u + v * v <= 1.0) pixel(x, y, colour);
        }
}

void Canvas::circle(double cx, double cy, double rx, double thickness, int colour) {
    const double ry = rx / kPixelAspect;
    for (int y = int(std::floor(cy - ry - 1)); y <= int(std::ceil(cy + ry + 1)); ++y)
        for (int x = int(std::floor(cx - rx - 1)); x <= int(std::ceil(cx + rx + 1)); ++x) {
            // Distance from the ring in display units (x pixels).
            const double u = x + 0.5 - cx, v = (y + 0.5 - cy) * kPixelAspect;
            if (std::abs(std::hypot(u, v) - rx) <= thickness / 2) pixel(x, y, colour);
        }
}

std::vector<std::pair<int, int>> Canvas::flood(int x, int y, int colour) {
    std::vector<std::pair<int, int>> painted;
    const int from = get(x, y);
    if (from == colour) return painted;
    std::vector<std::pair<int, int>> todo{{x, y}};
    while (!todo.empty()) {
        const auto [px, py] = todo.back();
        todo.pop_back();
        if (px < 0 || py < 0 || px >= pc::EgaSurface::kWidth || py >= pc::EgaSurface::kHeight) continue;
        if (get(px, py) != from) continue;
        pixel(px, py, colour);
        painted.push_back({px, py});
        todo.insert(todo.end(), {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}});
    }
    return painted;
}

void Canvas::text(int x, int y, std::string_view s, int colour, int size) {
    const auto& font = pc::font_8x8();
    for (size_t i = 0; i < s.size(); ++i)
        for (int row = 0; row < 8; ++row) {
            const uint8_t bits = font[size_t(uint8_t(s[i])) * 8 + size_t(row)];
            for (int col = 0; col < 8; ++col)
                if (bits & (0x80 >> col))
                    bar(x + int(i) * 8 * size + col * size, y + row * size, x + int(i) * 8 * size + col * size + size - 1,
                        y + row * size + size - 1, colour);
        }
    texts_.push_back(pc::PageText{x, y, std::string(s), uint8_t(colour), false, size});
}

} // namespace pictures
