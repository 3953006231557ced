// The window front end: the time to present a page, a text screen or a
// graphics page after a flip, rendered and drawn into an off-screen window
// (SDL's dummy video driver) of 1280 x 960, and the rendering alone.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>

#include "../platform/frontends/window.h"
#include "pc/headless.h"
#include "pc/screen_image.h"

namespace {

class WindowRig {
public:
    WindowRig() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        pc::WindowOptions options;
        options.width = 1280;
        options.height = 960;
        front_ = std::make_unique<pc::WindowFrontEnd>(options);
        machine_ = std::make_unique<pc::Machine>(pc_.config, *front_, pc_.clock, pc_.printer);
    }
    ~WindowRig() {
        machine_.reset();
        front_.reset();
    }
    pc::Machine& machine() { return *machine_; }
    pc::WindowFrontEnd& front() { return *front_; }

    // A full text screen of letters in all colours.
    void fill_text() {
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col)
                machine_->text.set(col, row, {uint8_t('A' + (col + row) % 26), uint8_t((col * 7 + row) & 0x7F)});
        machine_->text.cursor_start = 0x20;
    }
    // Two pages of stripes, different on each.
    void fill_pages() {
        machine_->set_video_mode(pc::kModeEga640x350);
        for (int page = 0; page < 2; ++page)
            for (int y = 0; y < 350; ++y)
                for (int x = 0; x < 640; ++x) machine_->ega.set_pixel(page, x, y, (x / 8 + y + page) & 15);
    }

private:
    pc::TestPc pc_;
    std::unique_ptr<pc::WindowFrontEnd> front_;
    std::unique_ptr<pc::Machine> machine_;
};

void BM_WindowPresentTextPage(benchmark::State& state) {
    WindowRig rig;
    rig.fill_text();
    pc::Machine& m = rig.machine();
    uint8_t attr = 0;
    for (auto _ : state) {
        m.text.set(1, 1, {'X', uint8_t(++attr & 0x7F)});   // a change, so that it draws
        rig.front().present(m);
    }
    state.counters["redraws"] = rig.front().redraws();
}
BENCHMARK(BM_WindowPresentTextPage)->Unit(benchmark::kMicrosecond);

void BM_WindowPresentPageFlip(benchmark::State& state) {
    WindowRig rig;
    rig.fill_pages();
    pc::Machine& m = rig.machine();
    for (auto _ : state) {
        m.ega.visual_page ^= 1;
        rig.front().present(m);
    }
    state.counters["redraws"] = rig.front().redraws();
}
BENCHMARK(BM_WindowPresentPageFlip)->Unit(benchmark::kMicrosecond);

// A present with nothing changed: what a keyboard poll costs.
void BM_WindowPresentUnchanged(benchmark::State& state) {
    WindowRig rig;
    rig.fill_pages();
    pc::Machine& m = rig.machine();
    rig.front().present(m);
    for (auto _ : state) rig.front().present(m);
    state.counters["redraws"] = rig.front().redraws();
}
BENCHMARK(BM_WindowPresentUnchanged)->Unit(benchmark::kMicrosecond);

void BM_RenderGraphicsPage(benchmark::State& state) {
    WindowRig rig;
    rig.fill_pages();
    pc::ScreenImage image;
    for (auto _ : state) {
        pc::render_screen(rig.machine(), {}, image);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(BM_RenderGraphicsPage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
