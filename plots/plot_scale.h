// The vertical scales of a plot page, decided before anything is drawn.
#pragma once
#include <cstdint>

#include "core/tellux.h"
#include "plots/plot_state.h"

namespace tellux {

// What draw_plot_page draws from: the header words (day-record layout) and
// the blocks of the kind.
struct PlotSource {
    const int32_t* header;        // 16 words: day code, orientation, D conversion factor
    const int32_t* points;        // 4 x points_per_component, component-major
    const int32_t* hourly;        // one-minute page: 4 x 24 hourly means; else null
    const int32_t* kvalues;       // one-minute page: the eight K-values; else null
    const int32_t* ak;            // mean-hourly page: the 31 Ak entries of the month drawn; else null
    int points_per_component;     // 1440 or 744
};

// Scales and extremes of the four components as the page draws them.
struct TraceScales {
    int16_t common = 3;           // the page's scale: a multiple of 3, at least 3
    int16_t scale[4] = {};        // per component: common, or for D its own in 0.1 minutes a pixel
    int32_t max[4] = {}, min[4] = {};
    char letter[4] = {};          // orientation letters
    float factor = 0;             // D conversion factor
};

// Steps 1 to 6 of the page: extremes, common scale, scale mode (updates
// t.plot.scale_mode), the D conversion. With four boxes sets
// state.trace_component to 0..3. Ends the program with code 130 when the
// D conversion factor is 0.
TraceScales plan_trace_scales(Tellux& t, const PlotSource& source, PlotState& state, int height);

} // namespace tellux
