// The FMI method: Sucksdorff, C., Pirjola, R. and Häkkinen, L. (1991),
// "Computer production of K-indices based on linear elimination",
// Geophysical Transactions 36, 333-345; one of the four methods IAGA
// accepted in 1991 (Menvielle et al. 1995, Geophys. J. Int. 123, 866-886),
// as L. Häkkinen's notes to the method (distributed by ISGI) describe it:
// gaps shorter than 15 minutes are bridged; a first K from the raw ranges;
// for each hour the mean of a window widened by 30 minutes + m (local time:
// 90 at night, 60 at dawn and dusk, 0 by day) + K^3.3 minutes on both sides,
// over the three days; those 24 means smoothed by a fit of harmonics up to
// the fifth after taking out the line from the first to the last; K again
// from the ranges of what is left after the smooth curve is subtracted;
// twice. Ak from the eight K by Bartels' equivalent amplitudes (Mayaud,
// Derivation, Meaning and Use of Geomagnetic Indices, AGU 1980).
#include "varno/k_fmi.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace varno {

namespace {

constexpr int kDay = 1440;
constexpr int kBlock = 180;
constexpr int kMinBlockMinutes = 162;         // 90 % of the interval
constexpr int kLongestGapBridged = 14;        // minutes: shorter than 15
constexpr int kHarmonics = 5;
constexpr double kExponent = 3.3;
constexpr int kLongestWidening = 18 * 60;     // minutes
constexpr int kPasses = 2;
constexpr double kPi = 3.14159265358979323846;

// Lower limits of K on the standard scale (K9 = 500 nT).
constexpr double kStandardLimits[10] = {0, 5, 10, 20, 40, 70, 120, 200, 330, 500};
// The equivalent amplitude of each K.
constexpr int kAmplitude[10] = {0, 3, 7, 15, 27, 48, 80, 140, 240, 400};

// m of the widening, by local hour.
int local_time_widening(int local_hour) {
    if (local_hour >= 21 || local_hour < 3) return 90;
    if (local_hour < 6 || local_hour >= 18) return 60;
    return 0;
}

int widening_of_k(int k) {
    if (k <= 0) return 0;
    return std::min(kLongestWidening, int(std::pow(double(k), kExponent)));
}

// Short gaps bridged by a straight line between their neighbours.
std::vector<double> bridged(const float* v) {
    std::vector<double> out(3 * kDay);
    for (int i = 0; i < 3 * kDay; ++i) out[size_t(i)] = double(v[i]);
    int i = 0;
    while (i < 3 * kDay) {
        if (!std::isnan(out[size_t(i)])) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < 3 * kDay && std::isnan(out[size_t(i)])) ++i;
        const int length = i - start;
        if (start == 0 || i == 3 * kDay || length > kLongestGapBridged) continue;
        const double a = out[size_t(start - 1)], b = out[size_t(i)];
        for (int j = 0; j < length; ++j) out[size_t(start + j)] = a + (b - a) * (j + 1) / (length + 1);
    }
    return out;
}

// K of each interval of the middle day from the ranges of r (values of the
// middle day only), kKMissing where too few minutes.
std::array<int, 8> block_k(const double* r, int k9_nt) {
    std::array<int, 8> k{};
    for (int b = 0; b < 8; ++b) {
        double lo = INFINITY, hi = -INFINITY;
        int n = 0;
        for (int m = b * kBlock; m < (b + 1) * kBlock; ++m) {
            if (std::isnan(r[m])) continue;
            ++n;
            lo = std::min(lo, r[m]);
            hi = std::max(hi, r[m]);
        }
        k[size_t(b)] = n < kMinBlockMinutes ? kKMissing : k_of_range(hi - lo, k9_nt);
    }
    return k;
}

// cos and sin of each harmonic at each minute of the day, the hourly means
// standing at hh:30: made once.
struct HarmonicTable {
    float cos[kHarmonics + 1][kDay], sin[kHarmonics + 1][kDay];
    double hour_cos[kHarmonics + 1][24], hour_sin[kHarmonics + 1][24];   // at the hourly means
    HarmonicTable() {
        for (int n = 0; n <= kHarmonics; ++n)
            for (int h = 0; h < 24; ++h) {
                hour_cos[n][h] = std::cos(2 * kPi * n * h / 24.0);
                hour_sin[n][h] = std::sin(2 * kPi * n * h / 24.0);
            }
        for (int n = 0; n <= kHarmonics; ++n)
            for (int m = 0; m < kDay; ++m) {
                const double angle = 2 * kPi * n * ((m - 30) / 60.0) / 24.0;
                cos[n][m] = float(std::cos(angle));
                sin[n][m] = float(std::sin(angle));
            }
    }
};
const HarmonicTable& harmonic_table() {
    static const HarmonicTable table;
    return table;
}

// The smooth daily curve of one element: hourly means over widened windows,
// gaps between them filled, the line from the first to the last taken out,
// harmonics up to the fifth, the line put back; for each minute of the
// middle day.
std::vector<double> smooth_curve(const std::vector<double>& v, const std::array<int, 8>& k, int hour_offset) {
    // Running sums over the three days make each window's mean one subtraction.
    std::vector<double> sum(3 * kDay + 1, 0.0);
    std::vector<int> count(3 * kDay + 1, 0);
    for (int i = 0; i < 3 * kDay; ++i) {
        const bool have = !std::isnan(v[size_t(i)]);
        sum[size_t(i + 1)] = sum[size_t(i)] + (have ? v[size_t(i)] : 0.0);
        count[size_t(i + 1)] = count[size_t(i)] + (have ? 1 : 0);
    }
    double mean[24];
    bool known[24];
    int known_count = 0;
    for (int h = 0; h < 24; ++h) {
        const int local_hour = ((h + hour_offset) % 24 + 24) % 24;
        const int half = 30 + local_time_widening(local_hour) + widening_of_k(k[size_t(h / 3)]);
        const int centre = kDay + h * 60 + 30;
        const int from = std::max(0, centre - half), to = std::min(3 * kDay, centre + half);
        const int n = count[size_t(to)] - count[size_t(from)];
        // A window that is more than half gaps gives no mean.
        known[h] = n > 0 && 2 * n >= to - from;
        mean[h] = known[h] ? (sum[size_t(to)] - sum[size_t(from)]) / n : 0.0;
        known_count += known[h];
    }
    std::vector<double> curve(kDay, NAN);
    if (known_count == 0) return curve;
    // Hours without a mean: a straight line between their neighbours, the
    // nearest mean beyond the first and the last.
    int first = 0, last = 23;
    while (!known[first]) ++first;
    while (!known[last]) --last;
    for (int h = 0; h < first; ++h) mean[h] = mean[first];
    for (int h = last + 1; h < 24; ++h) mean[h] = mean[last];
    for (int h = first; h <= last;) {
        if (known[h]) {
            ++h;
            continue;
        }
        int end = h;
        while (!known[end]) ++end;
        const double a = mean[h - 1], b = mean[end];
        for (int j = h; j < end; ++j) mean[j] = a + (b - a) * (j - h + 1) / (end - h + 1);
        h = end;
    }
    const double slope = (mean[23] - mean[0]) / 23.0;   // per hour
    double rest[24];
    for (int h = 0; h < 24; ++h) rest[h] = mean[h] - (mean[0] + slope * h);
    const HarmonicTable& table = harmonic_table();
    double a[kHarmonics + 1] = {}, b[kHarmonics + 1] = {};
    for (int n = 0; n <= kHarmonics; ++n) {
        for (int h = 0; h < 24; ++h) {
            a[n] += rest[h] * table.hour_cos[n][h];
            b[n] += rest[h] * table.hour_sin[n][h];
        }
        a[n] *= (n == 0 ? 1.0 : 2.0) / 24.0;
        b[n] *= 2.0 / 24.0;
    }
    for (int m = 0; m < kDay; ++m) {
        const double hours = (m - 30) / 60.0;   // the hourly means stand at hh:30
        double c = a[0];
        for (int n = 1; n <= kHarmonics; ++n) c += a[n] * table.cos[n][m] + b[n] * table.sin[n][m];
        curve[size_t(m)] = c + mean[0] + slope * hours;
    }
    return curve;
}

std::array<int, 8> larger(const std::array<int, 8>& kx, const std::array<int, 8>& ky) {
    std::array<int, 8> k{};
    for (int b = 0; b < 8; ++b)
        k[size_t(b)] = kx[size_t(b)] == kKMissing || ky[size_t(b)] == kKMissing ? kKMissing
                                                                                : std::max(kx[size_t(b)], ky[size_t(b)]);
    return k;
}

} // namespace

double k_lower_limit_nt(int k, int k9_nt) {
    return kStandardLimits[std::clamp(k, 0, 9)] * k9_nt / 500.0;
}

int k_of_range(double range_nt, int k9_nt) {
    int k = 0;
    while (k < 9 && range_nt >= k_lower_limit_nt(k + 1, k9_nt)) ++k;
    return k;
}

std::array<int, 8> k_fmi(const float* x, const float* y, int k9_nt, double east_longitude_deg) {
    const std::vector<double> vx = bridged(x), vy = bridged(y);
    double lon = std::fmod(east_longitude_deg, 360.0);
    if (lon < 0) lon += 360.0;
    const int hour_offset = int(lon / 15.0);
    std::array<int, 8> k = larger(block_k(vx.data() + kDay, k9_nt), block_k(vy.data() + kDay, k9_nt));
    for (int pass = 0; pass < kPasses; ++pass) {
        const std::vector<double> cx = smooth_curve(vx, k, hour_offset), cy = smooth_curve(vy, k, hour_offset);
        std::vector<double> rx(kDay), ry(kDay);
        for (int m = 0; m < kDay; ++m) {
            rx[size_t(m)] = vx[size_t(kDay + m)] - cx[size_t(m)];
            ry[size_t(m)] = vy[size_t(kDay + m)] - cy[size_t(m)];
        }
        k = larger(block_k(rx.data(), k9_nt), block_k(ry.data(), k9_nt));
    }
    return k;
}

int ak_of(const std::array<int, 8>& k) {
    int sum = 0;
    for (int v : k) {
        if (v < 0 || v > 9) return -1;
        sum += kAmplitude[v];
    }
    return int(std::lround(sum / 8.0));
}

} // namespace varno
