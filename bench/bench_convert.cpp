// The WDC conversion of a 62-day range (July and August 1989 of BOU) on the
// headless PC, next to a plain copy of the same two input files through the
// same DOS layer. Bytes per second are the file bytes each one writes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_range.h"
#include "convert/wdc.h"
#include "convert/wdc_record.h"
#include "data/readers.h"
#include "pc/dos.h"

namespace {

void convert_range(benchmark::State& state) {
    int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<telluxtest::Session>();
        benchrange::choose_longest_range(*run);
        run->press_on_read({telluxtest::key::kEnter});   // the proposed name
        state.ResumeTiming();

        tellux::Tellux& t = run->t();
        tellux::open_range_files(t);
        if (tellux::convert_to_wdc(t) != -1) throw std::runtime_error("the conversion did not complete");

        state.PauseTiming();
        const auto size = std::filesystem::file_size(run->file('C', "BOU8907A.wdc"));
        if (size != uint64_t(benchrange::kDays) * tellux::wdc::kDayBytes) throw std::runtime_error("short output file");
        bytes += int64_t(size);
        run.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(convert_range)->Unit(benchmark::kMillisecond);

// Reads the two month files in day records and writes them to C:, as a
// program that converts nothing would.
void copy_input(benchmark::State& state) {
    int64_t bytes = 0;
    std::vector<char> buffer(tellux::kDayBytes);
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<telluxtest::Session>();
        std::string error;
        if (!run->add_volume({1989}, {"BOU"}, {7, 8}, &error)) throw std::runtime_error(error);
        pc::Dos& dos = run->machine().dos;
        state.ResumeTiming();

        const int out = dos.open("C:\\COPY.BIN", pc::open_flag::write | pc::open_flag::create | pc::open_flag::truncate);
        for (const char* name : {"L:\\mag1989\\BOU\\BOU89JUL.bin", "L:\\mag1989\\BOU\\BOU89AUG.bin"}) {
            const int in = dos.open(name, pc::open_flag::read);
            long n;
            while ((n = dos.read(in, buffer.data(), long(buffer.size()))) > 0) bytes += dos.write(out, buffer.data(), n);
            dos.close(in);
        }
        dos.close(out);

        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(copy_input)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
