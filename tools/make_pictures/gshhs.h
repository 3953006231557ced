// Lake shores from the binned GSHHG coastlines as packaged for GMT (Debian's
// gmt-gshhg-low, /usr/share/gmt-gshhg/binned_GSHHS_l.nc, LGPL-3+). The state
// polygons of the boundary data run through the Great Lakes; these shores
// give the lakes back their water.
#pragma once
#include <string>
#include <vector>

#include "make_pictures/dcw.h"

namespace pictures {

// The shore pieces (open polylines, as the file cuts them into its bins) of
// every lake of at least min_area_km2 inside the window (longitudes 0-360).
bool lake_shores(const std::string& path, double west, double east, double south, double north,
                 double min_area_km2, std::vector<std::vector<LonLat>>& out, std::string* error);

} // namespace pictures
