// The synthetic magnetic field: one year's global activity (storms with their
// sudden commencement, main phase and slow recovery; substorms in the night
// sector of Alaska), and one observatory's minute values built on it.
#pragma once
#include <cstdint>
#include <vector>

#include "make_volume/stations.h"

namespace volgen {

struct Storm {
    int onset_minute;        // minute of the year of the sudden commencement
    double ssc_nT;           // 0 for a gradual storm
    double initial_hours, main_hours, recovery_hours;
    double dst_min_nT;       // ring-current depression at the end of the main phase
};

// Activity shared by every observatory of one year, minute by minute.
struct YearActivity {
    int year = 0;
    int minutes = 0;
    std::vector<Storm> storms;
    std::vector<float> dst;        // ring current (nT, negative)
    std::vector<float> ssc;        // compression of the initial phase (nT, positive)
    std::vector<float> activity;   // dimensionless level, 0 quiet, 1 a moderate storm
    std::vector<float> bay;        // substorm electrojet strength (nT under it at College)
};
YearActivity make_activity(uint64_t seed, int year);

constexpr int32_t kMissingWord = 999999;
// nT of D per minute of arc, per nT of H.
constexpr double kNtPerArcMinutePerNt = 3.14159265358979323846 / (180.0 * 60.0);

// One observatory-year: minute values in record units (tenths of nT; D in
// tenths of minutes of arc), 999999 where missing, and the disturbance that
// an observer scaling K would see (H and D in nT, NaN where missing).
struct StationYear {
    const Station* station = nullptr;
    int year = 0;
    int minutes = 0;
    bool xyzf = false;
    std::vector<int32_t> element[4];
    std::vector<float> k_h, k_d;
    double h_mean_nT = 0;          // H of the year's middle, for the D conversion word
};
StationYear simulate_station(const YearActivity& act, const Station& station, uint64_t seed);

} // namespace volgen
