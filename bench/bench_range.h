// The range every output benchmark works on: 1 July to 31 August 1989 at
// BOU, 62 days, the longest range there is, on a generated volume in drive
// L: of a test session.
#pragma once
#include <stdexcept>
#include <string>

#include "tests/tellux_test.h"

namespace benchrange {

constexpr int kDays = 62;

// Before the session's first t() or machine().
inline void choose_longest_range(telluxtest::Session& run) {
    std::string error;
    if (!run.add_volume({1989}, {"BOU"}, {7, 8}, &error)) throw std::runtime_error(error);
    run.select(1989, "BOU", "Boulder, CO       ", 6, 1, 7, 31);
}

} // namespace benchrange
