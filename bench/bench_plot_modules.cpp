// The one-minute plot's answer to the right arrow: the flip to the page
// drawn ahead, then the next day read and drawn on the hidden page. A key
// should be answered within a frame of the display; clearing a page is the
// yardstick.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_range.h"
#include "core/main_loop.h"

namespace {

// A run of the one-minute plot over the 62 days, paged through with `steps`
// right arrows and left with ESC; each key waits for its read, so no drawing
// is interrupted by the "PREPARING NEXT SCREEN" pause.
void run_minute_plot(benchmark::State& state, int steps) {
    for (auto _ : state) {
        state.PauseTiming();
        telluxtest::Session run;
        run.pc.front.graphics = true;
        benchrange::choose_longest_range(run);
        tellux::Tellux& t = run.t();
        auto& g = t.pc.graphics;
        g.register_driver();
        g.init(g.detect());
        g.restore_text_mode();
        t.graphics_available = 1;
        for (int i = 0; i < steps; ++i) run.press(pc::key::kRight, telluxtest::Session::kOnRead);
        run.press(pc::key::kEsc, telluxtest::Session::kOnRead);
        state.ResumeTiming();
        int result = 0;
        run.call([&] { result = tellux::run_plot_mode(t, 1); });
        benchmark::DoNotOptimize(result);
    }
}

// Start-up alone: files opened, the first day drawn and the second read and
// drawn ahead.
void BM_MinutePlotStart(benchmark::State& state) { run_minute_plot(state, 0); }
BENCHMARK(BM_MinutePlotStart)->Unit(benchmark::kMillisecond);

// Start-up and 61 right arrows: (this - start) / 61 is one step.
void BM_MinutePlotRightArrows(benchmark::State& state) {
    run_minute_plot(state, benchrange::kDays - 1);
    state.counters["steps"] = benchrange::kDays - 1;
}
BENCHMARK(BM_MinutePlotRightArrows)->Unit(benchmark::kMillisecond);

// The yardstick: one page cleared.
void BM_ClearPage(benchmark::State& state) {
    telluxtest::Session run;
    run.pc.front.graphics = true;
    auto& g = run.t().pc.graphics;
    g.register_driver();
    g.init(g.detect());
    for (auto _ : state) {
        g.clear_page();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClearPage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
