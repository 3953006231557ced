// The observatory map: the 48 contiguous states, Alaska, Hawaii with Guam in
// an inset and Puerto Rico, each in an Albers equal-area conic projection of
// its own (as atlases draw the United States), fitted into its box of the
// screen; the observatories placed from the program's observatory table.
#include "make_pictures/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "data/observatories.h"
#include "make_pictures/dcw.h"
#include "make_pictures/gshhs.h"
#include "make_pictures/raster.h"

namespace pictures {

namespace {

// Colours of the standard palette.
constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kRed = 4, kLightBlue = 9, kYellow = 14, kWhite = 15;
constexpr int kSea = kLightBlue, kShadow = kBlue, kLand = kGreen, kBorder = kBlack;

constexpr double kPi = 3.14159265358979323846;
double radians(double degrees) { return degrees * kPi / 180.0; }

// Albers equal-area conic on the unit sphere.
struct Albers {
    double lon0, lat0, lat1, lat2;
    Point project(LonLat p) const {
        const double n = (std::sin(radians(lat1)) + std::sin(radians(lat2))) / 2;
        const double c = std::cos(radians(lat1)) * std::cos(radians(lat1)) + 2 * n * std::sin(radians(lat1));
        const double rho0 = std::sqrt(c - 2 * n * std::sin(radians(lat0))) / n;
        const double rho = std::sqrt(c - 2 * n * std::sin(radians(p.lat))) / n;
        const double east = std::remainder(p.lon - lon0, 360.0);   // the file's 0-360 against our -180-180
        const double theta = n * radians(east);
        return {rho * std::sin(theta), rho0 - rho * std::cos(theta)};   // y grows northwards
    }
};

struct Box {
    int left, top, right, bottom;
};

// One part of the map: its areas in one projection, fitted into a box (kept
// round on the display, centred in the box).
class Part {
public:
    Part(Albers projection, Box box) : projection_(projection), box_(box) {}
    void add(const Area& area, double min_lon = -1e9) {
        Area kept;
        for (const auto& ring : area)
            if (!ring.points.empty() && ring.points.front().lon >= min_lon) kept.push_back(ring);
        areas_.push_back(std::move(kept));
    }
    void fit() {
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (const auto& area : areas_)
            for (const auto& ring : area)
                for (const auto& p : ring.points) {
                    const Point q = projection_.project(p);
                    x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
                }
        const double w = box_.right - box_.left, h = (box_.bottom - box_.top) * kPixelAspect;
        scale_ = std::min(w / (x1 - x0), h / (y1 - y0));
        origin_x_ = box_.left + (w - (x1 - x0) * scale_) / 2 - x0 * scale_;
        origin_y_ = box_.top + ((h - (y1 - y0) * scale_) / 2 + y1 * scale_) / kPixelAspect;
    }
    Point place(LonLat p) const {
        const Point q = projection_.project(p);
        return {origin_x_ + q.x * scale_, origin_y_ - q.y * scale_ / kPixelAspect};
    }
    std::vector<std::vector<Polygon>> rings(double dx = 0, double dy = 0) const {
        std::vector<std::vector<Polygon>> out;
        for (const auto& area : areas_) {
            out.emplace_back();
            for (const auto& ring : area) {
                Polygon poly;
                for (const auto& p : ring.points) {
                    const Point q = place(p);
                    poly.push_back({q.x + dx, q.y + dy});
                }
                out.back().push_back(std::move(poly));
            }
        }
        return out;
    }
    // Shadow, land and borders; rings smaller than a pixel are land only.
    void draw(Canvas& c, double shadow_dx, double shadow_dy) const {
        if (shadow_dx != 0 || shadow_dy != 0) {
            std::vector<Polygon> all;
            for (auto& area : rings(shadow_dx, shadow_dy))
                for (auto& ring : area) all.push_back(std::move(ring));
            for (const auto& ring : all) c.fill({ring}, kShadow);
        }
        const auto land = rings();
        for (const auto& area : land) c.fill(area, kLand);
        for (const auto& area : land)
            for (const auto& ring : area) {
                double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
                for (const auto& p : ring)
                    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
                if (x1 - x0 >= 1.5 || y1 - y0 >= 1.5) c.outline(ring, kBorder);
            }
    }

private:
    Albers projection_;
    Box box_;
    std::vector<Area> areas_;
    double scale_ = 1, origin_x_ = 0, origin_y_ = 0;
};

const char* const kContiguousStates[] = {
    "AL", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "ID", "IL", "IN", "IA", "KS", "KY", "LA",
    "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "OH",
    "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY"};

// Where each part goes on the screen.
constexpr Box kMainlandBox{214, 44, 632, 300};
constexpr Box kAlaskaBox{6, 6, 206, 128};
constexpr Box kInsetFrame{4, 246, 250, 330};
constexpr Box kGuamBox{14, 262, 58, 318};
constexpr Box kHawaiiBox{72, 256, 242, 324};
constexpr Box kPuertoRicoBox{524, 296, 630, 326};

// Which part an observatory lies in, and where its label goes relative to
// its dot (top-left of the text).
enum class Where { mainland, alaska, guam, hawaii, puerto_rico };
struct Label {
    const char* id;
    const char* text;
    Where where;
    int dx, dy;
};
const Label kLabels[] = {
    {"BRW", "Barrow", Where::alaska, 6, -4},
    {"CMO", "College", Where::alaska, 6, -4},
    {"SIT", "Sitka", Where::alaska, 8, 0},
    {"NEW", "Newport", Where::mainland, 6, -4},
    {"FRN", "Fresno", Where::mainland, 6, -4},
    {"BOU", "Boulder", Where::mainland, 6, -4},
    {"TUC", "Tucson", Where::mainland, 6, -4},
    {"DLR", "Del Rio", Where::mainland, -28, 5},
    {"BSL", "Bay St. Louis", Where::mainland, -36, 6},
    {"FRD", "Fredericksburg", Where::mainland, -118, -4},
    {"HON", "Honolulu", Where::hawaii, 6, 3},
    {"GUA", "Guam", Where::guam, -16, 8},
    {"SJG", "San Juan", Where::puerto_rico, -32, -12},
};

LonLat observatory_place(const char* id) {
    for (int i = 0; i < tellux::kObservatoryCount; ++i) {
        const auto& o = tellux::observatory(i);
        if (std::string(o.station_id).compare(0, 3, id) == 0)
            return {std::strtod(o.longitude, nullptr), 90.0 - std::strtod(o.colatitude, nullptr)};
    }
    return {0, 0};
}

void frame(Canvas& c, Box b, int colour) {
    c.bar(b.left, b.top, b.right, b.top, colour);
    c.bar(b.left, b.bottom, b.right, b.bottom, colour);
    c.bar(b.left, b.top, b.left, b.bottom, colour);
    c.bar(b.right, b.top, b.right, b.bottom, colour);
}

} // namespace

// A point in the United States' part of each large lake the state polygons
// cover: the five Great Lakes.
const LonLat kLakeSeeds[] = {{273.0, 47.4}, {273.0, 44.0}, {277.0, 45.0}, {278.5, 41.85}, {282.5, 43.4}};

// Gives the lakes back their water: their shores drawn as borders, the land
// inside them repainted as sea, and the state lines across the water taken
// away.
void carve_lakes(Canvas& c, const Part& mainland, const std::vector<std::vector<LonLat>>& shores) {
    for (const auto& piece : shores)
        for (size_t i = 0; i + 1 < piece.size(); ++i) {
            const Point a = mainland.place(piece[i]), b = mainland.place(piece[i + 1]);
            c.line(a.x, a.y, b.x, b.y, kBorder, kLand);   // Canada's lakes lie outside the map
        }
    std::vector<std::pair<int, int>> water;
    for (const LonLat seed : kLakeSeeds) {
        const Point p = mainland.place(seed);
        const auto painted = c.flood(int(p.x), int(p.y), kSea);
        water.insert(water.end(), painted.begin(), painted.end());
    }
    auto touches_land = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (c.get(x + dx, y + dy) == kLand) return true;
        return false;
    };
    std::vector<std::pair<int, int>> lines;
    for (const auto& [x, y] : water)
        for (const auto& [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}})
            if (c.get(nx, ny) == kBorder && !touches_land(nx, ny)) lines.push_back({nx, ny});
    for (const auto& [x, y] : lines) c.pixel(x, y, kSea);
}

bool draw_map(Canvas& c, const Dcw& dcw, const std::string& gshhs, std::string* error) {
    c.clear(kSea);

    Part mainland({-96, 37.5, 29.5, 45.5}, kMainlandBox);
    Part alaska({-154, 50, 55, 65}, kAlaskaBox);
    Part guam({144.8, 13.4, 13, 14}, kGuamBox);
    Part hawaii({-157, 20, 19, 22}, kHawaiiBox);
    Part puerto_rico({-66.4, 18.2, 18, 18.5}, kPuertoRicoBox);
    Area area;
    for (const char* state : kContiguousStates) {
        if (!dcw.area(std::string("US") + state, area, error)) return false;
        mainland.add(area);
    }
    if (!dcw.area("USAK", area, error)) return false;
    alaska.add(area);
    if (!dcw.area("USHI", area, error)) return false;
    hawaii.add(area, 199.5);   // the eight main islands, without the north-western chain
    if (!dcw.area("GU", area, error)) return false;
    guam.add(area);
    if (!dcw.area("PR", area, error)) return false;
    puerto_rico.add(area);

    Part* parts[] = {&mainland, &alaska, &guam, &hawaii, &puerto_rico};
    for (Part* p : parts) p->fit();
    mainland.draw(c, 4, 3);
    std::vector<std::vector<LonLat>> shores;
    if (!lake_shores(gshhs, 235, 295, 24, 50, 3000, shores, error)) return false;
    carve_lakes(c, mainland, shores);
    alaska.draw(c, 3, 2);
    frame(c, kInsetFrame, kBlack);
    c.bar(64, kInsetFrame.top, 64, kInsetFrame.bottom, kBlack);
    guam.draw(c, 2, 2);
    hawaii.draw(c, 3, 2);
    puerto_rico.draw(c, 3, 2);

    for (const auto& l : kLabels) {
        const Part& part = *parts[int(l.where)];
        const Point p = part.place(observatory_place(l.id));
        const int x = int(std::lround(p.x)), y = int(std::lround(p.y));
        c.bar(x - 2, y - 1, x + 2, y + 1, kRed);
        c.bar(x - 1, y - 2, x + 1, y + 2, kRed);
        c.text(x + l.dx, y + l.dy, l.text, kWhite);
    }

    c.text(14, 160, "Geomagnetic", kBlack, 2);
    c.text(14, 182, "Observatories", kBlack, 2);
    draw_emblem(c, 540, 26, 28, kBlue, kWhite);
    const char* const press = "PRESS ANY KEY TO CONTINUE";
    c.text((640 - Canvas::text_width(press)) / 2, 338, press, kYellow);
    return true;
}

} // namespace pictures
