// The emulated PC's front ends: what the terminal is sent for a full repaint
// and for a moved one-line highlight (curses should send only the change),
// and TELLUX's start-up to its first screen on the headless front end.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "../platform/frontends/terminal.h"
#include "core/main_loop.h"
#include "make_volume/volume_writer.h"
#include "pc/headless.h"
#include "pc/machine.h"

namespace {

// A terminal front end writing into a temporary file, on a machine whose
// screen the benchmark fills.
class TerminalRig {
public:
    TerminalRig() {
        out_ = std::tmpfile();
        in_ = std::fopen("/dev/null", "r");
        if (!out_ || !in_) throw std::runtime_error("cannot open the benchmark's files");
        pc::TerminalOptions options;
        options.out = out_;
        options.in = in_;
        options.term_type = "xterm-256color";
        options.rows = 25;
        options.columns = 80;
        options.handle_signals = false;
        options.graphics = "none";   // no question to the terminal
        front_ = std::make_unique<pc::TerminalFrontEnd>(options);
        config_.drives['C'].host_dir = ".";
        config_.display = "terminal";
        machine_ = std::make_unique<pc::Machine>(config_, *front_, clock_, printer_);
    }
    ~TerminalRig() {
        machine_.reset();
        front_.reset();
        std::fclose(out_);
        std::fclose(in_);
    }
    pc::Machine& machine() { return *machine_; }
    // Bytes the terminal has been sent so far.
    long bytes_sent() {
        std::fflush(out_);
        struct stat st {};
        fstat(fileno(out_), &st);
        return long(st.st_size);
    }
    void present() { front_->present(*machine_); }

private:
    std::FILE* out_ = nullptr;
    std::FILE* in_ = nullptr;
    std::unique_ptr<pc::TerminalFrontEnd> front_;
    pc::Config config_;
    pc::VirtualClock clock_;
    pc::MemoryPrinterSink printer_;
    std::unique_ptr<pc::Machine> machine_;
};

// A screen like the program's: title bar, body text, frame and key bar, in
// one of two variants so that every cell changes from one to the other.
void fill_screen(pc::TextScreen& text, int variant) {
    for (int row = 1; row <= text.rows(); ++row) {
        for (int col = 1; col <= text.columns(); ++col) {
            uint8_t attr = (row == 1 || row == text.rows()) ? 0x70 : (variant ? 0x1E : 0x2F);
            uint8_t ch = uint8_t('A' + (row * 7 + col + variant) % 26);
            if (col == 1 || col == 80) ch = 0xBA;
            text.set(col, row, {ch, attr});
        }
    }
}

void BM_TerminalFullScreenPaint(benchmark::State& state) {
    TerminalRig rig;
    int variant = 0;
    fill_screen(rig.machine().text, variant);
    rig.present();
    long before = rig.bytes_sent();
    for (auto _ : state) {
        variant ^= 1;
        fill_screen(rig.machine().text, variant);
        rig.present();
    }
    state.counters["bytes_per_paint"] =
        benchmark::Counter(double(rig.bytes_sent() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TerminalFullScreenPaint);

// A menu's highlight bar moving one line down, wrapping at the end.
void BM_TerminalHighlightMove(benchmark::State& state) {
    TerminalRig rig;
    pc::TextScreen& text = rig.machine().text;
    fill_screen(text, 0);
    constexpr int kFirst = 5, kCount = 12, kLeft = 20, kRight = 60;
    auto paint_line = [&](int row, uint8_t attr) {
        for (int col = kLeft; col <= kRight; ++col) text.set(col, row, {text.at(col, row).ch, attr});
    };
    int at = 0;
    paint_line(kFirst, 0x4F);
    rig.present();
    long before = rig.bytes_sent();
    for (auto _ : state) {
        paint_line(kFirst + at, 0x2F);
        at = (at + 1) % kCount;
        paint_line(kFirst + at, 0x4F);
        rig.present();
    }
    state.counters["bytes_per_move"] =
        benchmark::Counter(double(rig.bytes_sent() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TerminalHighlightMove);

// Presenting an unchanged screen, as every keyboard poll does.
void BM_TerminalPresentUnchanged(benchmark::State& state) {
    TerminalRig rig;
    fill_screen(rig.machine().text, 0);
    rig.present();
    long before = rig.bytes_sent();
    for (auto _ : state) rig.present();
    state.counters["bytes_per_present"] =
        benchmark::Counter(double(rig.bytes_sent() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TerminalPresentUnchanged);

// ---- start-up ---------------------------------------------------------------

// A small data volume, written once for all runs and removed at the end.
class BenchVolume {
public:
    BenchVolume() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tellux-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
        dir_ = pattern;
        volgen::VolumeSpec spec;
        spec.dir = pattern;
        spec.years = {1989};
        spec.observatories = {"BOU", "FRD"};
        spec.months = {1, 2};
        std::string error;
        if (!volgen::write_volume(spec, &error)) throw std::runtime_error(error);
    }
    ~BenchVolume() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

const std::filesystem::path& bench_volume() {
    static const BenchVolume volume;
    return volume.dir();
}

// From TELLUX's start to its HOME screen drawn and waiting for a key. The
// terminal has no graphics, so ENTER first dismisses the graphics message;
// the script then runs out at HOME's first key read.
void BM_TelluxStartUpToFirstScreen(benchmark::State& state) {
    const std::filesystem::path& volume = bench_volume();
    for (auto _ : state) {
        pc::TestPc pc;
        pc::DriveConfig cd;
        cd.host_dir = volume.string();
        cd.media = pc::Media::cdrom;
        pc.add_drive('L', cd);
        pc.front.press(pc::key::kEnter);
        pc::ProgramEnd::Why why = pc.run([](pc::Machine& m) { tellux::tellux_main(m); });
        if (why != pc::ProgramEnd::Why::script_done || pc::screen_text(pc.machine(), 9, 2, 6) != " HOME ") {
            state.SkipWithError("TELLUX did not reach its HOME screen");
            break;
        }
    }
}
BENCHMARK(BM_TelluxStartUpToFirstScreen)->Unit(benchmark::kMicrosecond);


} // namespace

BENCHMARK_MAIN();
