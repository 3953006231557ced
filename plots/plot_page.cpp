// The plot page: four stacked boxes (one per component) or one tall box with
// the K panel (a day) or the Ak panel (a month) beneath, drawn on the active
// graphics page with the titles, the labels and both key bars.
#include "plots/plot_page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "plots/plot_scale.h"
#include "ui/date_range.h"
#include "ui/toolkit.h"

namespace tellux {

namespace {

using pc::HorizontalJustify;
using pc::VerticalJustify;

constexpr int kTraceColour[4] = {10, 13, 11, 6};
constexpr int32_t kNoValueMark = 999989;   // extremes at or above it: none (room for the D truncations)

// A y in pixels from a 64-bit reckoning, held where the library can take it.
int pixel_y(int64_t y) { return int(std::clamp<int64_t>(y, -32768, 32767)); }

// One component's drawing record.
struct TraceRecord {
    char letter[2];
    const char* unit;
    const int32_t* points;
    const int32_t* hourly;
    int16_t scale;
    int colour;
};

// What one call draws: geometry of the page and of its kind.
struct PageGeometry {
    int height, pitch;
    int count, per_column;
    int left, width, step;
};

// The waiting-key look before each box and each hourly bar: the message
// goes once a call into the top bar of the page being shown.
struct KeyLook {
    Tellux& t;
    const PlotState& state;
    bool shown = false;
    void operator()() {
        if (shown || !key_waiting(t)) return;
        show_top_bar_message(t, state.active_page, "PREPARING NEXT SCREEN", 0, 228, 8);
        t.pc.delay_ms(500);
        shown = true;
    }
};

// Points of one component: gaps (missing values) move the pen, values
// above the box top are a single point at the top.
void draw_trace(pc::Graphics& g, const TraceRecord& r, int32_t min, const PageGeometry& pg, int bottom) {
    const int top = bottom - pg.height;
    const int scale = r.scale;
    auto present = [](int32_t v) { return v > -999999 && v < 999999; };
    auto position = [&](int32_t v) { return pixel_y(bottom - (int64_t(v) - min) / scale); };

    int last = position(r.points[0]);
    g.move_to(pg.left, last);
    for (int i = 0; i < pg.count; ++i) {
        const int x = pg.left + (i + pg.per_column - 1) / pg.per_column;
        const int32_t v = r.points[i];
        if (!present(v)) {
            if (i + 1 < pg.count && present(r.points[i + 1])) last = position(r.points[i + 1]);
            g.move_to(x, last);
        } else if ((int64_t(v) - min) / scale > pg.height) {
            last = top;
            g.move_to(x, top);
            g.put_pixel(x, top, r.colour);
        } else {
            last = position(v);
            g.line_to(x, last);
        }
    }
}

// Under the expanded trace of a day: the hourly means as hatched bars, then
// the eight K-indices with their labels and scale. All of it in colour 9,
// so the one-minute module can hide it through palette entry 9.
void draw_k_panel(Tellux& t, const TraceRecord& r, const int32_t* kvalues, int32_t min, const PageGeometry& pg,
                  int bottom, KeyLook& look) {
    pc::Graphics& g = t.pc.graphics;
    g.set_fill_style(pc::FillStyle::interleave, 9);
    for (int h = 0; h < 24; ++h) {
        look();
        const int x = 80 + 20 * h;
        const int32_t v = r.hourly[h];
        if (v >= 999999) continue;
        // A mean below the day's minimum (a damaged record) stands at the
        // box bottom rather than reaching down over the panel.
        const int64_t q = std::max<int64_t>(0, (int64_t(v) - min) / r.scale);
        const int y = q > pg.height ? bottom - pg.height : bottom - int(q);
        g.bar(x, y, x + 19, bottom);
    }

    g.set_fill_style(pc::FillStyle::solid, 9);
    g.set_colour(9);
    const int p = bottom + 90;
    g.set_text_justify(HorizontalJustify::left, VerticalJustify::bottom);
    g.out_text_xy(5, p - 35, "K-INDEX");
    char label[32];
    for (int j = 0; j < 8; ++j) {
        const int x = 80 + 60 * j;
        const int32_t k = kvalues[j];
        if (k < 100) {
            const double height = k * 0.75;
            int y = height > 75 ? p - 75 : int(p - height);
            if (y > p) y = p;   // a negative (damaged) value: no bar below the base
            g.bar(x, y, x + 57, p);
            std::snprintf(label, sizeof label, "  %1.1f ", double(k) / 10.0);
        } else {
            std::snprintf(label, sizeof label, "  N/A");
        }
        g.out_text_xy(x, p + 12, label);
    }
    const int sx = 80 + 480 + 10;
    g.line(sx, p - 75, sx, p);
    g.out_text_xy(sx, p + 5, "- 0");
    g.out_text_xy(sx, p - 70, "- 10.0");
}

// Under the expanded trace of a month: the daily Ak amplitudes of the
// month, scaled so that the largest fits.
void draw_ak_panel(Tellux& t, const int32_t* ak, int days, int bottom) {
    pc::Graphics& g = t.pc.graphics;
    const Selection& s = t.sel;
    g.set_fill_style(pc::FillStyle::solid, 9);
    g.set_colour(9);
    const int p = bottom + 100;
    const int right = 134 + 12 * days;
    const bool start_month = t.plot.shown_month == 0;
    const int x0 = start_month && s.start_day != 1 ? 134 + 12 * (std::clamp<int>(s.start_day, 1, 31) - 1) : 134;

    g.set_text_justify(HorizontalJustify::left, VerticalJustify::bottom);
    g.out_text_xy(5, p - 35, "A -INDEX");
    g.out_text_xy(13, p - 30, "k");

    // The largest amplitude sets the divisor; never below 0, so that
    // damaged negative entries cannot make it 0.
    int32_t largest = 0;
    for (int i = 0; i < 31; ++i)
        if (ak[i] < 500 && ak[i] > largest) largest = ak[i];
    const int32_t divisor = (largest + 1) / 100 + 1;
    int32_t work[31];
    for (int i = 0; i < 31; ++i) work[i] = ak[i] < 500 ? ak[i] / divisor : ak[i];

    g.set_colour(8);
    g.set_line_style(pc::LineStyle::dotted, 0xCCCC, pc::LineThickness::normal);
    for (int level : {20, 40, 60}) g.line(right, p - level, 134, p - level);
    g.set_line_style(pc::LineStyle::solid);
    g.set_colour(9);

    for (int i = 0, x = x0; i < 31 && x < right; ++i, x += 12) {
        const int32_t a = work[i];
        if (a >= 999) continue;
        const double height = a * 0.8;
        const int y = height > 80 ? p - 80 : int(p - height);
        if (y < p) g.bar(x, y, x + 10, p);
        else g.line(x, p, x + 10, p);
    }

    char label[32];
    const int sx = right + 10;
    g.line(sx, p - 80, sx, p);
    g.out_text_xy(sx, p + 5, "- 0");
    std::snprintf(label, sizeof label, "- %lu", static_cast<unsigned long>(50 * divisor));
    g.out_text_xy(sx, p - 35, label);
    std::snprintf(label, sizeof label, "- %lu", static_cast<unsigned long>(100 * divisor));
    g.out_text_xy(sx, p - 75, label);
    g.out_text_xy(sx, p - 15, "-");
    g.out_text_xy(sx, p - 55, "-");
}

int16_t draw_page(Tellux& t, const PlotSource& src, PlotState& state) {
    pc::Graphics& g = t.pc.graphics;
    const Selection& s = t.sel;
    const bool hourly_page = state.plot_kind == kHourlyPage;
    g.clear_viewport();

    PageGeometry pg{};
    pg.count = src.points_per_component;
    pg.per_column = hourly_page ? 2 : 3;
    // One expanded component, or else the four of them.
    const int boxes = state.trace_count == 1 ? 1 : 4;
    pg.height = boxes == 4 ? 60 : 200;
    pg.pitch = pg.height + 16;

    const TraceScales sc = plan_trace_scales(t, src, state, pg.height);

    TraceRecord rec[4];
    for (int c = 0; c < 4; ++c) {
        rec[c].letter[0] = sc.letter[c];
        rec[c].letter[1] = '\0';
        rec[c].unit = sc.letter[c] == 'D' ? "(min)" : "(nT)";
        rec[c].points = src.points + c * pg.count;
        rec[c].hourly = src.hourly ? src.hourly + c * 24 : nullptr;
        rec[c].scale = sc.scale[c];
        rec[c].colour = kTraceColour[c];
    }

    // The month drawn decides the box width (and the Ak panel's days).
    const int32_t day_code = src.header[word::day_code];
    int days = day_code == s.end && day_code != s.start ? s.days_of_end : s.days_of_start;
    days = std::clamp(days, 1, 31);
    int panel_days = t.plot.shown_month == 0 ? s.days_of_start : s.days_of_end;
    panel_days = std::clamp(panel_days, 1, 31);

    KeyLook look{t, state};
    for (int i = 0; i < boxes; ++i) {
        const int c = boxes == 4 ? i : (state.trace_component[i] & 3);
        const TraceRecord& r = rec[c];
        state.trace_index = int16_t(i);
        draw_top_key_bar(t, t.plot.scale_mode);

        pg.left = hourly_page ? 134 : 80;
        pg.width = hourly_page ? 12 * days : 480;
        pg.step = hourly_page ? 12 : 20;
        look();

        const int top = 32 + i * pg.pitch;
        const int bottom = top + pg.height;
        if (boxes == 1) {
            if (hourly_page) draw_ak_panel(t, src.ak, panel_days, bottom);
            else draw_k_panel(t, r, src.kvalues, sc.min[c], pg, bottom, look);
        }

        g.set_colour(8);
        draw_trace_grid(t, pg.left, top, pg.width, pg.height, pg.step);
        const int kind = hourly_page ? 31 : 1;
        if (boxes == 1) draw_plot_titles(t, kind, pg.left, bottom + 14, pg.width, top, day_code);
        else draw_plot_titles(t, kind, pg.left, 4 * pg.pitch + 32, pg.width, 32, day_code);

        g.set_colour(r.colour);
        draw_trace(g, r, sc.min[c], pg, bottom);
        draw_trace_annotations(t, pg.left, bottom, pg.width, pg.height, r.scale, r.letter, r.unit, sc.min[c],
                               sc.max[c]);

        g.set_text_justify(HorizontalJustify::left, VerticalJustify::bottom);
        g.set_text_style(pc::TextDirection::horizontal, 1);
        draw_top_key_bar(t, t.plot.scale_mode);
    }

    draw_bottom_key_bar(t, state.trace_count, state.plot_kind);
    if (look.shown) {
        // The message stands in the other page's top bar; that page gets its
        // bottom bar again too.
        state.active_page = int16_t(state.active_page ^ 1);
        g.set_active_page(state.active_page);
        draw_bottom_key_bar(t, state.trace_count, state.plot_kind);
        state.active_page = int16_t(state.active_page ^ 1);
        g.set_active_page(state.active_page);
    }
    return sc.common;
}

} // namespace

int16_t draw_plot_page(Tellux& t, const DayRecord& source, PlotState& state) {
    state.plot_kind = kMinutePage;
    const PlotSource src{source.w, source.w + word::minutes, source.w + word::hourly, source.w + word::kvalues,
                         nullptr, 1440};
    return draw_page(t, src, state);
}

int16_t draw_plot_page(Tellux& t, const HourlyPlotMemory& source, PlotState& state) {
    state.plot_kind = kHourlyPage;
    const int month = t.plot.shown_month == 0 ? 0 : 1;
    const MonthHourlyBuffer& b = source.month[month];
    const PlotSource src{b.header, b.values, nullptr, nullptr, source.ak[month], kMonthHours};
    return draw_page(t, src, state);
}

void draw_trace_grid(Tellux& t, int left, int top, int width, int height, int step) {
    pc::Graphics& g = t.pc.graphics;
    g.set_colour(8);
    g.set_fill_style(pc::FillStyle::empty, g.fill_settings().colour);
    g.bar(left - 30, top, left - 10, top + height + 1);
    g.line(left, top, left + width, top);
    int x = left;
    int last = left;
    for (; x <= left + width; x += step) {
        g.line(x, top + 1, x, top + height + 1);
        last = x;
    }
    g.line(last, top + height + 1, left, top + height + 1);
}

int32_t draw_plot_titles(Tellux& t, int kind, int left, int axis_y, int width, int top, int32_t day_code) {
    pc::Graphics& g = t.pc.graphics;
    char date[32];
    char text[128];
    date_convert(t, 1, date, day_code, t.sel.year);
    const int32_t day_of_year = date_convert(t, -1, date, day_code, t.sel.year);

    g.set_text_justify(HorizontalJustify::centre, VerticalJustify::bottom);
    g.set_colour(11);
    g.out_text_xy(319, top - 12, "QUENDRA - VARNO");
    if (kind == 1) {
        for (int k = 0; k <= 6; ++k) {
            if (k == 0) std::snprintf(text, sizeof text, "%02d UT", 0);
            else std::snprintf(text, sizeof text, "%02d", 4 * k);
            g.out_text_xy(left + 80 * k, axis_y, text);
        }
        g.set_colour(11);
        std::snprintf(text, sizeof text, "%s %s  day %ld", t.sel.obs_name, date, long(day_of_year));
        g.out_text_xy(319, top - 2, text);
    } else {
        for (int x = left, k = 0; x <= left + width; x += 60, ++k) {
            g.move_to(x - 12, axis_y);
            if (k == 0) std::snprintf(text, sizeof text, "   01");
            else std::snprintf(text, sizeof text, "%02d", 5 * k);
            g.out_text(text);
        }
        // The month's name: the date text up to its first blank.
        char* blank = std::strchr(date + 1, ' ');
        if (blank) *blank = '\0';
        g.out_text_xy(left - 30, top - 2, t.sel.obs_name);
        std::snprintf(text, sizeof text, "MEAN HOURLY VALUES  %s %d", date, int(t.sel.year));
        g.out_text_xy(318, top - 2, text);
    }
    return day_of_year;
}

void draw_trace_annotations(Tellux& t, int left, int bottom, int width, int height, int scale, const char* letter,
                            const char* unit, int32_t min, int32_t max) {
    pc::Graphics& g = t.pc.graphics;
    char text[48];
    g.set_text_justify(HorizontalJustify::centre, VerticalJustify::top);
    g.out_text_xy(left - 61, bottom - height, letter);
    g.out_text_xy(left - 61, bottom - height + 10, unit);

    if (min < kNoValueMark) {
        g.move_to(left + width, bottom);
        g.line_rel(3, 0);
        g.set_text_justify(HorizontalJustify::left, VerticalJustify::top);
        std::snprintf(text, sizeof text, "  %ld", long(min / 10));
        g.out_text(text);
        g.set_text_justify(HorizontalJustify::left, VerticalJustify::bottom);
        g.move_to(left + width, pixel_y(bottom - (int64_t(max) - min) / (scale > 0 ? scale : 1)));
        g.line_rel(3, 0);
        std::snprintf(text, sizeof text, "  %ld", long(max / 10));
        g.out_text(text);
    } else {
        g.out_text_xy(left + width / 2 - 14, bottom - height / 2, " No Values For This Period ");
    }

    // The vertical range arrow: the full height of the box in nT (minutes
    // for D), written upwards between its heads.
    g.set_colour(7);
    g.set_text_justify(HorizontalJustify::left, VerticalJustify::centre);
    g.set_text_style(pc::TextDirection::vertical, 1);
    g.out_text_xy(left - 15, bottom - 1, "<");
    g.out_text_xy(left - 15, bottom - height + 3, ">");
    g.line(left - 20, bottom - 1, left - 20, bottom - 7);
    g.line(left - 20, bottom - height, left - 20, bottom - height + 8);
    g.set_text_justify(HorizontalJustify::centre, VerticalJustify::centre);
    g.move_to(left - 20, bottom - height / 2);
    std::snprintf(text, sizeof text, " %2.0f ", double(scale) * height / 10.0);
    g.out_text(text);
}

} // namespace tellux
