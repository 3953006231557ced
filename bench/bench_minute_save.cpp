// The one-minute values text's largest output: a 62-day range, all four
// elements. Saved as the module saves it (day by day: read, formatted, tested
// for space, written), against the same bytes through one buffered write in
// the same run; and printed on both printers into a memory printer.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "bench/bench_range.h"
#include "data/day_record.h"
#include "reports/one_minute.h"

namespace {

using namespace tellux;

class MinuteRig {
public:
    MinuteRig() {
        benchrange::choose_longest_range(run_);
    }
    Tellux& t() { return run_.t(); }
    pc::TestPc& pc() { return run_.pc; }

    // One save through the module's function; the file's bytes, removed again.
    std::string save() {
        run_.press(pc::key::kEnter); // the proposed name
        int result = -9;
        try {
            result = save_minute_range(t(), 0, day_);
        } catch (const pc::ProgramEnd&) {
            throw std::runtime_error("the save waited for a key");
        }
        if (result != 0) throw std::runtime_error("the save did not complete");
        const std::string dos_name = t().sel.out_file;
        std::ifstream in(run_.machine().dos.resolve(dos_name), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        run_.machine().dos.remove(dos_name);
        return bytes;
    }
    void print() {
        try {
            if (print_minute_range(t(), 0, 1, day_) != 0) throw std::runtime_error("the printout stopped");
        } catch (const pc::ProgramEnd&) {
            throw std::runtime_error("the printout ended the program");
        }
    }

private:
    telluxtest::Session run_;
    DayRecord day_;
};

void BM_MinuteSave62Days(benchmark::State& state) {
    MinuteRig rig;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string file = rig.save();
        state.PauseTiming();
        bytes += file.size();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_MinuteSave62Days)->Unit(benchmark::kMillisecond);

// The floor: the saved file's bytes through one buffered stream write.
void BM_MinuteSameBytesOneBufferedWrite(benchmark::State& state) {
    MinuteRig rig;
    const std::string bytes = rig.save();
    if (bytes.size() != benchrange::kDays * size_t(minute_day_disk_bytes(4)))
        throw std::runtime_error("unexpected file size");
    pc::Dos& dos = rig.pc().machine().dos;
    for (auto _ : state) {
        pc::File* f = dos.fopen("C:\\ONEWRITE.OMA", "wb");
        benchmark::DoNotOptimize(f->write(bytes.data(), 1, bytes.size()));
        dos.fclose(f);
        state.PauseTiming();
        dos.remove("C:\\ONEWRITE.OMA");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_MinuteSameBytesOneBufferedWrite)->Unit(benchmark::kMillisecond);

// Printing the range: page frames, 20 keyboard looks a value, every byte to
// the printer. Argument: the printer type.
void BM_MinutePrint62Days(benchmark::State& state) {
    MinuteRig rig;
    rig.t().printer_type = int16_t(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        rig.print();
        state.PauseTiming();
        bytes += rig.pc().printer.bytes.size();
        rig.pc().printer.bytes.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_MinutePrint62Days)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
