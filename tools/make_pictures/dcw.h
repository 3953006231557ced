// Boundary polygons from the Digital Chart of the World as packaged for GMT
// (Debian's gmt-dcw, /usr/share/gmt-dcw/dcw-gmt.nc, LGPL-3+).
#pragma once
#include <string>
#include <vector>

namespace pictures {

struct LonLat {
    double lon, lat;   // degrees; longitudes east, 0-360 as the file keeps them
};
// One closed ring; holes (lakes inside a state) are flagged.
struct Ring {
    std::vector<LonLat> points;
    bool hole = false;
};
using Area = std::vector<Ring>;

class Dcw {
public:
    // false with the reason in *error when the file cannot be opened.
    bool open(const std::string& path, std::string* error);
    ~Dcw();
    // An area by its code: "USCO" (a state), "PR", "GU" (a country).
    // false with the reason in *error when the file lacks it.
    bool area(const std::string& code, Area& out, std::string* error) const;

private:
    int ncid_ = -1;
};

} // namespace pictures
