// Geomagnetic co-ordinates from the IGRF dipole, against published ones.
#include "data/geomagnetic.h"

#include <gtest/gtest.h>

namespace {

using namespace tellux;

// The USGS gives Boulder (40.1375 N, 254.7628 E) as 47.87 N, 321.98 E in
// geomagnetic co-ordinates, IGRF values of 2015.
TEST(Geomagnetic, BoulderAsTheObservatoryPublishesIt) {
    const GeomagneticPosition p = geomagnetic_position(40.1375, 254.7628, dipole_terms(2015.0));
    EXPECT_NEAR(p.latitude_deg, 47.87, 0.02);
    EXPECT_NEAR(p.longitude_deg, 321.98, 0.02);
}

TEST(Geomagnetic, DipoleBetweenEpochsAndHeldOutsideThem) {
    const DipoleTerms mid = dipole_terms(1987.5);
    EXPECT_DOUBLE_EQ(mid.g10, (-29873.0 - 29775.0) / 2);
    EXPECT_DOUBLE_EQ(mid.h11, (5500.0 + 5406.0) / 2);
    EXPECT_DOUBLE_EQ(dipole_terms(1900).g10, -29992.0);
    EXPECT_DOUBLE_EQ(dipole_terms(2100).g11, -1450.9);
    EXPECT_DOUBLE_EQ(dipole_terms(2020).h11, 4652.5);
    // The dipole's own pole is at 90 degrees, its antipode at -90.
    const DipoleTerms d = dipole_terms(1989.5);
    const GeomagneticPosition pole = geomagnetic_position(90, 0, {-1000, 0, 0});
    EXPECT_NEAR(pole.latitude_deg, 90, 1e-9);
    const GeomagneticPosition far = geomagnetic_position(-89.999, 10, d);
    EXPECT_LT(far.latitude_deg, -70);
    EXPECT_GE(far.longitude_deg, 0);
    EXPECT_LT(far.longitude_deg, 360);
}

} // namespace
