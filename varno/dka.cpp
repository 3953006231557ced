#include "varno/dka.h"

#include <fmt/format.h>

#include "data/geomagnetic.h"
#include "data/observatories.h"
#include "data/volume_files.h"

namespace varno {

using tellux::DayRecord;
namespace word = tellux::word;

std::string dka_file_name(const std::string& obs, int year) { return fmt::format("{}{:02}K.DKA", obs, year % 100); }

// The lines as the network lays them out; blank lines part the heading's
// elements. The geomagnetic co-ordinates take the line between the
// geographic ones and the year's, worded so that readers which look for
// "latitude" and "longitude" take only the geographic ones.
std::string dka_header(const DayRecord& first, const std::string& obs, int year) {
    const double latitude = (90000 - first.w[word::colatitude]) / 1000.0;
    const double longitude = first.w[word::longitude] / 1000.0;
    const tellux::GeomagneticPosition gm =
        tellux::geomagnetic_position(latitude, longitude, tellux::dipole_terms(year + 0.5));
    std::string h;
    h += fmt::format("{:31}{}\r\n", "", obs);
    h += fmt::format("{:18}Geographical latitude:{:>10.3f} N\r\n", "", latitude);
    h += fmt::format("{:18}Geographical longitude:{:>9.3f} E\r\n", "", longitude);
    h += fmt::format("{:18}Geomagnetic co-ordinates: {:.2f} N {:.2f} E (dipole {})\r\n", "", gm.latitude_deg,
                     gm.longitude_deg, year);
    h += fmt::format("{:12}K-index values for {}     (K9-limit = {:>4} nT)\r\n", "", year, tellux::k9_limit_nt(obs));
    h += "\r\n";
    h += "  DA-MON-YR  DAY #    1    2    3    4      5    6    7    8       SK\r\n";
    h += "\r\n";
    return h;
}

int dka_k(int32_t tenths) {
    if (tenths < 0 || tenths > 90) return -1;
    return (tenths + 5) / 10;
}

void append_dka_line(const DayRecord& r, const Date& d, std::string& out) {
    out += fmt::format("  {:02}-{}-{:02}   {:03}", d.day, tellux::kMonthCodes[d.month - 1], d.year % 100, day_of_year(d));
    int sum = 0;
    for (int p = 0; p < 8; ++p) {
        const int k = dka_k(r.kvalue(p));
        sum = k < 0 || sum < 0 ? -1 : sum + k;
        out += p == 4 ? fmt::format("{:>7}", k) : fmt::format("{:>5}", k);
    }
    out += fmt::format("{:>10}\r\n", sum);
}

} // namespace varno
