// Reading the data volume: a full 62-day range through read_day and through
// read_hourly_range, next to a plain sequential read of the same two files
// (host stdio, and the emulated DOS stream without decoding); and the
// generator writing one observatory-year.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_range.h"
#include "core/tellux.h"
#include "data/readers.h"
#include "data/volume_files.h"
#include "make_volume/volume_writer.h"

namespace {

namespace fs = std::filesystem;

using benchrange::kDays;
constexpr int64_t kRangeBytes = int64_t(kDays) * tellux::kDayBytes;

// A program on the headless PC with 1 July - 31 August 1989 at BOU chosen.
struct Rig {
    Rig() { benchrange::choose_longest_range(run); }
    telluxtest::Session run;
};

void BM_ReadDayRange(benchmark::State& state) {
    Rig rig;
    auto& t = rig.run.t();
    tellux::DayRecord buffer;
    int64_t sum = 0;
    for (auto _ : state) {
        tellux::open_range_files(t);
        tellux::read_day(t, 0, -6, buffer);
        for (int d = 0; d < kDays; ++d) sum += tellux::read_day(t, 1, 0, buffer) + buffer.w[5000];
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(state.iterations() * kRangeBytes);
}
BENCHMARK(BM_ReadDayRange);

// Takes 110 words of each record; counted by the bytes of the range it covers.
void BM_ReadHourlyRange(benchmark::State& state) {
    Rig rig;
    auto& t = rig.run.t();
    std::vector<int32_t> hourly(tellux::kHourlySlots), daily(tellux::kDailySlots);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tellux::read_hourly_range(t, 0, daily.data(), hourly.data()));
        benchmark::DoNotOptimize(hourly.data());
    }
    state.SetBytesProcessed(state.iterations() * kRangeBytes);
    state.counters["bytes_read"] = double(kDays * tellux::kHourlyPartWords * 4);
}
BENCHMARK(BM_ReadHourlyRange);

void BM_PlainHostRead(benchmark::State& state) {
    Rig rig;
    const fs::path dir = rig.run.pc.dir('L') / "MAG1989/BOU";
    std::vector<char> buf(tellux::kDayBytes);
    int64_t sum = 0;
    for (auto _ : state) {
        for (const char* name : {"BOU89JUL.bin", "BOU89AUG.bin"}) {
            std::FILE* f = std::fopen((dir / name).c_str(), "rb");
            while (std::fread(buf.data(), 1, buf.size(), f) == buf.size()) sum += buf[4];
            std::fclose(f);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(state.iterations() * kRangeBytes);
}
BENCHMARK(BM_PlainHostRead);

void BM_PlainDosRead(benchmark::State& state) {
    Rig rig;
    auto& dos = rig.run.machine().dos;
    std::vector<char> buf(tellux::kDayBytes);
    int64_t sum = 0;
    for (auto _ : state) {
        for (const char* name : {"L:\\mag1989\\BOU\\BOU89JUL.bin", "L:\\mag1989\\BOU\\BOU89AUG.bin"}) {
            pc::File* f = dos.fopen(name, "rb");
            while (f->read(buf.data(), 1, buf.size()) == buf.size()) sum += buf[4];
            dos.fclose(f);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(state.iterations() * kRangeBytes);
}
BENCHMARK(BM_PlainDosRead);

void BM_GenerateObservatoryYear(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("tellux-bench-gen-" + std::to_string(::getpid()));
    std::string error;
    for (auto _ : state) {
        if (!volgen::write_volume({dir.string(), {1989}, {"CMO"}, {}, 3}, &error)) state.SkipWithError(error.c_str());
    }
    fs::remove_all(dir);
    state.SetBytesProcessed(state.iterations() * (365 * int64_t(tellux::kDayBytes)));
}
BENCHMARK(BM_GenerateObservatoryYear)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
