// Geomagnetic co-ordinates of a place: latitude and longitude in the frame
// of the centred dipole of the main field at a date, for headings that name
// them (the DKA K-index files). The dipole is the degree-1 part of the IGRF:
// the definitive coefficients g10, g11, h11 of IGRF-13 (Alken et al., 2021,
// Earth Planets Space 73:49), linear between their five-year epochs. The
// place's geodetic latitude is taken to the geocentric one first (WGS84), as
// the data centres do when they publish an observatory's co-ordinates.
// Header only: the volume generator uses it too.
#pragma once
#include <cmath>

namespace tellux {

struct DipoleTerms {
    double g10, g11, h11;   // nT
};

struct GeomagneticPosition {
    double latitude_deg;    // north positive
    double longitude_deg;   // east, 0 to below 360
};

// The dipole at a decimal year, held at the first or last epoch outside
// 1980-2020.
inline DipoleTerms dipole_terms(double year) {
    static constexpr double kFirstEpoch = 1980, kStep = 5;
    static constexpr DipoleTerms kEpochs[] = {
        {-29992.0, -1956.0, 5604.0},    // 1980
        {-29873.0, -1905.0, 5500.0},    // 1985
        {-29775.0, -1848.0, 5406.0},    // 1990
        {-29692.0, -1784.0, 5306.0},    // 1995
        {-29619.4, -1728.2, 5186.1},    // 2000
        {-29554.63, -1669.05, 5077.99}, // 2005
        {-29496.57, -1586.42, 4944.26}, // 2010
        {-29441.46, -1501.77, 4795.99}, // 2015
        {-29404.8, -1450.9, 4652.5},    // 2020
    };
    constexpr int last = int(sizeof kEpochs / sizeof kEpochs[0]) - 1;
    double at = (year - kFirstEpoch) / kStep;
    if (!(at > 0)) at = 0;   // NaN too
    if (at > last) at = last;
    const int i = at >= last ? last - 1 : int(at);
    const double f = at - i;
    const DipoleTerms& a = kEpochs[i];
    const DipoleTerms& b = kEpochs[i + 1];
    return {a.g10 + f * (b.g10 - a.g10), a.g11 + f * (b.g11 - a.g11), a.h11 + f * (b.h11 - a.h11)};
}

inline GeomagneticPosition geomagnetic_position(double geodetic_latitude_deg, double east_longitude_deg,
                                                const DipoleTerms& dipole) {
    constexpr double kPi = 3.14159265358979323846;
    constexpr double kRad = kPi / 180.0;
    constexpr double kWgs84E2 = 0.00669437999014;
    const double b0 = std::sqrt(dipole.g10 * dipole.g10 + dipole.g11 * dipole.g11 + dipole.h11 * dipole.h11);
    // The northern pole of the dipole axis.
    const double pole_colatitude = std::acos(-dipole.g10 / b0);
    const double pole_longitude = std::atan2(-dipole.h11, -dipole.g11);
    const double sin_pole = std::cos(pole_colatitude), cos_pole = std::sin(pole_colatitude);

    const double lat = std::atan((1 - kWgs84E2) * std::tan(geodetic_latitude_deg * kRad));
    const double dlon = east_longitude_deg * kRad - pole_longitude;
    const double sin_m = std::sin(lat) * sin_pole + std::cos(lat) * cos_pole * std::cos(dlon);
    const double y = std::cos(lat) * std::sin(dlon);
    const double x = std::cos(lat) * sin_pole * std::cos(dlon) - std::sin(lat) * cos_pole;
    double longitude = std::atan2(y, x) / kRad;
    if (longitude < 0) longitude += 360;
    if (longitude >= 360) longitude -= 360;
    const double s = sin_m > 1 ? 1 : sin_m < -1 ? -1 : sin_m;
    return {std::asin(s) / kRad, longitude};
}

} // namespace tellux
