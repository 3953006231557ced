// The text reports' bulk output: a 62-day mean hourly range read and printed
// to a memory printer. The one-minute save and printout have their own
// benchmarks (bench_minute_save.cpp).
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "bench/bench_range.h"
#include "reports/text_modules.h"

namespace {

using namespace tellux;

class Rig {
public:
    Rig() {
        benchrange::choose_longest_range(run_);
    }
    Tellux& t() { return run_.t(); }
    pc::TestPc& pc() { return run_.pc; }
    void press(uint16_t k, int after_polls = 0) { run_.press(k, after_polls); }
    // Runs until the program returns or ends; the module's -1 counts as done.
    template <class F>
    void run(F&& f) {
        try {
            f();
        } catch (const pc::ProgramEnd&) {
            throw std::runtime_error("the report stopped before its end");
        }
    }

private:
    telluxtest::Session run_;
};

// The module opened on the range and left again: reading the 62 days and
// drawing the first page, the cost that the printing adds to.
void BM_MeanHourlyOpenAndLeave(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) {
        rig.press(pc::key::kEsc);
        rig.run([&] { benchmark::DoNotOptimize(run_mean_hourly_text(rig.t())); });
    }
}
BENCHMARK(BM_MeanHourlyOpenAndLeave)->Unit(benchmark::kMillisecond);

void BM_MeanHourlyPrint62Days(benchmark::State& state) {
    Rig rig;
    size_t bytes = 0;
    for (auto _ : state) {
        rig.press(pc::key::from_ascii('P'));
        rig.press(pc::key::kEsc, 1 << 30);   // after the printout
        rig.run([&] { benchmark::DoNotOptimize(run_mean_hourly_text(rig.t())); });
        state.PauseTiming();
        bytes += rig.pc().printer.bytes.size();
        rig.pc().printer.bytes.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_MeanHourlyPrint62Days)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
