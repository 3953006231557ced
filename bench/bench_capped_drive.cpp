// A drive with a capacity (TELLUX_DRIVE_C_SIZE) that already holds many
// files: every write and every free-space question must know how much of the
// capacity is in use. The 62-day one-minute save onto such a C: holding
// 100,000 files, against the same save onto an empty capped C:.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/bench_range.h"
#include "data/day_record.h"
#include "reports/one_minute.h"

namespace {

using namespace tellux;

constexpr int64_t kCapBytes = int64_t(1) << 40;

// A directory holding that many small files, 100 a directory as a user's
// work tree has them; made once, removed at the end.
class FileTree {
public:
    explicit FileTree(int files) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tellux-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
        dir_ = pattern;
        for (int i = 0; i < files; ++i) {
            const std::filesystem::path dir = dir_ / ("D" + std::to_string(i / 100));
            if (i % 100 == 0) std::filesystem::create_directory(dir);
            std::ofstream(dir / ("F" + std::to_string(i % 100) + ".TXT")) << "x";
        }
    }
    ~FileTree() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

// One run of TELLUX with C: on the tree, capped, and its one save.
void save_once(const FileTree& tree, benchmark::State& state) {
    state.PauseTiming();
    telluxtest::Session run;
    pc::DriveConfig c;
    c.host_dir = tree.dir().string();
    c.size_bytes = kCapBytes;
    run.pc.add_drive('C', c);
    benchrange::choose_longest_range(run);
    DayRecord day;
    run.press(pc::key::kEnter); // the proposed name
    state.ResumeTiming();
    int result = -9;
    try {
        result = save_minute_range(run.t(), 0, day);
    } catch (const pc::ProgramEnd&) {
        throw std::runtime_error("the save waited for a key");
    }
    if (result != 0) throw std::runtime_error("the save did not complete");
    state.PauseTiming();
    run.machine().dos.remove(run.t().sel.out_file);
    state.ResumeTiming();
}

// Argument: the number of files already on C:. Each iteration is a new run,
// so the count of what C: holds is part of it.
void BM_MinuteSave62DaysOnCappedDrive(benchmark::State& state) {
    const FileTree tree(int(state.range(0)));
    for (auto _ : state) save_once(tree, state);
}
BENCHMARK(BM_MinuteSave62DaysOnCappedDrive)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
