// The range from the CD itself: 1 July to 31 August 1989 at BOU read
// through read_day and read_hourly_range from an ISO image of the volume,
// next to the same range from the volume's directory. The image should be
// read at no less than half the directory's rate.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_range.h"
#include "core/tellux.h"
#include "data/readers.h"
#include "data/volume_files.h"
#include "make_volume/iso_image.h"
#include "make_volume/volume_writer.h"
#include "tests/tellux_test.h"

namespace {

namespace fs = std::filesystem;

using benchrange::kDays;
constexpr int64_t kRangeBytes = int64_t(kDays) * tellux::kDayBytes;

// The volume of the longest range, as a directory and as an image, made once.
struct Volume {
    fs::path dir, iso;
    Volume() {
        const fs::path root = telluxtest::VolumeCache::instance().root / "cd";
        dir = root / "volume";
        iso = root / "volume.iso";
        volgen::VolumeSpec spec;
        spec.dir = dir.string();
        spec.years = {1989};
        spec.observatories = {"BOU"};
        spec.months = {7, 8};
        std::string error;
        if (!volgen::write_volume(spec, &error) || !volgen::write_iso_image(dir.string(), iso.string(), "VOROVI1", &error))
            throw std::runtime_error(error);
    }
    static const Volume& get() {
        static const Volume v;
        return v;
    }
};

// A program on the headless PC with the range chosen, drive L: on the
// directory (0) or on the image (1).
struct Rig {
    explicit Rig(int64_t from_image) {
        pc::DriveConfig l;
        l.media = pc::Media::cdrom;
        if (from_image)
            l.disc = Volume::get().iso.string();
        else
            l.host_dir = Volume::get().dir.string();
        run.pc.add_drive('L', l);
        run.select(1989, "BOU", "Boulder, CO       ", 6, 1, 7, 31);
    }
    telluxtest::Session run;
};

void BM_CdReadDayRange(benchmark::State& state) {
    Rig rig(state.range(0));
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
    state.SetLabel(state.range(0) ? "image" : "directory");
}
BENCHMARK(BM_CdReadDayRange)->Arg(0)->Arg(1);

// Seeks to the hourly block of every record: the image's random access.
void BM_CdReadHourlyRange(benchmark::State& state) {
    Rig rig(state.range(0));
    auto& t = rig.run.t();
    std::vector<int32_t> hourly(tellux::kHourlySlots), daily(tellux::kDailySlots);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tellux::read_hourly_range(t, 0, daily.data(), hourly.data()));
        benchmark::DoNotOptimize(hourly.data());
    }
    state.SetBytesProcessed(state.iterations() * kRangeBytes);
    state.SetLabel(state.range(0) ? "image" : "directory");
}
BENCHMARK(BM_CdReadHourlyRange)->Arg(0)->Arg(1);

// Mounting the image: its whole tree read and checked.
void BM_CdMount(benchmark::State& state) {
    for (auto _ : state) {
        Rig rig(1);
        benchmark::DoNotOptimize(rig.run.machine().dos.drive_problems().size());
    }
}
BENCHMARK(BM_CdMount)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
