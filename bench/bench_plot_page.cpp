// The plot page drawn from a day of the demo volume: four boxes, and one box
// with its K panel; a month of mean hourly values likewise with the Ak panel;
// against clearing the page, the least any page costs. A page should take
// well under a millisecond, so that a key is answered within a frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_range.h"
#include "data/readers.h"
#include "plots/plot_page.h"

namespace {

using namespace tellux;

class PlotRig {
public:
    PlotRig() {
        benchrange::choose_longest_range(run_);
        run_.pc.front.graphics = true;
        pc::Graphics& g = run_.machine().graphics;
        if (g.init(g.detect()) != pc::GraphicsError::none) throw std::runtime_error("no graphics");
        g.set_viewport(0, 0, 639, 349, false);
        g.set_active_page(1);
        state_.active_page = 1;

        Tellux& t = run_.t();
        if (open_range_files(t) != 0) throw std::runtime_error("no data files");
        read_day(t, -6, -6, day_);
        read_day(t, 0, 0, day_);
        std::vector<int32_t> daily(kDailySlots);
        read_hourly_range(t, 1, daily.data(), hours_->value_area());
        std::copy(day_.w, day_.w + kHeaderWords, hours_->month[0].header);
        hours_->month[0].header[word::day_code] = t.sel.start;
    }
    int16_t day(int trace_count) {
        state_.trace_count = int16_t(trace_count);
        return draw_plot_page(run_.t(), day_, state_);
    }
    int16_t month(int trace_count) {
        state_.trace_count = int16_t(trace_count);
        return draw_plot_page(run_.t(), *hours_, state_);
    }
    pc::Graphics& g() { return run_.machine().graphics; }

private:
    telluxtest::Session run_;
    PlotState state_;
    DayRecord day_;
    std::unique_ptr<HourlyPlotMemory> hours_ = std::make_unique<HourlyPlotMemory>();
};

void BM_ClearPage(benchmark::State& state) {
    PlotRig rig;
    for (auto _ : state) {
        rig.g().clear_viewport();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClearPage)->Unit(benchmark::kMicrosecond);

void BM_MinutePage(benchmark::State& state) {
    PlotRig rig;
    for (auto _ : state) benchmark::DoNotOptimize(rig.day(int(state.range(0))));
}
BENCHMARK(BM_MinutePage)->Arg(4)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_HourlyPage(benchmark::State& state) {
    PlotRig rig;
    for (auto _ : state) benchmark::DoNotOptimize(rig.month(int(state.range(0))));
}
BENCHMARK(BM_HourlyPage)->Arg(4)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
