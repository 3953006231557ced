#include "make_volume/stations.h"

#include <cctype>

namespace volgen {

const char* const kMonthCodes[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

const std::vector<Station>& stations() {
    // Main field near its 1988 value; the Alaskan stations answer substorms
    // strongly (College lies under the auroral oval, Barrow poleward of it,
    // Sitka equatorward): the westward electrojet lowers H everywhere and
    // turns Z down poleward of it, up equatorward. The low-latitude stations
    // see a daytime rise of H.
    static const std::vector<Station> table = {
        //code  name                              colat  long.  elev  gmlat   H0      D0     Z0       dH    dD    dZ    K9    sqH  sqD  sqZ   bayH   bayD  bayZ  fluct  dF
        {"BOU", "Boulder, Colorado  USA",          49.9, 254.8, 1650, 48.9, 21050, 11.2, 49300,  -12,  -6.5,  -45,  500, -18, 22, -16,  0.035, 0.010, 0.00,  2.0,  0.6},
        {"BRW", "Barrow, Alaska USA",              18.7, 203.4,    0, 69.6,  9320, 24.6, 56850,   -8,  -9.0,  -20, 1800, -22, 30, -12, -0.60,  0.25, 0.55, 14.0,  1.2},
        {"BSL", "Bay St. Louis, Mississippi USA",  59.6, 270.4,    0, 40.8, 24950,  0.6, 41950,  -40,  -7.0,  -30,  350,   4, 18, -12,  0.020, 0.005, 0.00,  1.6, -0.4},
        {"CMO", "College, Alaska USA",             25.1, 212.2,   90, 64.7, 12780, 26.1, 55320,   -5,  -8.0,  -15, 2500, -25, 35, -15, -1.00,  0.30, 0.15, 18.0,  0.9},
        {"DLR", "Del Rio, Texas USA",              60.7, 259.2,  357, 38.6, 26900,  8.6, 39150,  -35,  -6.0,  -55,  300,   6, 18, -12,  0.022, 0.006, 0.00,  1.5,  0.3},
        {"FRD", "Fredericksburg, Virginia USA",    51.8, 282.6,   69, 49.2, 20480, -8.7, 49850,  -20,  -2.0,  -40,  500, -14, 24, -18,  0.025, 0.008, 0.00,  2.0, -0.2},
        {"FRN", "Fresno, California USA",          52.9, 240.3,  336, 43.5, 24430, 15.2, 42700,  -10,  -5.0,  -25,  350,  -6, 20, -14,  0.030, 0.009, 0.00,  1.8,  0.5},
        {"GUA", "Agana, Guam USA (Marianna Islands)", 76.46, 144.9, 150, 5.3, 35560,  1.0,  9650,   -8,   1.5,   18,  300,  42,  8,  10,  0.010, 0.002, 0.00,  1.2,  0.2},
        {"HON", "Honolulu, Hawaii USA",            68.7, 202.0,    3, 21.5, 27480, 11.3, 21710,  -20,  -1.5,  -30,  300,  32, 14,  12,  0.015, 0.004, 0.00,  1.3, -0.6},
        {"NEW", "Newport, Washington USA",         41.7, 242.9,  780, 54.9, 18330, 20.4, 53050,   -5,  -7.0,  -35,  550, -22, 26, -18,  0.060, 0.015, 0.01,  2.8,  0.4},
        {"SIT", "Sitka, Alaska USA",               32.9, 224.7,   22, 60.0, 15560, 28.6, 53830,   -8,  -6.5,  -25, 1000, -24, 30, -16, -0.35,  0.12, -0.45,  7.0, -0.8},
        {"SJG", "San Juan, Puerto Rico (USA)",     71.9, 293.8,  400, 29.2, 27400,-10.9, 31250,  -80,   6.0, -110,  300,  24, 16,   8,  0.012, 0.004, 0.00,  1.4,  0.7},
        {"TUC", "Tucson, Arizona USA",             57.8, 249.2,  770, 40.3, 26550, 12.1, 41500,  -30,  -6.0,  -50,  300,   3, 19, -12,  0.025, 0.007, 0.00,  1.6,  0.1},
    };
    return table;
}

const Station* find_station(const std::string& code) {
    for (const Station& s : stations()) {
        bool same = code.size() == 3;
        for (size_t i = 0; same && i < 3; ++i)
            same = std::toupper(static_cast<unsigned char>(code[i])) == s.code[i];
        if (same) return &s;
    }
    return nullptr;
}

int days_in_month(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && year % 4 == 0 ? 29 : days[month - 1];
}

int days_in_year(int year) { return year % 4 == 0 ? 366 : 365; }

int day_of_year(int year, int month, int day) {
    int doy = day;
    for (int m = 1; m < month; ++m) doy += days_in_month(year, m);
    return doy;
}

bool records_xyzf(const std::string& code, int year) {
    const Station* s = find_station(code);
    return s && std::string(s->code) == "HON" && year == 1989;
}

int first_day_with_data(const std::string& code, int year) {
    const Station* s = find_station(code);
    if (!s) return 0;
    if (std::string(s->code) == "BSL") {
        if (year < 1986) return 0;
        if (year == 1986) return day_of_year(1986, 4, 18);
    }
    return 1;
}

} // namespace volgen
