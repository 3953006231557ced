// Pictures: saving a whole plot page as PCX (every byte read through the EGA
// registers, encoded, written) against one plain write of as many bytes to
// the same drive; and showing the observatory map.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "plots/pcx.h"
#include "plots/plots.h"
#include "tests/tellux_test.h"

namespace {

// A busy page: stripes that change every few pixels, so the runs are short
// as in a plot with traces and grid lines.
void draw_busy_page(pc::EgaSurface& ega, int page) {
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) ega.set_pixel(page, x, y, (x / 3 + y) % 16);
}

void BM_WriteScreenPcx(benchmark::State& state) {
    telluxtest::Session run;
    auto& t = run.t();
    draw_busy_page(run.machine().ega, 1);
    for (auto _ : state)
        if (tellux::write_screen_pcx(t, 0, 0, 639, 349, "C:\\BENCH.PCX", 1) != 1)
            throw std::runtime_error("the picture was not written");
    const auto size = std::filesystem::file_size(run.file('C', "BENCH.PCX"));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
    state.counters["file_bytes"] = double(size);
}
BENCHMARK(BM_WriteScreenPcx)->Unit(benchmark::kMillisecond);

void BM_PlainWriteOfAsManyBytes(benchmark::State& state) {
    telluxtest::Session run;
    auto& t = run.t();
    draw_busy_page(run.machine().ega, 1);
    if (tellux::write_screen_pcx(t, 0, 0, 639, 349, "C:\\BENCH.PCX", 1) != 1)
        throw std::runtime_error("the picture was not written");
    const std::vector<uint8_t> bytes(std::filesystem::file_size(run.file('C', "BENCH.PCX")), 0x5A);
    auto& dos = run.machine().dos;
    for (auto _ : state) {
        pc::File* f = dos.fopen("C:\\PLAIN.BIN", "wb");
        if (!f || f->write(bytes.data(), 1, bytes.size()) != bytes.size() || dos.fclose(f) != 0)
            throw std::runtime_error("the plain write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_PlainWriteOfAsManyBytes)->Unit(benchmark::kMillisecond);

void BM_ViewMap(benchmark::State& state) {
    telluxtest::Session run;
    auto& t = run.t();
    t.graphics_available = 1;
    for (auto _ : state) {
        run.press(telluxtest::ch(' '));
        if (!run.call([&] { tellux::view_map(t, 1); })) throw std::runtime_error("the map did not come back");
    }
}
BENCHMARK(BM_ViewMap)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
