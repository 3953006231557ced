// A one-minute plot page in the terminal: the bytes a page costs as a
// sixel image, a kitty image and as symbols (with Braille lines, and
// quadrants only), and the time to present it.
// Two days are drawn on the two pages and shown in turn, as paging does;
// each flip should cost one frame of bytes, and a present with nothing new
// none at all.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/bench_range.h"
#include "data/readers.h"
#include "platform/frontends/terminal.h"
#include "plots/plot_page.h"

namespace {

using namespace tellux;

class TerminalPlotRig {
public:
    explicit TerminalPlotRig(const std::string& graphics) {
        benchrange::choose_longest_range(run_);
        run_.pc.front.graphics = true;
        pc::Graphics& g = run_.machine().graphics;
        if (g.init(g.detect()) != pc::GraphicsError::none) throw std::runtime_error("no graphics");
        g.set_viewport(0, 0, 639, 349, false);
        Tellux& t = run_.t();
        if (open_range_files(t) != 0) throw std::runtime_error("no data files");
        // Day one on page 0, day two on page 1.
        for (int page = 0; page < 2; ++page) {
            g.set_active_page(page);
            state_.active_page = int16_t(page);
            state_.trace_count = 4;
            read_day(t, page, page, day_);
            draw_plot_page(t, day_, state_);
        }
        g.set_visual_page(0);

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
        options.graphics = graphics;   // given: nothing is asked; cells of 8 x 16 pixels
        front_ = std::make_unique<pc::TerminalFrontEnd>(options);
    }
    ~TerminalPlotRig() {
        front_.reset();
        std::fclose(out_);
        std::fclose(in_);
    }
    void present() { front_->present(run_.machine()); }
    void flip() {
        pc::Graphics& g = run_.machine().graphics;
        g.set_visual_page(g.visual_page() ^ 1);
    }
    long bytes_sent() {
        std::fflush(out_);
        struct stat st {};
        fstat(fileno(out_), &st);
        return long(st.st_size);
    }

private:
    telluxtest::Session run_;
    PlotState state_;
    DayRecord day_;
    std::FILE* out_ = nullptr;
    std::FILE* in_ = nullptr;
    std::unique_ptr<pc::TerminalFrontEnd> front_;
};

void BM_TerminalPlotPageFlip(benchmark::State& state, const char* graphics) {
    TerminalPlotRig rig(graphics);
    rig.present();
    const long before = rig.bytes_sent();
    for (auto _ : state) {
        rig.flip();
        rig.present();
        rig.present();   // nothing new: nothing more
    }
    state.counters["bytes_per_flip"] =
        benchmark::Counter(double(rig.bytes_sent() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_TerminalPlotPageFlip, sixel, "sixel")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TerminalPlotPageFlip, kitty, "kitty")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TerminalPlotPageFlip, iterm, "iterm")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TerminalPlotPageFlip, symbols, "symbols")->Unit(benchmark::kMillisecond);   // Braille lines
BENCHMARK_CAPTURE(BM_TerminalPlotPageFlip, blocks, "blocks")->Unit(benchmark::kMillisecond);     // quadrants only

// Every keyboard poll presents: with the page unchanged it must cost nothing.
void BM_TerminalPlotPresentUnchanged(benchmark::State& state) {
    TerminalPlotRig rig("sixel");
    rig.present();
    const long before = rig.bytes_sent();
    for (auto _ : state) rig.present();
    state.counters["bytes_per_present"] =
        benchmark::Counter(double(rig.bytes_sent() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TerminalPlotPresentUnchanged);

} // namespace

BENCHMARK_MAIN();
