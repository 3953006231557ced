#include "make_volume/record_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/geomagnetic.h"

namespace volgen {
namespace {

// Standard K-scale lower limits for K9 = 500 nT, and the a-equivalents.
constexpr double kKLimits[10] = {0, 5, 10, 20, 40, 70, 120, 200, 330, 500};
constexpr int kAk[10] = {0, 3, 7, 15, 27, 48, 80, 140, 240, 400};

void month_and_day(int year, int doy, int& month, int& day) {
    month = 1;
    while (month < 12 && doy > days_in_month(year, month)) doy -= days_in_month(year, month++);
    day = doy;
}

std::string pad78(std::string s) {
    s.resize(78, ' ');
    return s;
}

} // namespace

int32_t text_word(const char* four) {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= uint32_t(static_cast<unsigned char>(four[i])) << (8 * i);
    return int32_t(w);
}

int32_t mean_of(const int32_t* values, int count, int needed) {
    int64_t sum = 0;
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (values[i] != kMissingWord) {
            sum += values[i];
            ++n;
        }
    if (n < needed || n == 0) return kMissingWord;
    return int32_t(std::llround(double(sum) / n));
}

int32_t k_value(const float* h, const float* d, int count, int k9_nT) {
    float hmin = 1e30f, hmax = -1e30f, dmin = 1e30f, dmax = -1e30f;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (std::isnan(h[i]) || std::isnan(d[i])) continue;
        ++n;
        hmin = std::fmin(hmin, h[i]);
        hmax = std::fmax(hmax, h[i]);
        dmin = std::fmin(dmin, d[i]);
        dmax = std::fmax(dmax, d[i]);
    }
    if (n < kMinKMinutes) return kMissingK;
    const double range = std::fmax(hmax - hmin, dmax - dmin);
    const double scale = k9_nT / 500.0;
    int k = 0;
    while (k < 9 && range >= kKLimits[k + 1] * scale) ++k;
    return k * 10;
}

int32_t ak_value(const int32_t k_tenths[8]) {
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        if (k_tenths[i] >= 100) return kMissingAk;
        sum += kAk[k_tenths[i] / 10];
    }
    return int32_t(std::lround(sum / 8.0));
}

int32_t sk_value(const int32_t k_tenths[8]) {
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        if (k_tenths[i] >= 100) return kMissingK;
        sum += k_tenths[i] / 10;
    }
    return sum;
}

std::array<int32_t, 8> day_kvalues(const StationYear& y, int doy) {
    std::array<int32_t, 8> k{};
    const int first = (doy - 1) * 1440;
    for (int p = 0; p < 8; ++p)
        k[p] = k_value(&y.k_h[first + p * 180], &y.k_d[first + p * 180], 180, y.station->k9_nT);
    return k;
}

std::array<int32_t, kRecordWords> day_record(const StationYear& y, int doy) {
    std::array<int32_t, kRecordWords> w{};
    const Station& st = *y.station;
    // The pad in front of the code and the fill of short codes differ from
    // year to year (blank or NUL), as they did on the volumes.
    const bool nul_fill = y.year % 2 == 0;
    char id[4] = {nul_fill ? '\0' : ' ', st.code[0], st.code[1], st.code[2]};
    w[0] = text_word(id);
    w[1] = y.year * 1000 + doy;
    w[2] = int32_t(std::lround(st.colatitude_deg * 1000));
    w[3] = int32_t(std::lround(st.longitude_deg * 1000));
    w[4] = st.elevation_m;
    w[5] = text_word(y.xyzf ? "XYZF" : "HDZF");
    w[6] = text_word("QVDC");   // origination: the QUENDRA VARNO Data Centre
    w[7] = int32_t(std::lround(y.h_mean_nT * kNtPerArcMinutePerNt * 10000));
    w[8] = 0;
    w[9] = text_word(nul_fill ? "RC\0\0" : "LC  ");

    const int first = (doy - 1) * 1440;
    for (int e = 0; e < 4; ++e) {
        const int32_t* minutes = &y.element[e][first];
        std::memcpy(&w[16 + e * 1440], minutes, 1440 * sizeof(int32_t));
        for (int h = 0; h < 24; ++h) w[5776 + e * 24 + h] = mean_of(minutes + h * 60, 60, kMinHourMinutes);
        w[5872 + e] = mean_of(minutes, 1440, kMinDayMinutes);
    }
    const std::array<int32_t, 8> k = day_kvalues(y, doy);
    for (int p = 0; p < 8; ++p) w[5876 + p] = k[p];
    w[5884] = ak_value(k.data());
    return w;
}

void encode_record(const std::array<int32_t, kRecordWords>& words, uint8_t* out) {
    for (int i = 0; i < kRecordWords; ++i) {
        const uint32_t v = uint32_t(words[i]);
        out[4 * i] = uint8_t(v);
        out[4 * i + 1] = uint8_t(v >> 8);
        out[4 * i + 2] = uint8_t(v >> 16);
        out[4 * i + 3] = uint8_t(v >> 24);
    }
}

// Columns under the K-index page's headings: date from column 3, the day
// number from column 14, each K ending under its period number, Sk and Ak
// ending under their names.
std::string kindex_line(int year, int doy, const int32_t k_tenths[8]) {
    static const int widths[8] = {7, 5, 5, 5, 7, 5, 5, 5};
    int month, day;
    month_and_day(year, doy, month, day);
    char buf[128];
    int n = std::snprintf(buf, sizeof buf, "   %02d-%s-%02d  %03d", day, kMonthCodes[month - 1], year % 100, doy);
    for (int p = 0; p < 8; ++p) {
        char item[8];
        if (k_tenths[p] >= 100) std::snprintf(item, sizeof item, "99.9");
        else std::snprintf(item, sizeof item, "%d.%d", k_tenths[p] / 10, k_tenths[p] % 10);
        n += std::snprintf(buf + n, sizeof buf - n, "%*s", widths[p], item);
    }
    const int32_t sk = sk_value(k_tenths), ak = ak_value(k_tenths);
    n += std::snprintf(buf + n, sizeof buf - n, "%9d%8d", sk >= 100 ? 999 : sk, ak >= 500 ? 999 : ak);
    return pad78(std::string(buf, n));
}

// The day lines keep the columns the K-index page shows (K with a decimal,
// Sk and Ak); the column names stand over them.
std::string kindex_heading(const Station& st, int year) {
    const double latitude = (90000 - std::lround(st.colatitude_deg * 1000)) / 1000.0;
    const double longitude = std::lround(st.longitude_deg * 1000) / 1000.0;
    const tellux::GeomagneticPosition gm =
        tellux::geomagnetic_position(latitude, longitude, tellux::dipole_terms(year + 0.5));
    char line[160];
    std::string out;
    auto put = [&] { out += pad78(line) + "\r\n"; };
    std::snprintf(line, sizeof line, "%31s%s", "", st.code);
    put();
    std::snprintf(line, sizeof line, "%18sGeographical latitude:%10.3f N", "", latitude);
    put();
    std::snprintf(line, sizeof line, "%18sGeographical longitude:%9.3f E", "", longitude);
    put();
    std::snprintf(line, sizeof line, "%18sGeomagnetic co-ordinates: %.2f N %.2f E (dipole %d)", "", gm.latitude_deg,
                  gm.longitude_deg, year);
    put();
    std::snprintf(line, sizeof line, "%12sK-index values for %d     (K9-limit = %4d nT)", "", year, st.k9_nT);
    put();
    line[0] = '\0';
    put();
    std::snprintf(line, sizeof line, "   DA-MON-YR  DAY #    1    2    3    4      5    6    7    8       SK      AK");
    put();
    line[0] = '\0';
    put();
    return out;
}

std::string kindex_file(const StationYear& y) {
    std::string out = kindex_heading(*y.station, y.year);
    for (int doy = 1; doy <= days_in_year(y.year); ++doy) {
        const auto k = day_kvalues(y, doy);
        out += kindex_line(y.year, doy, k.data()) + "\r\n";
    }
    return out;
}

} // namespace volgen
