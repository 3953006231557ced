#include "data/observatories.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/tellux.h"
#include "pc/headless.h"

namespace tellux {
namespace {

TEST(Observatories, LabelsKeepTheirBlanksAndDeriveIdAndName) {
    for (int i = 0; i < kObservatoryCount; ++i) {
        const char* label = observatory(i).menu_label;
        EXPECT_EQ(std::strlen(label), i == 5 ? 24u : 23u) << label;
        EXPECT_EQ(obs_id_of(label), std::string(observatory(i).station_id).substr(0, 3));
    }
    EXPECT_EQ(obs_name_of(observatory(0).menu_label), "Boulder, CO       ");
    EXPECT_EQ(obs_name_of(observatory(5).menu_label), "Fredericksburg, VA ");
    Selection sel;
    store_observatory(sel, 5);
    EXPECT_EQ(sel.obs_index, 5);
    EXPECT_STREQ(sel.obs_id, "FRD");
    EXPECT_STREQ(sel.obs_name, "Fredericksburg, VA ");
    EXPECT_STREQ(observatory(2).station_id, "BSL (formerly called NORDA)");
    EXPECT_STREQ(observatory(2).comment, "Installed April 18, 1986");
    EXPECT_STREQ(observatory(7).comment, " ");
    EXPECT_STREQ(observatory(5).colatitude, " 51.8");
    EXPECT_STREQ(info_label(5), "  INSTRUMENT:  Fluxgate, Proton Magnetometer");
    EXPECT_STREQ(info_label(7), "  COMMENT:     ");
}

TEST(Observatories, BslLabelFollowsTheYear) {
    pc::TestPc pc;
    Tellux t(pc.machine());
    EXPECT_STREQ(observatory_label(t, 2), " BSL Bay St. Louis, MS ");
    set_bsl_label(t, 1985);
    EXPECT_STREQ(observatory_label(t, 2), " BSL NO DATA AVAILABLE ");
    EXPECT_STREQ(observatory_label(t, 3), " CMO College, AK       ");
    set_bsl_label(t, 1986);
    EXPECT_STREQ(observatory_label(t, 2), " BSL Bay St. Louis, MS ");
}

TEST(Observatories, ComponentSetsByOrientation) {
    EXPECT_EQ(component_set_of("XYZF"), ComponentSet::xyzf);
    EXPECT_EQ(component_set_of("HDZF"), ComponentSet::hdzf);
    EXPECT_EQ(component_set_of(""), ComponentSet::hdzf);
    EXPECT_STREQ(component_entry(ComponentSet::xyzf, 0), " X North / South Intensity  ");
    EXPECT_STREQ(component_entry(ComponentSet::hdzf, 4), " All:   H, D, Z, F          ");
    EXPECT_STREQ(report_heading(HeadingSet::mean_hourly_text, 4), "  Mean Hourly Values     ");
    EXPECT_STREQ(report_heading(HeadingSet::minute_screen, 2), "   Declination  in  0.1 minutes");
    EXPECT_STREQ(report_heading(HeadingSet::minute_output, 1), "  Horizontal Intensity in 0.1 nT");
}

TEST(K9Limits, PublishedValuesByCodeAndNoneForOthers) {
    const struct { const char* code; int nt; } cases[] = {
        {"BOU", 500}, {"BRW", 1800}, {"BSL", 350}, {"CMO", 2500}, {"SIT", 1000}, {"TUC", 300},
        {"ESK", 0}, {"", 0}, {"bou", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(k9_limit_nt(c.code), c.nt) << c.code;
}

} // namespace
} // namespace tellux
