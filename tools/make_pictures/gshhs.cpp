// The file divides the globe into square bins; each bin lists its segments
// (first point, and a word packing the point count << 9, level << 6, and the
// bin sides where the piece enters and leaves), and each point is an
// unsigned 16-bit offset from the bin's south-west corner across the bin.
#include "make_pictures/gshhs.h"

#include <netcdf.h>

#include <cstdint>
#include <type_traits>

namespace pictures {

namespace {

constexpr int kLakeLevel = 2;

template <class T>
bool read_all(int ncid, const char* name, std::vector<T>& out, std::string* error) {
    int var = 0, dims = 0, dim = 0;
    size_t length = 0;
    int status = nc_inq_varid(ncid, name, &var);
    if (status == NC_NOERR) status = nc_inq_varndims(ncid, var, &dims);
    if (status == NC_NOERR && dims == 1) status = nc_inq_vardimid(ncid, var, &dim);
    if (status == NC_NOERR) status = nc_inq_dimlen(ncid, dim, &length);
    if (status == NC_NOERR) {
        out.resize(length);
        if constexpr (sizeof(T) == 2)
            status = nc_get_var_short(ncid, var, reinterpret_cast<short*>(out.data()));
        else if constexpr (std::is_same_v<T, double>)
            status = nc_get_var_double(ncid, var, out.data());
        else
            status = nc_get_var_int(ncid, var, out.data());
    }
    if (status != NC_NOERR) {
        if (error) *error = std::string(name) + ": " + nc_strerror(status);
        return false;
    }
    return true;
}

} // namespace

bool lake_shores(const std::string& path, double west, double east, double south, double north,
                 double min_area_km2, std::vector<std::vector<LonLat>>& out, std::string* error) {
    int ncid = 0;
    int status = nc_open(path.c_str(), NC_NOWRITE, &ncid);
    if (status != NC_NOERR) {
        if (error) *error = path + ": " + nc_strerror(status);
        return false;
    }
    std::vector<int> bin_minutes, bins_in_360, first_segment, segment_info, first_point, polygon_of;
    std::vector<int16_t> segments_in_bin;
    std::vector<uint16_t> dx, dy;
    std::vector<double> area;
    const bool read = read_all(ncid, "Bin_size_in_minutes", bin_minutes, error) &&
                      read_all(ncid, "N_bins_in_360_longitude_range", bins_in_360, error) &&
                      read_all(ncid, "Id_of_first_segment_in_a_bin", first_segment, error) &&
                      read_all(ncid, "N_segments_in_a_bin", segments_in_bin, error) &&
                      read_all(ncid, "Embedded_npts_levels_exit_entry_for_a_segment", segment_info, error) &&
                      read_all(ncid, "Id_of_first_point_in_a_segment", first_point, error) &&
                      read_all(ncid, "Id_of_GSHHS_ID", polygon_of, error) &&
                      read_all(ncid, "The_km_squared_area_of_polygons", area, error) &&
                      read_all(ncid, "Relative_longitude_from_SW_corner_of_bin", dx, error) &&
                      read_all(ncid, "Relative_latitude_from_SW_corner_of_bin", dy, error);
    nc_close(ncid);
    if (!read) return false;
    if (bin_minutes.empty() || bins_in_360.empty() || bins_in_360[0] <= 0) {
        if (error) *error = path + ": no bin layout";
        return false;
    }

    const double size = bin_minutes[0] / 60.0;
    const int across = bins_in_360[0];
    out.clear();
    for (size_t bin = 0; bin < first_segment.size() && bin < segments_in_bin.size(); ++bin) {
        const double lon_sw = double(int(bin) % across) * size, lat_sw = 90.0 - double(int(bin) / across + 1) * size;
        if (lon_sw + size < west || lon_sw > east || lat_sw + size < south || lat_sw > north) continue;
        for (int k = 0; k < segments_in_bin[bin]; ++k) {
            const size_t s = size_t(first_segment[bin] + k);
            if (s >= segment_info.size() || s >= first_point.size() || s >= polygon_of.size()) break;
            const int level = segment_info[s] >> 6 & 7;
            const size_t n = size_t(uint32_t(segment_info[s]) >> 9);
            const size_t polygon = size_t(polygon_of[s]);
            if (level != kLakeLevel || polygon >= area.size() || area[polygon] < min_area_km2) continue;
            std::vector<LonLat> piece;
            for (size_t i = 0; i < n && size_t(first_point[s]) + i < dx.size(); ++i) {
                const size_t p = size_t(first_point[s]) + i;
                piece.push_back({lon_sw + dx[p] * size / 65535.0, lat_sw + dy[p] * size / 65535.0});
            }
            out.push_back(std::move(piece));
        }
    }
    return true;
}

} // namespace pictures
