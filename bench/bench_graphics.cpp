// The graphics library: a full-page clear, and a page of the plot's kind
// (four boxes with grids and 1440-point traces, hatched and solid bars, key
// bars and labels), which the plot modules draw for every day shown.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "pc/graphics.h"
#include "pc/headless.h"

namespace {

// Each benchmark builds its own, so none inherits pixels, colours or fill settings left by
// another. The front end is marked as having graphics before the adapter is initialised.
struct Rig {
    Rig() {
        pc.front.graphics = true;
        pc.machine().graphics.init(pc::Adapter::ega_colour);
    }
    pc::Graphics& g() { return pc.machine().graphics; }
    pc::TestPc pc;
};

void BM_ClearPage(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) {
        rig.g().clear_page();
        // Makes the compiler treat memory as observed, so the page's writes cannot be dropped as
        // dead stores.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClearPage);

void BM_ClearViewportWholeScreen(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) {
        rig.g().clear_viewport();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClearViewportWholeScreen);

// The seed only shifts the phase of the traces, so successive pages differ in pixels but make the
// same sequence of calls; the traces repeat after 720 seeds.
void draw_plot_like_page(pc::Graphics& g, int seed) {
    using pc::HorizontalJustify;
    using pc::VerticalJustify;
    g.clear_viewport();
    g.set_text_justify(HorizontalJustify::left, VerticalJustify::bottom);
    g.set_fill_style(pc::FillStyle::solid, 1);
    g.bar(0, 0, 640, 8);
    g.set_colour(14);
    g.out_text_xy(10, 8, "F1       F2       O            D     P      S     R                 C");
    g.set_colour(10);
    g.out_text_xy(18, 8, "  HELP     flow   bservatory   ate   rint   ave   escale            omponent");
    for (int box = 0; box < 4; ++box) {
        // Tops fall at 32, 108, 184 and 260, so the last box ends at 321, clear of the key bar
        // that starts at 339.
        const int top = 32 + 76 * box, bottom = top + 60;
        g.set_colour(8);
        g.set_fill_style(pc::FillStyle::empty, 8);
        g.bar(50, top, 70, bottom + 1);
        g.line(80, top, 560, top);
        // Grid lines stand 20 pixels apart, which is 60 trace points at three points a column.
        for (int x = 80; x <= 560; x += 20) g.line(x, top + 1, x, bottom + 1);
        g.line(560, bottom + 1, 80, bottom + 1);
        g.set_colour(11);
        g.set_text_justify(HorizontalJustify::centre, VerticalJustify::bottom);
        g.out_text_xy(319, top - 12, "QUENDRA - VARNO");
        g.out_text_xy(319, top - 2, "Boulder, CO  JANUARY 05, 1989  day 5");
        g.set_colour(10 + box);
        // A day's trace: a slow swing with a few nT of noise.
        g.move_to(80, bottom - 30);
        for (int i = 0; i < 1440; ++i) {
            // A triangle wave: 0 to 719 is folded to 0 to 360, then divided by 9 for a height of 0
            // to 40. With the noise of 0 to 4, y stays between bottom - 50 and bottom - 6, inside
            // the box. For i = 0, seed 0 and box 1, swing is 200 and y = 168 - 10 - 22 + 1 = 137.
            const int swing = (i + seed + 200 * box) % 720;
            const int y = bottom - 10 - (swing < 360 ? swing : 720 - swing) / 9 + (i * 7 + box) % 5;
            // Rounding up puts point 0 at x = 80 and point 1439 at 560, exactly the frame's edges.
            g.line_to(80 + (i + 2) / 3, y);
        }
        g.set_text_justify(HorizontalJustify::left, VerticalJustify::centre);
        g.set_text_style(pc::TextDirection::vertical);
        g.out_text_xy(65, bottom - 1, "<");
        g.set_text_justify(HorizontalJustify::centre, VerticalJustify::centre);
        g.out_text_xy(60, bottom - 30, " 54 ");
        g.set_text_style(pc::TextDirection::horizontal);
    }
    g.set_fill_style(pc::FillStyle::interleave, 9);
    // Drawn after the boxes, these bars overlap the third one; their tops step down from 200 to
    // 223.
    for (int h = 0; h < 24; ++h) g.bar(80 + 20 * h, 200 + h, 99 + 20 * h, 232);
    g.set_fill_style(pc::FillStyle::solid, 1);
    g.bar(0, 339, 639, 349);
    g.set_text_justify(HorizontalJustify::left, VerticalJustify::bottom);
    g.set_colour(14);
    g.out_text_xy(6, 349, " ALT E      V          \x1B                \x1A             B               HOME");
}

void BM_PlotLikePage(benchmark::State& state) {
    Rig rig;
    int seed = 0;
    for (auto _ : state) {
        draw_plot_like_page(rig.g(), seed++);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlotLikePage)->Unit(benchmark::kMicrosecond);

// Saving and restoring a dialog's rectangle (the graphic observatory menu's).
void BM_DialogSaveRestore(benchmark::State& state) {
    Rig rig;
    auto& g = rig.g();
    // Sized from the same corners that get_image uses below, and allocated once, outside the timed
    // loop.
    pc::ImageBuffer image = g.allocate_image(g.image_size(220, 12, 430, 206));
    for (auto _ : state) {
        g.get_image(220, 12, 430, 206, image);
        g.put_image(220, 12, image);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DialogSaveRestore)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
