// The common vertical scale of a plot page and the scale of each trace.
#include "plots/plot_scale.h"

#include <cstdint>
#include <limits>

#include "core/fatal_exit.h"
#include "data/day_record.h"
#include "plots/plot_page.h"

namespace tellux {

namespace {

constexpr int32_t kNoMax = -999999, kNoMin = 999999;

// Float to 32 bits, toward zero. A damaged factor can carry a value past the
// 32-bit range; it is held at the nearest end instead of overflowing.
int32_t truncate32(float v) {
    if (!(v > -2147483648.0f)) return std::numeric_limits<int32_t>::min();
    if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

// A scale as a 16-bit value. Past 32766 (the largest multiple of 3 that
// fits) a wrapped value would turn negative, drop out of the common scale
// and throw the trace and its label far off the box; it is held there.
int16_t scale16(int64_t v) {
    if (v > 32766) return 32766;
    if (v < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return int16_t(v);
}

} // namespace

float compute_common_scale(Tellux& t, int32_t max[4], int32_t min[4], const int32_t* points, int16_t scales[5],
                           float factor, int height, int count) {
    if (height == 0 || factor == 0.0f) {
        t.pc.graphics.restore_text_mode();
        fatal_exit(t, 130);
    }

    // Whether a component has a value is kept apart from its converted
    // maximum: a factor below 1 or negative would lift "no value" (-999999)
    // above the mark and give a component without values a scale.
    bool has_value[4];
    for (int c = 0; c < 4; ++c) {
        has_value[c] = max[c] > kNoMax;
        const int32_t* p = points + c * count;
        for (int i = 0; i < count; ++i) {
            const int32_t v = p[i];
            if (v > -999999 && v < 999999) {
                if (max[c] <= v) max[c] = v;
                if (min[c] >= v) min[c] = v;
                has_value[c] = true;
            }
        }
    }
    scales[4] = t.plot.user_scale_step;

    // The second component on the 0.1 nT footing of the others.
    max[1] = truncate32(float(max[1]) * factor);
    min[1] = truncate32(float(min[1]) * factor);

    float c_scale = 3.0f;
    for (int c = 0; c < 4; ++c) {
        if (!has_value[c] || max[c] <= kNoMax) scales[c] = 1;
        else scales[c] = scale16((int64_t(max[c]) - min[c]) / height + 1);
        if (scales[c] > c_scale) c_scale = scales[c];
    }
    if (scales[4] > c_scale) c_scale = scales[4];
    return c_scale;
}

TraceScales plan_trace_scales(Tellux& t, const PlotSource& source, PlotState& state, int height) {
    TraceScales r;
    for (int c = 0; c < 4; ++c) {
        r.max[c] = kNoMax;
        r.min[c] = kNoMin;
        r.letter[c] = word_char(source.header[word::orientation], c);
    }
    r.factor = float(source.header[word::d_conversion] / 10000.0);

    // Only a D component is converted: the second component of an XYZF
    // record is Y, already in 0.1 nT, and is never converted back.
    const bool second_is_d = r.letter[1] == 'D';
    const float multiplier = (r.factor == 0.0f || second_is_d) ? r.factor : 1.0f;
    int16_t scales[5];
    float scale = compute_common_scale(t, r.max, r.min, source.points, scales, multiplier, height,
                                       source.points_per_component);

    int16_t& mode = t.plot.scale_mode;
    const int16_t step = t.plot.user_scale_step;
    if (mode != kScaleAuto) {
        if (state.trace_count == 1) {
            const int16_t own = scales[state.trace_component[0] & 3];
            if (own < step) {
                scale = step;
            } else {
                scale = own;
                mode = kScaleOverride;
            }
        } else {
            mode = int(scale) > step ? kScaleOverride : kScaleUser;
        }
    }

    int s = int(scale);
    while (s % 3 != 0) ++s;
    if (s < 3) s = 3;   // only an inconsistent state gets here; a scale of 0 would divide by zero
    r.common = int16_t(s);

    for (int c = 0; c < 4; ++c) {
        r.scale[c] = r.common;
        if (state.trace_count != 1) state.trace_component[c] = int16_t(c);
        if (r.letter[c] == 'D') {
            const int32_t d_scale = truncate32(float(r.common) / r.factor + 1.0f);
            r.scale[c] = int16_t(d_scale < 1 ? 1 : d_scale > 32767 ? 32767 : d_scale);
            // Back to 0.1 minutes: only the component that was converted.
            if (c == 1) {
                r.max[c] = truncate32(float(r.max[c]) / r.factor);
                r.min[c] = truncate32(float(r.min[c]) / r.factor);
                // Extremes of a component without values come back in
                // reverse order; a small (damaged) factor would otherwise
                // bring them back as labels of values that are not there.
                if (r.max[c] < r.min[c]) {
                    r.max[c] = kNoMax;
                    r.min[c] = kNoMin;
                }
            }
        }
    }
    return r;
}

} // namespace tellux
