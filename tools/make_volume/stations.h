// What the generator knows of each observatory: where it stands, its main
// field around 1988, how fast that drifts, and how it answers the daily
// variation, storms and substorms. Values in nT, degrees and minutes of arc.
#pragma once
#include <string>
#include <vector>

namespace volgen {

struct Station {
    const char* code;
    const char* name;          // for the K-index file's heading
    double colatitude_deg;     // geographic, as the record stores it
    double longitude_deg;      // east
    int elevation_m;
    double geomag_lat_deg;     // dipole latitude, drives the disturbance response
    double h0, d0_deg, z0;     // main field at the start of 1988
    double dh_per_year, dd_min_per_year, dz_per_year;
    int k9_nT;                 // K9 lower limit of the K scale at this station (the program's table)
    double sq_h, sq_d, sq_z;   // noon amplitude of the summer daily variation (nT)
    double bay_h, bay_d, bay_z;// response to a substorm of unit strength at College
    double fluct_nT;           // quiet-time irregular activity
    double delta_f;            // proton F minus the vector F
};

const std::vector<Station>& stations();                 // the thirteen, in the program's order
const Station* find_station(const std::string& code);   // case-insensitive, nullptr if unknown

// Days of a month (1-12) and of a year; a year divisible by 4 is a leap year,
// as the data volume counts them.
int days_in_month(int year, int month);
int days_in_year(int year);
int day_of_year(int year, int month, int day);          // 1-based
extern const char* const kMonthCodes[12];               // "JAN" ... "DEC"

// The observatory-year that is recorded as X, Y, Z, F rather than H, D, Z, F.
bool records_xyzf(const std::string& code, int year);
// First day of the year with data (1), or 0 when the station has none that
// year: Bay St. Louis was installed on April 18, 1986.
int first_day_with_data(const std::string& code, int year);

} // namespace volgen
