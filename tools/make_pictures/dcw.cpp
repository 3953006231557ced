// Each area is a pair of 16-bit variables CODE_lon and CODE_lat, scaled into
// the range of the variable's min attribute (value / scale + min). A lon of
// 65535 starts a new ring; its lat is 1 for a hole.
#include "make_pictures/dcw.h"

#include <netcdf.h>

#include <cstdint>

namespace pictures {

namespace {

constexpr uint16_t kRingStart = 65535;

bool fail(std::string* error, const std::string& what, int status) {
    if (error) *error = what + ": " + nc_strerror(status);
    return false;
}

} // namespace

bool Dcw::open(const std::string& path, std::string* error) {
    const int status = nc_open(path.c_str(), NC_NOWRITE, &ncid_);
    if (status != NC_NOERR) {
        ncid_ = -1;
        return fail(error, path, status);
    }
    return true;
}

Dcw::~Dcw() {
    if (ncid_ >= 0) nc_close(ncid_);
}

bool Dcw::area(const std::string& code, Area& out, std::string* error) const {
    struct Axis {
        std::vector<uint16_t> values;
        double min = 0, scale = 1;
    } axes[2];
    const char* const names[2] = {"_lon", "_lat"};
    for (int a = 0; a < 2; ++a) {
        const std::string name = code + names[a];
        int var = 0, dim = 0, status = nc_inq_varid(ncid_, name.c_str(), &var);
        if (status != NC_NOERR) return fail(error, name, status);
        size_t length = 0;
        if ((status = nc_inq_vardimid(ncid_, var, &dim)) != NC_NOERR ||
            (status = nc_inq_dimlen(ncid_, dim, &length)) != NC_NOERR ||
            (status = nc_get_att_double(ncid_, var, "min", &axes[a].min)) != NC_NOERR ||
            (status = nc_get_att_double(ncid_, var, "scale", &axes[a].scale)) != NC_NOERR)
            return fail(error, name, status);
        axes[a].values.resize(length);
        if ((status = nc_get_var_ushort(ncid_, var, axes[a].values.data())) != NC_NOERR)
            return fail(error, name, status);
    }
    out.clear();
    const auto& lon = axes[0];
    const auto& lat = axes[1];
    for (size_t k = 0; k < lon.values.size() && k < lat.values.size(); ++k) {
        if (lon.values[k] == kRingStart || out.empty()) {
            out.push_back(Ring{{}, lon.values[k] == kRingStart && lat.values[k] == 1});
            if (lon.values[k] == kRingStart) continue;
        }
        out.back().points.push_back({lon.values[k] / lon.scale + lon.min, lat.values[k] / lat.scale + lat.min});
    }
    return true;
}

} // namespace pictures
