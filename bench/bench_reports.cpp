// The text reports' bulk output: a 62-day mean hourly range read and printed
// to a memory printer. The one-minute save and printout have their own
// benchmarks (bench_minute_save.cpp).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "make_volume/volume_writer.h"
#include "pc/headless.h"
#include "reports/text_modules.h"

namespace {

using namespace tellux;

// BOU, 1 July to 31 August 1989: 62 days, the longest range there is.
class Rig {
public:
    Rig() {
        const auto l = pc_.make_drive('L', pc::Media::cdrom);
        volgen::VolumeSpec spec;
        spec.dir = l.string();
        spec.years = {1989};
        spec.observatories = {"BOU"};
        spec.months = {7, 8};
        std::string error;
        if (!volgen::write_volume(spec, &error)) throw std::runtime_error(error);
        pc_.front.idle_poll_limit = int64_t(1) << 60;
        t_ = std::make_unique<Tellux>(pc_.machine());
        Tellux& t = *t_;
        t.screen_rows = 25;
        std::strcpy(t.sel.cdrom_drive, "L:");
        std::strcpy(t.sel.output_drive, "C:");
        Selection& s = t.sel;
        s.year = 1989;
        s.start_month = 6;
        s.end_month = 7;
        s.days_of_start = 31;
        s.days_of_end = 31;
        s.start_day = 1;
        s.end_of_file = 1989212;
        s.start = 1989182;
        s.end = 1989243;
        std::strcpy(s.start_month_name, "JUL");
        std::strcpy(s.end_month_name, "AUG");
        std::strcpy(s.obs_id, "BOU");
        std::strcpy(s.obs_name, "Boulder, CO       ");
    }
    Tellux& t() { return *t_; }
    pc::TestPc& pc() { return pc_; }
    void press(uint16_t k, int after_polls = 0) { pc_.front.press(k, after_polls); }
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
    pc::TestPc pc_;
    std::unique_ptr<Tellux> t_;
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
