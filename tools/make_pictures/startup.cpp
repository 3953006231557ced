// The start-up picture: a welcome, the CD-ROM, the emblem in a ring of stars
// and the key bar.
#include <cmath>

#include "make_pictures/pictures.h"

namespace pictures {

namespace {

constexpr int kBlack = 0, kBlue = 1, kDarkRed = 4, kBrown = 6, kGrey = 7, kLightBlue = 9, kYellow = 14;
constexpr double kPi = 3.14159265358979323846;

void star(Canvas& c, double cx, double cy, double r, int colour) {
    Polygon p;
    for (int k = 0; k < 10; ++k) {
        const double a = -kPi / 2 + k * kPi / 5, rr = k % 2 ? r * 0.42 : r;
        p.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a) / kPixelAspect});
    }
    c.fill({p}, colour);
}

void centred(Canvas& c, int y, const char* s, int colour, int size) {
    c.text((640 - Canvas::text_width(s, size)) / 2, y, s, colour, size);
}

} // namespace

void draw_emblem(Canvas& c, double cx, double cy, double r, int colour, int accent) {
    c.circle(cx, cy, r, 2.2, colour);
    const double earth = r * 0.28;
    // Dipole field lines r = L sin^2(theta) from pole to pole, both sides.
    for (double shell : {0.5, 0.7, 0.88}) {
        const double l = shell * r;
        double px = 0, py = 0;
        bool have = false;
        for (int side : {-1, 1}) {
            have = false;
            for (int k = 0; k <= 400; ++k) {
                const double theta = kPi * k / 400;
                const double rr = l * std::sin(theta) * std::sin(theta);
                const double x = cx + side * rr * std::sin(theta), y = cy - rr * std::cos(theta) / kPixelAspect;
                if (rr < earth) {
                    have = false;
                    continue;
                }
                if (have) c.line(px, py, x, y, colour);
                px = x, py = y, have = true;
            }
        }
    }
    c.disc(cx, cy, earth, colour);
    // The equator and the axis, in the accent colour.
    c.line(cx - earth + 1, cy, cx + earth - 1, cy, accent);
    c.line(cx, cy - r / kPixelAspect + 3, cx, cy - earth / kPixelAspect - 2, colour);
    c.line(cx, cy + earth / kPixelAspect + 2, cx, cy + r / kPixelAspect - 3, colour);
}

void draw_startup(Canvas& c) {
    c.clear(kBlack);
    centred(c, 14, "WELCOME TO TELLUX,", kLightBlue, 2);
    centred(c, 36, "GEOMAGNETIC OBSERVATORY DATA", kLightBlue, 2);
    centred(c, 60, "CD-ROM", kLightBlue, 3);

    const double cx = 320, cy = 172, r = 58;
    draw_emblem(c, cx + 2, cy + 2, r, kDarkRed, kDarkRed);   // a dark shade under it
    draw_emblem(c, cx, cy, r, kBrown, kYellow);
    for (int k = 0; k < 16; ++k) {
        const double a = 2 * kPi * k / 16;
        star(c, cx + 84 * std::cos(a), cy + 84 * std::sin(a) / kPixelAspect, 8, kBlue);
    }
    centred(c, 258, "ONE-MINUTE, HOURLY AND K-INDEX VALUES", kBlue, 2);
    centred(c, 280, "THIRTEEN OBSERVATORIES  1985 - 1989", kBlue, 2);

    c.bar(0, 322, 639, 349, kGrey);
    centred(c, 332, "PRESS ANY KEY TO CONTINUE", kBlack, 1);
}

} // namespace pictures
