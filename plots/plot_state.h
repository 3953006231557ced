// Plot state and buffers shared by the plot page and the two plot modules.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tellux {

// One plot module's record of what it shows; each module owns one for the
// whole run.
struct PlotState {
    int16_t trace_index = 0;                  // box being drawn (0..3), written by draw_plot_page
    int16_t trace_count = 4;                  // 4 all components, 1 one component expanded
    int16_t scale_mode_shown = 0;             // scale_mode as the module shows it in the top bar
    int16_t trace_component[4] = {0, 1, 2, 3};// component of box 0..3; with one box the first is the choice
    int16_t plot_kind = 4;                    // 4 one day of one-minute values, 5 one month of mean hourly values
    int16_t active_page = 0;                  // graphics page drawn on
    int16_t visual_page = 0;                  // graphics page shown
};

// Scale modes.
constexpr int16_t kScaleAuto = 0, kScaleUser = 1, kScaleOverride = 2;
constexpr int16_t kMinutePage = 4, kHourlyPage = 5;

constexpr int kMonthHours = 744;              // 31 days of 24 hours
constexpr int kHeaderWords = 16;              // day-record header layout

// One month of mean hourly values for the plot page: the header of a day
// record (day code, orientation, D conversion factor), then 4 x 744 values,
// component-major; value 24 * (day - 1) + hour; days outside the range
// hold 999999.
struct MonthHourlyBuffer {
    int32_t header[kHeaderWords];
    int32_t values[4 * kMonthHours];
};

// The mean-hourly module's plot memory (26000 bytes): both month buffers and
// the Ak arrays of the range. read_hourly_range fills it from value_area()
// on: start-month values at slot 0, the end month's at slot 2992, the start
// month's Ak at slot 6000 (entry 0 the range's first day) and the end
// month's Ak at slot 6031 (entry 0 day 1 of the end month).
struct HourlyPlotMemory {
    MonthHourlyBuffer month[2];               // start month, end month
    int32_t unused[32];
    int32_t ak[2][31];                        // start month, end month
    int32_t tail[(26000 / 4) - 2 * (kHeaderWords + 4 * kMonthHours) - 32 - 62];

    int32_t* value_area() { return &month[0].values[0]; }
};
static_assert(sizeof(HourlyPlotMemory) == 26000);
static_assert(offsetof(HourlyPlotMemory, month[1].values) - offsetof(HourlyPlotMemory, month[0].values) ==
              2992 * 4);
static_assert(offsetof(HourlyPlotMemory, ak) - offsetof(HourlyPlotMemory, month[0].values) == 6000 * 4);
static_assert(offsetof(HourlyPlotMemory, ak[1]) - offsetof(HourlyPlotMemory, month[0].values) == 6031 * 4);

// Plot state of the program: what both plot modules and the plot page share.
struct PlotGlobals {
    int16_t scale_mode = kScaleAuto;          // 0 AUTO, 1 USER, 2 OVERRIDE
    int16_t user_scale_step = 0;              // the user's step in data units per pixel; 0 none
    int16_t shown_month = 0;                  // mean-hourly page: 0 start month drawn/shown, 1 end month
    PlotState minute_plot_state;              // one-minute module (plot_kind 4)
    int16_t minute_trace_count = 4;           // one-minute module: trace_count kept from run to run
    int16_t minute_component = 0;             // one-minute module: the component last chosen with C (4 = all)
    PlotState hourly_plot_state;              // mean-hourly module (plot_kind 5)
    // Damaged day records the plot modules have told (data file, day code),
    // so that each is told once on the way through a range.
    std::vector<std::pair<std::string, int32_t>> damaged_days_told;
};

} // namespace tellux
