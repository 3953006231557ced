// varno import of a year of one observatory's minutes (BOU, the demo volume's
// 1989 exported to 365 IAGA-2002 day files), next to a plain read of those
// files and a plain write of the bytes the import writes (twelve month files
// and a K-index file). The import should run at no less than a third of the
// plain rate: the counter "ratio" is plain time / import time. The split:
// reading the files into day records, and the K computation by itself.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_place.h"
#include "data/day_record.h"
#include "varno/cli.h"
#include "varno/import_iaga2002.h"
#include "varno/k_fmi.h"

namespace {

namespace fs = std::filesystem;

struct Place {
    benchplace::VolumeDir dir{"varno-import-bench", {1989}, {"BOU"}};
    fs::path root = dir.root(), volume = dir.volume(), files = root / "files", out = root / "out";
    std::vector<std::string> names;
    uint64_t input_bytes = 0;
    Place() {
        std::ostringstream o, e;
        varno::Io io{o, e, false};
        if (varno::run({"varno", "export", volume.string(), "--obs", "BOU", "--from", "1989-01-01", "--to", "1989-12-31",
                        "--out", files.string()},
                       io) != 0)
            throw std::runtime_error("export failed: " + e.str());
        for (const auto& entry : fs::directory_iterator(files)) {
            names.push_back(entry.path().string());
            input_bytes += entry.file_size();
        }
    }
};

Place& place() {
    static Place p;
    return p;
}

using benchplace::seconds_since;

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(size_t(fs::file_size(path)), '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

void plain_read_and_write(const Place& p, const std::vector<uint64_t>& sizes) {
    uint64_t sum = 0;
    for (const auto& n : p.names) sum += read_all(n).size();
    benchmark::DoNotOptimize(sum);
    const fs::path dir = p.root / "plain";
    fs::create_directories(dir);
    for (size_t i = 0; i < sizes.size(); ++i) {
        const std::string bytes(size_t(sizes[i]), 'x');
        std::ofstream(dir / ("plain" + std::to_string(i)), std::ios::binary | std::ios::trunc)
            .write(bytes.data(), std::streamsize(bytes.size()));
    }
    fs::remove_all(dir);
}

void import_year_of_minutes(benchmark::State& state) {
    Place& p = place();
    double import_s = 0, plain_s = 0;
    for (auto _ : state) {
        std::ostringstream o, e;
        varno::Io io{o, e, false};
        std::vector<std::string> args = {"varno", "import", p.out.string()};
        args.insert(args.end(), p.names.begin(), p.names.end());
        auto start = std::chrono::steady_clock::now();
        if (varno::run(args, io) != 0) throw std::runtime_error("import failed: " + e.str());
        import_s += seconds_since(start);

        state.PauseTiming();
        std::vector<uint64_t> sizes;
        for (const auto& entry : fs::recursive_directory_iterator(p.out))
            if (entry.is_regular_file()) sizes.push_back(entry.file_size());
        fs::remove_all(p.out);
        state.ResumeTiming();

        start = std::chrono::steady_clock::now();
        plain_read_and_write(p, sizes);
        plain_s += seconds_since(start);
    }
    state.SetBytesProcessed(int64_t(p.input_bytes) * int64_t(state.iterations()));
    state.counters["import_MB_per_s"] = double(p.input_bytes) * double(state.iterations()) / import_s / 1e6;
    state.counters["plain_MB_per_s"] = double(p.input_bytes) * double(state.iterations()) / plain_s / 1e6;
    state.counters["ratio"] = plain_s / import_s;
}
BENCHMARK(import_year_of_minutes)->Unit(benchmark::kMillisecond)->Iterations(5);

// The readers' share: the 365 files read and parsed into day records.
void read_year_of_iaga_files(benchmark::State& state) {
    Place& p = place();
    for (auto _ : state) {
        std::vector<varno::ImportedDay> days;
        std::vector<std::string> notes;
        for (const auto& n : p.names) {
            varno::ImportError error;
            if (!varno::read_iaga2002(read_all(n), days, notes, error)) throw std::runtime_error(error.what);
        }
        benchmark::DoNotOptimize(days.data());
    }
    state.SetBytesProcessed(int64_t(p.input_bytes) * int64_t(state.iterations()));
}
BENCHMARK(read_year_of_iaga_files)->Unit(benchmark::kMillisecond);

// The K computation's share: 365 days, each with the days around it.
void k_of_a_year(benchmark::State& state) {
    std::vector<float> x(3 * 1440), y(3 * 1440);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = float(20000 + 20 * std::sin(double(i) / 229.0) + (i * 7919 % 13));
        y[i] = float(300 + 15 * std::cos(double(i) / 229.0) + (i * 104729 % 7));
    }
    for (auto _ : state)
        for (int d = 0; d < 365; ++d) benchmark::DoNotOptimize(varno::k_fmi(x.data(), y.data(), 500, 254.8));
}
BENCHMARK(k_of_a_year)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
