#include "make_volume/field_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "make_volume/rng.h"

namespace volgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Storm-time ring current: the main phase deepens smoothly, the recovery has
// a fast and a slow part, so the field needs days to come back.
void add_storm(YearActivity& a, const Storm& s) {
    const int t0 = s.onset_minute;
    const int t1 = t0 + int(s.initial_hours * 60);
    const int t2 = t1 + int(s.main_hours * 60);
    const double tau = s.recovery_hours * 60;
    const int t_end = std::min(a.minutes, t2 + int(tau * 12));
    const double depth = -s.dst_min_nT;
    for (int t = std::max(0, t0); t < t_end; ++t) {
        double dst = 0, ssc = 0, act = 0;
        if (t < t1) {
            ssc = s.ssc_nT * (1 - std::exp(-(t - t0) / 2.5));
            act = 0.15 + 0.3 * s.ssc_nT / 40;
        } else if (t < t2) {
            const double f = double(t - t1) / (t2 - t1);
            ssc = s.ssc_nT * std::exp(-(t - t1) / 90.0);
            dst = s.dst_min_nT * 0.5 * (1 - std::cos(kPi * f));
            act = depth / 100 * (0.8 + 1.2 * f);
        } else {
            const double dt = t - t2;
            dst = s.dst_min_nT * (0.65 * std::exp(-dt / tau) + 0.35 * std::exp(-dt / (4 * tau)));
            act = depth / 100 * 1.5 * std::exp(-dt / (0.7 * tau));
        }
        a.dst[t] += float(dst);
        a.ssc[t] += float(ssc);
        a.activity[t] += float(act);
    }
}

// A substorm: growth in a few minutes, an expansion phase of irregular
// strength, then recovery.
void add_substorm(YearActivity& a, Rng& rng, int onset, double strength) {
    const double rise = rng.uniform(4, 14);
    const double hold = rng.uniform(15, 60);
    const double recover = rng.uniform(20, 45);
    const int end = std::min(a.minutes, onset + int(rise + hold + 5 * recover));
    double wobble = 1.0;
    for (int t = std::max(0, onset); t < end; ++t) {
        const double dt = t - onset;
        double f;
        if (dt < rise) f = dt / rise;
        else if (dt < rise + hold) f = 1.0;
        else f = std::exp(-(dt - rise - hold) / recover);
        wobble = 0.9 * wobble + 0.1 * (1.0 + 0.35 * rng.normal());
        a.bay[t] += float(strength * f * std::max(0.3, wobble));
    }
}

double lognormal(Rng& rng, double median, double sigma) { return median * std::exp(sigma * rng.normal()); }

// Geomagnetic activity follows the solar cycle: low at the minimum of
// 1985-1986, rising steeply to the maximum of 1989-1991.
double solar_cycle_factor(int year) {
    switch (year) {
    case 1985: return 0.7;
    case 1986: return 0.65;
    case 1987: return 0.8;
    case 1988: return 1.0;
    case 1989: return 1.3;
    default: return 1.0;
    }
}

} // namespace

YearActivity make_activity(uint64_t seed, int year) {
    YearActivity a;
    a.year = year;
    a.minutes = days_in_year(year) * 1440;
    a.dst.assign(a.minutes, 0.f);
    a.ssc.assign(a.minutes, 0.f);
    a.activity.assign(a.minutes, 0.f);
    a.bay.assign(a.minutes, 0.f);
    Rng rng(mix_seed(seed, uint64_t(year), "activity"));

    // Background level of each day, with a 27-day recurrence of the solar wind.
    const double phase = rng.uniform(0, 2 * kPi);
    const double cycle = solar_cycle_factor(year);
    for (int d = 0; d < days_in_year(year); ++d) {
        const double level =
            std::max(0.0, cycle * (lognormal(rng, 0.4, 0.9) + 0.12 * std::sin(2 * kPi * d / 27.0 + phase)));
        for (int m = 0; m < 1440; ++m) a.activity[d * 1440 + m] = float(level);
    }

    // Storms of a solar-maximum year, most moderate, a few intense.
    const int count = int(std::lround((12 + rng.below(9)) * cycle));
    for (int i = 0; i < count; ++i) {
        Storm s;
        s.onset_minute = rng.below(a.minutes);
        s.ssc_nT = rng.chance(0.65) ? rng.uniform(8, 45) : 0.0;
        s.initial_hours = rng.uniform(1, 8);
        s.main_hours = rng.uniform(4, 13);
        s.recovery_hours = rng.uniform(8, 26);
        s.dst_min_nT = -std::min(350.0, 35.0 * std::exp(0.75 * std::fabs(rng.normal()) + 0.3 * rng.uniform()));
        a.storms.push_back(s);
    }
    // The great storms of 1989: 13-14 March and 20-21 October.
    if (year == 1989) {
        a.storms.push_back({day_of_year(1989, 3, 13) * 1440 - 1440 + 87, 55, 0.4, 22.0, 20.0, -589});
        a.storms.push_back({day_of_year(1989, 10, 20) * 1440 - 1440 + 9 * 60 + 17, 40, 1.0, 11.0, 16.0, -268});
    }
    std::sort(a.storms.begin(), a.storms.end(),
              [](const Storm& x, const Storm& y) { return x.onset_minute < y.onset_minute; });
    for (const Storm& s : a.storms) add_storm(a, s);

    // Substorms: most nights one near magnetic midnight in Alaska (about
    // 10 UT), more and stronger while the field is disturbed.
    for (int d = 0; d < days_in_year(year); ++d) {
        const int midnight = d * 1440 + 10 * 60;
        const double level = a.activity[std::min(a.minutes - 1, midnight)];
        if (rng.chance(std::min(0.9, 0.5 + 0.3 * level))) {
            const int onset = midnight + int(rng.normal() * 110);
            add_substorm(a, rng, onset, lognormal(rng, 160, 0.6) * (1 + 0.6 * level));
        }
        for (int block = 0; block < 8; ++block) {
            const int t = d * 1440 + block * 180 + rng.below(180);
            const double lv = a.activity[std::min(a.minutes - 1, t)];
            if (lv > 0.4 && rng.chance(std::min(0.8, 0.25 * lv)))
                add_substorm(a, rng, t, lognormal(rng, 250, 0.5) * std::min(3.0, 0.6 + 0.5 * lv));
        }
    }
    return a;
}

StationYear simulate_station(const YearActivity& act, const Station& st, uint64_t seed) {
    StationYear y;
    y.station = &st;
    y.year = act.year;
    y.minutes = act.minutes;
    y.xyzf = records_xyzf(st.code, act.year);
    for (auto& e : y.element) e.resize(act.minutes);
    y.k_h.resize(act.minutes);
    y.k_d.resize(act.minutes);
    Rng rng(mix_seed(seed, uint64_t(act.year), st.code));

    // Shapes of the daily variation by local time (minute of the local day).
    static const auto shapes = [] {
        std::array<std::array<float, 1440>, 4> s{};   // H, D, Z, night-side weight
        double mean_h = 0, mean_z = 0;
        for (int m = 0; m < 1440; ++m) {
            const double lt = m / 60.0;
            const double x = (lt - 11.5) / 3.0;
            s[0][m] = float(std::exp(-x * x));
            s[1][m] = float(-x * std::exp(-x * x) * 2.33);
            const double xz = (lt - 11.0) / 3.3;
            s[2][m] = float(std::exp(-xz * xz));
            double from_midnight = std::fabs(lt - 24.0 * std::round(lt / 24.0));
            s[3][m] = float(std::exp(-(from_midnight / 3.5) * (from_midnight / 3.5)));
            mean_h += s[0][m];
            mean_z += s[2][m];
        }
        for (int m = 0; m < 1440; ++m) {
            s[0][m] -= float(mean_h / 1440);
            s[2][m] -= float(mean_z / 1440);
        }
        return s;
    }();

    const double gm = st.geomag_lat_deg * kPi / 180.0;
    const double ring_h = std::cos(gm), ring_z = 0.12 * std::sin(gm);
    const double ssc_h = 0.7 + 0.3 * std::cos(gm);
    const int lt_offset = int(std::lround(st.longitude_deg * 4.0));   // minutes
    const double epoch = act.year - 1988;
    const int days = days_in_year(act.year);
    const double a = std::exp(-1.0 / 15.0), b = std::sqrt(1 - a * a);
    double fh = 0, fd = 0, fz = 0;
    const double auroral = std::fabs(st.bay_h) > 0.2 ? 0.12 : 0.0;

    // The daily variation is half as large again at the solar maximum.
    const double sq_cycle = 0.4 + 0.6 * solar_cycle_factor(act.year);
    double h_sum = 0;
    for (int d = 0; d < days; ++d) {
        const double season = 1 + 0.45 * std::cos(2 * kPi * (d + 1 - 172) / 365.25);
        const double sq_day = sq_cycle * season * std::exp(0.22 * rng.normal());
        for (int mm = 0; mm < 1440; ++mm) {
            const int t = d * 1440 + mm;
            const int lt = (mm + lt_offset) % 1440;
            const double years = epoch + double(t) / act.minutes;
            const double night = shapes[3][lt];
            const double level = act.activity[t];
            // South of the oval the bays grow as the oval widens with activity.
            const double reach = auroral > 0 ? 1.0 : 1.0 + 2.5 * std::min(level, 5.0);
            const double bay = act.bay[t] * night * reach;
            // The irregular part saturates in the great storms, most under
            // the oval, which then lies equatorward of the Alaskan stations.
            const double busy = level / (1 + level / (auroral > 0 ? 4 : 10));
            // Under the auroral oval the irregular activity belongs to the night side.
            const double side = auroral > 0 ? 0.4 + 0.9 * night : 1.0;
            const double sigma = st.fluct_nT * side * (0.3 + 2.0 * busy + 0.5 * busy * busy) + auroral * bay;
            fh = a * fh + b * sigma * rng.normal();
            fd = a * fd + b * 0.7 * sigma * rng.normal();
            fz = a * fz + b * 0.5 * sigma * rng.normal();

            const double dist_h = act.dst[t] * ring_h + act.ssc[t] * ssc_h + st.bay_h * bay + fh;
            const double dist_d = st.bay_d * bay + fd;
            const double dist_z = act.dst[t] * ring_z + st.bay_z * bay + fz;
            const double white_h = 0.15 * rng.normal(), white_d = 0.12 * rng.normal(), white_z = 0.1 * rng.normal();

            const double h = st.h0 + st.dh_per_year * years + sq_day * st.sq_h * shapes[0][lt] + dist_h + white_h;
            const double d_nT = sq_day * st.sq_d * shapes[1][lt] + dist_d + white_d;
            const double d_min = st.d0_deg * 60 + st.dd_min_per_year * years + d_nT / (h * kNtPerArcMinutePerNt);
            const double z = st.z0 + st.dz_per_year * years + sq_day * st.sq_z * shapes[2][lt] + dist_z + white_z;
            const double f = std::sqrt(h * h + z * z) + st.delta_f + 0.05 * rng.normal();
            h_sum += h;

            y.k_h[t] = float(dist_h + white_h);
            y.k_d[t] = float(dist_d + white_d);
            if (y.xyzf) {
                const double dr = d_min / 60.0 * kPi / 180.0;
                y.element[0][t] = int32_t(std::lround(h * std::cos(dr) * 10));
                y.element[1][t] = int32_t(std::lround(h * std::sin(dr) * 10));
            } else {
                y.element[0][t] = int32_t(std::lround(h * 10));
                y.element[1][t] = int32_t(std::lround(d_min * 10));
            }
            y.element[2][t] = int32_t(std::lround(z * 10));
            y.element[3][t] = int32_t(std::lround(f * 10));
        }
    }
    y.h_mean_nT = h_sum / act.minutes;

    // Gaps, as an observatory has them: short outages of the whole system,
    // the proton magnetometer off for a while, now and then a lost day.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto blank = [&](int from, int count, bool vector_too, bool f_too) {
        for (int t = std::max(0, from); t < std::min(y.minutes, from + count); ++t) {
            if (vector_too) {
                for (int e = 0; e < 3; ++e) y.element[e][t] = kMissingWord;
                y.k_h[t] = y.k_d[t] = nan;
            }
            if (f_too) y.element[3][t] = kMissingWord;
        }
    };
    const int short_gaps = 4 + rng.below(6);
    for (int i = 0; i < short_gaps; ++i)
        blank(rng.below(y.minutes), int(std::exp(rng.uniform(0, std::log(240.0)))), true, true);
    const int f_gaps = 1 + rng.below(2);
    for (int i = 0; i < f_gaps; ++i) blank(rng.below(y.minutes), int(rng.uniform(120, 2880)), false, true);
    if (rng.chance(0.5)) blank(rng.below(days) * 1440, 1440, true, true);
    const int first = first_day_with_data(st.code, act.year);
    if (first > 1) blank(0, (first - 1) * 1440, true, true);
    return y;
}

} // namespace volgen
