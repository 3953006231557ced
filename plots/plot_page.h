// The plot page: one complete page of a plot drawn on the active graphics
// page (four stacked boxes or one expanded box with its K or Ak panel, the
// titles, the key bars), the common vertical scale, and the key bars the
// plot modules draw themselves.
#pragma once
#include <cstdint>

#include "core/tellux.h"
#include "data/day_record.h"
#include "plots/plot_state.h"

namespace tellux {

// One-minute page (plot_kind 4): a whole day record.
// Mean-hourly page (plot_kind 5): the month buffer of t.plot.shown_month
// and that month's Ak array, both from the plot memory.
// The overload decides the kind and sets state.plot_kind to it. Returns the
// common scale (data units per pixel, a multiple of 3, before the D
// conversion); uses and updates t.plot.scale_mode.
int16_t draw_plot_page(Tellux& t, const DayRecord& source, PlotState& state);
int16_t draw_plot_page(Tellux& t, const HourlyPlotMemory& source, PlotState& state);

// The common scale over `count` points of each of the four components
// (component c at points + c * count). max and min are the running extremes
// (in and out); scales receives the four components' own scales and, fifth,
// user_scale_step. A height or factor of 0 leaves graphics and ends the
// program with code 130.
float compute_common_scale(Tellux& t, int32_t max[4], int32_t min[4], const int32_t* points, int16_t scales[5],
                           float factor, int height, int count);

// Key bar on screen line 0 with the word of scale mode `mode` (0..2).
void draw_top_key_bar(Tellux& t, int mode);
// Key bar on the last screen line.
void draw_bottom_key_bar(Tellux& t, int trace_count, int plot_kind);
// `text` in the top bar of page `page` XOR 1 (the page shown while `page`
// is drawn on); beep sends BEL to the console first.
void show_top_bar_message(Tellux& t, int page, const char* text, int beep, int x, int y);
// The plot key bars in text mode above and below a help screen; context 12
// one-minute plot, 13 mean-hourly plot.
void show_plot_key_bars_text(Tellux& t, int context, int trace_count);

// Parts of the page, used by draw_plot_page.
void draw_trace_grid(Tellux& t, int left, int top, int width, int height, int step);
int32_t draw_plot_titles(Tellux& t, int kind, int left, int axis_y, int width, int top, int32_t day_code);
void draw_trace_annotations(Tellux& t, int left, int bottom, int width, int height, int scale, const char* letter,
                            const char* unit, int32_t min, int32_t max);

} // namespace tellux
