// K-indices of a day by the FMI method, from the two horizontal elements of
// that day and of the days before and after it.
#pragma once
#include <array>

namespace varno {

constexpr int kKMissing = -1;

// The lower limit in nT of each K (0-9) on the scale of an observatory
// whose K = 9 starts at k9_nt (the standard scale is that of 500 nT).
double k_lower_limit_nt(int k, int k9_nt);
// K of a range (max - min) in nT on that scale.
int k_of_range(double range_nt, int k9_nt);

// x and y: 3 * 1440 minute values in nT (X and Y, or H and D turned into
// nT), the day before first, NaN where missing. Days that are not there are
// all NaN. east_longitude_deg places local night. K of the middle day's
// eight intervals (00-03 first), kKMissing where the interval has fewer
// than 90 % of its minutes.
std::array<int, 8> k_fmi(const float* x, const float* y, int k9_nt, double east_longitude_deg);

// Ak of a day from its eight K by the equivalent amplitudes; -1 when one
// of them is missing.
int ak_of(const std::array<int, 8>& k);

} // namespace varno
