// The common scale of a plot page and the scale of each trace: extremes,
// the multiple of 3, USER against OVERRIDE, the D conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "plots/plot_page.h"
#include "plots/plot_scale.h"
#include "tellux_test.h"

namespace {

using telluxtest::Session;
using namespace tellux;

// Four components of `count` points, all missing until set.
struct Points {
    explicit Points(int n = 1440) : count(n), v(4 * size_t(n), kMissing) {}
    // Component c runs from `low` to `high` (both reached).
    Points& span(int c, int32_t low, int32_t high) {
        v[size_t(c) * count] = low;
        v[size_t(c) * count + 1] = high;
        return *this;
    }
    int count;
    std::vector<int32_t> v;
};

struct Header {
    int32_t w[16] = {};
    explicit Header(const char* orientation = "HDZF", int32_t d_factor = 58000) {
        std::memcpy(&w[word::orientation], orientation, 4);
        w[word::d_conversion] = d_factor;
    }
};

TraceScales plan(Session& run, const Points& p, const Header& h, PlotState& state, int height) {
    PlotSource src{h.w, p.v.data(), nullptr, nullptr, nullptr, p.count};
    return plan_trace_scales(run.t(), src, state, height);
}

TEST(CommonScale, ExtremesTakeOnlyValuesStrictlyInsideTheMissingMarks) {
    Session run;
    struct Case {
        int32_t a, b;
        int32_t max, min;
    } cases[] = {
        {999998, -999998, 999998, -999998},
        {999999, -999999, -999999, 999999},   // neither counts: no extremes
        {999999, 5, 5, 5},
        {-999999, -7, -7, -7},
        {1000000, -1000000, -999999, 999999},
    };
    for (const Case& c : cases) {
        Points p;
        p.span(0, c.a, c.b);
        int32_t max[4] = {-999999, -999999, -999999, -999999}, min[4] = {999999, 999999, 999999, 999999};
        int16_t scales[5];
        compute_common_scale(run.t(), max, min, p.v.data(), scales, 1.0f, 60, p.count);
        EXPECT_EQ(max[0], c.max) << c.a << " " << c.b;
        EXPECT_EQ(min[0], c.min) << c.a << " " << c.b;
    }
}

TEST(CommonScale, ComponentScalesCommonScaleAndUserStep) {
    Session run;
    Points p;
    p.span(0, 0, 599)     // 599 / 60 + 1 = 10
        .span(2, -100, 100) // 200 / 60 + 1 = 4
        .span(3, 7, 7);     // 1
    // Component 1 has no values: scale 1 (after the factor, too).
    int32_t max[4] = {-999999, -999999, -999999, -999999}, min[4] = {999999, 999999, 999999, 999999};
    int16_t scales[5];
    run.t().plot.user_scale_step = 12;
    EXPECT_EQ(compute_common_scale(run.t(), max, min, p.v.data(), scales, 5.8f, 60, p.count), 12.0f);
    EXPECT_EQ(scales[0], 10);
    EXPECT_EQ(scales[1], 1);
    EXPECT_EQ(scales[2], 4);
    EXPECT_EQ(scales[3], 1);
    EXPECT_EQ(scales[4], 12);
    run.t().plot.user_scale_step = 0;
    EXPECT_EQ(compute_common_scale(run.t(), max, min, p.v.data(), scales, 5.8f, 60, p.count), 10.0f);
}

TEST(CommonScale, SecondComponentTakesTheFactorInSinglePrecision) {
    Session run;
    Points p;
    p.span(1, -123, 4567);
    int32_t max[4] = {-999999, -999999, -999999, -999999}, min[4] = {999999, 999999, 999999, 999999};
    int16_t scales[5];
    compute_common_scale(run.t(), max, min, p.v.data(), scales, 5.8f, 200, p.count);
    EXPECT_EQ(max[1], int32_t(4567.0f * 5.8f));    // 26488, toward zero
    EXPECT_EQ(min[1], int32_t(-123.0f * 5.8f));    // -713
    EXPECT_EQ(scales[1], (26488 + 713) / 200 + 1);
}

TEST(CommonScale, FactorOrHeightZeroEndsTheProgramWithCode130) {
    for (int height : {0, 60}) {
        Session run;
        Points p;
        int32_t max[4] = {}, min[4] = {};
        int16_t scales[5];
        const float factor = height == 0 ? 5.8f : 0.0f;
        EXPECT_FALSE(run.call([&] {
            compute_common_scale(run.t(), max, min, p.v.data(), scales, factor, height, p.count);
        }));
        EXPECT_TRUE(run.exited());
        EXPECT_NE(run.stdout_text().find("computing D compression ratio"), std::string::npos);
    }
}

TEST(TraceScales, ScaleIsTheNextMultipleOfThree) {
    struct Case {
        int32_t range;   // of component 0, in a 60-pixel box
        int16_t common;
    } cases[] = {{0, 3}, {119, 3}, {120, 3}, {180, 6}, {360, 9}, {479, 9}, {480, 9}, {539, 9}, {540, 12}};
    for (const Case& c : cases) {
        Session run;
        Points p;
        p.span(0, 1000, 1000 + c.range);
        PlotState state;
        EXPECT_EQ(plan(run, p, Header(), state, 60).common, c.common) << c.range;
        EXPECT_EQ(run.t().plot.scale_mode, kScaleAuto);
    }
}

TEST(TraceScales, UserAgainstOverride) {
    // Own scales: H 10, D 1 (no values), Z 4, F 1.
    Points p;
    p.span(0, 0, 599).span(2, -100, 100).span(3, 7, 7);
    struct Case {
        int trace_count, component;
        int16_t step, mode_in;
        int16_t common, mode_out;
    } cases[] = {
        // Four boxes: the common scale (largest of the own scales, 3 and the step).
        {4, 0, 12, kScaleUser, 12, kScaleUser},
        {4, 0, 10, kScaleUser, 12, kScaleUser},        // 10 is not above the step: USER, S 12
        {4, 0, 9, kScaleUser, 12, kScaleOverride},     // 10 > 9: OVERRIDE, S 12
        {4, 0, 9, kScaleOverride, 12, kScaleOverride},
        {4, 0, 9, kScaleAuto, 12, kScaleAuto},         // AUTO keeps the common scale and its mode
        // One box: the own scale of the component shown.
        {1, 2, 9, kScaleUser, 9, kScaleUser},          // Z 4 < 9: the user's step
        {1, 2, 4, kScaleUser, 6, kScaleOverride},      // Z 4 is not below 4
        {1, 0, 9, kScaleOverride, 12, kScaleOverride}, // H 10 > 9
        {1, 2, 0, kScaleAuto, 12, kScaleAuto},         // AUTO: the largest of all four (H)
    };
    for (const Case& c : cases) {
        Session run;
        run.t().plot.user_scale_step = c.step;
        run.t().plot.scale_mode = c.mode_in;
        PlotState state;
        state.trace_count = int16_t(c.trace_count);
        state.trace_component[0] = int16_t(c.component);
        const TraceScales s = plan(run, p, Header(), state, 60);
        EXPECT_EQ(s.common, c.common) << c.trace_count << " " << c.component << " " << c.step;
        EXPECT_EQ(run.t().plot.scale_mode, c.mode_out) << c.trace_count << " " << c.component << " " << c.step;
    }
}

TEST(TraceScales, FourBoxesNumberTheirComponents) {
    Session run;
    PlotState state;
    state.trace_component[0] = 3;
    state.trace_component[2] = 0;
    plan(run, Points(), Header(), state, 60);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(state.trace_component[c], c);
    state.trace_count = 1;
    state.trace_component[0] = 2;
    plan(run, Points(), Header(), state, 200);
    EXPECT_EQ(state.trace_component[0], 2);
}

TEST(TraceScales, DeclinationIsDrawnInTenthsOfMinutes) {
    Session run;
    Points p;
    // D from -7 to 83 (0.1 minutes): 5.8 times that in 0.1 nT; H sets the
    // common scale to 9.
    p.span(0, 0, 500).span(1, -7, 83);
    PlotState state;
    const TraceScales s = plan(run, p, Header("HDZF", 58000), state, 60);
    EXPECT_EQ(s.common, 9);
    EXPECT_EQ(s.scale[0], 9);
    EXPECT_EQ(s.scale[1], 2);   // truncate(9 / 5.8 + 1)
    EXPECT_EQ(s.scale[2], 9);
    // Extremes back in 0.1 minutes after two truncations toward zero.
    EXPECT_EQ(s.max[1], int32_t(float(int32_t(83.0f * 5.8f)) / 5.8f));   // 82
    EXPECT_EQ(s.min[1], int32_t(float(int32_t(-7.0f * 5.8f)) / 5.8f));   // -6
    EXPECT_EQ(s.max[1], 82);
    EXPECT_EQ(s.min[1], -6);
}

TEST(TraceScales, ComponentWithoutValuesKeepsNoExtremesWhateverTheFactor) {
    for (int32_t factor : {58000, 1, -30000}) {
        Session run;
        PlotState state;
        const TraceScales s = plan(run, Points(), Header("HDZF", factor), state, 60);
        EXPECT_EQ(s.common, 3) << factor;
        for (int c = 0; c < 4; ++c) {
            EXPECT_GE(s.min[c], 999989) << factor << " " << c;
            EXPECT_GE(s.scale[c], 1) << factor << " " << c;
        }
    }
}

// Y of an XYZF record is already in 0.1 nT: the factor leaves it alone.
TEST(TraceScales, SecondComponentOfXyzfIsNotConverted) {
    Session run;
    Points p;
    p.span(1, -1200, 4800);   // 6000 / 60 + 1 = 101
    PlotState state;
    const TraceScales s = plan(run, p, Header("XYZF", 58000), state, 60);
    EXPECT_EQ(s.common, 102);
    EXPECT_EQ(s.scale[1], 102);
    EXPECT_EQ(s.max[1], 4800);
    EXPECT_EQ(s.min[1], -1200);
}

// Damaged records: extremes of the whole valid range, huge or negative
// factors. Every scale stays a positive divisor that covers the box.
TEST(TraceScales, DamagedRecordsGiveUsableScales) {
    struct Case {
        const char* orientation;
        int32_t factor;
        int height;
    } cases[] = {
        {"HDZF", 58000, 60},       {"HDZF", 58000, 200},     {"HDZF", 2147483647, 60},
        {"HDZF", -2147483647 - 1, 60}, {"HDZF", -58000, 200}, {"HDZF", 1, 60},
        {"XYZF", 2147483647, 60},  {"DDDD", 58000, 60},      {"\0\0\0\0", 3, 200},
    };
    for (const Case& c : cases) {
        Session run;
        Points p;
        for (int comp = 0; comp < 4; ++comp) p.span(comp, -999998, 999998);
        PlotState state;
        state.trace_count = int16_t(c.height == 60 ? 4 : 1);
        const TraceScales s = plan(run, p, Header(c.orientation, c.factor), state, c.height);
        EXPECT_GE(s.common, 3);
        EXPECT_EQ(s.common % 3, 0);
        for (int comp = 0; comp < 4; ++comp) EXPECT_GE(s.scale[comp], 1) << c.factor << " " << comp;
        // The first box (not a D) holds its whole range within a pixel.
        if (c.orientation[0] != 'D') {
            EXPECT_LE((int64_t(s.max[0]) - s.min[0]) / s.scale[0], c.height + 1) << c.factor;
        }
    }
}

} // namespace
