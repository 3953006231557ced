// varno export of a whole demo-sized volume (1988 and 1989, all thirteen
// observatories) to IAGA-2002 minute files, next to a plain read of the same
// day files and a plain write of as many bytes in as many files. The export
// should run at no less than half the plain rate: the counter "ratio" is
// export rate / plain rate.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_place.h"
#include "varno/cli.h"

namespace {

namespace fs = std::filesystem;

struct Place {
    benchplace::VolumeDir dir{"varno-bench", {1988, 1989}};
    fs::path root = dir.root(), volume = dir.volume(), out = root / "out";
};

Place& place() {
    static Place p;
    return p;
}

using benchplace::seconds_since;

// Reads every day file whole and writes `bytes` in `files` files.
void plain_read_and_write(const fs::path& volume, const fs::path& out, uint64_t bytes, uint64_t files) {
    std::vector<char> buffer;
    for (const auto& entry : fs::recursive_directory_iterator(volume)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".bin") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        buffer.resize(size_t(entry.file_size()));
        in.read(buffer.data(), std::streamsize(buffer.size()));
    }
    fs::create_directories(out);
    const std::string chunk(size_t(bytes / files), 'x');
    for (uint64_t i = 0; i < files; ++i) {
        std::ofstream f(out / ("plain" + std::to_string(i)), std::ios::binary | std::ios::trunc);
        f.write(chunk.data(), std::streamsize(chunk.size()));
    }
}

void export_volume_to_iaga(benchmark::State& state) {
    Place& p = place();
    uint64_t bytes = 0, files = 0;
    double export_s = 0, plain_s = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        varno::Io io{out, err, false};
        auto start = std::chrono::steady_clock::now();
        const int status = varno::run({"varno", "export", p.volume.string(), "--obs",
                                       "BOU,BRW,BSL,CMO,DLR,FRD,FRN,GUA,HON,NEW,SIT,SJG,TUC", "--from", "1988-01-01",
                                       "--to", "1989-12-31", "--out", (p.out / "iaga").string(), "--force"},
                                      io);
        export_s += seconds_since(start);
        if (status != 0) throw std::runtime_error("export failed: " + err.str());

        state.PauseTiming();
        bytes = files = 0;
        for (const auto& entry : fs::directory_iterator(p.out / "iaga")) {
            bytes += entry.file_size();
            ++files;
        }
        state.ResumeTiming();

        start = std::chrono::steady_clock::now();
        plain_read_and_write(p.volume, p.out / "plain", bytes, files);
        plain_s += seconds_since(start);
    }
    state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
    state.counters["export_MB_per_s"] = double(bytes) * double(state.iterations()) / export_s / 1e6;
    state.counters["plain_MB_per_s"] = double(bytes) * double(state.iterations()) / plain_s / 1e6;
    state.counters["ratio"] = plain_s / export_s;
}
BENCHMARK(export_volume_to_iaga)->Unit(benchmark::kSecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
