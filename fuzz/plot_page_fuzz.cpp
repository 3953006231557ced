// The plot page over a damaged day record or month of mean hourly values:
// any words, any range, scale mode, step and box count. Findings besides
// crashes and sanitizer reports: the page shown is touched (all drawing
// goes to the hidden page), or the library is left on another active page.
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_pc.h"
#include "pc/graphics.h"
#include "plots/plot_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const bool hourly = in.ConsumeBool();
    const int trace_count = in.ConsumeBool() ? 1 : 4;
    const int component = in.ConsumeIntegralInRange<int>(0, 3);
    const int scale_mode = in.ConsumeIntegralInRange<int>(0, 2);
    const int step = in.ConsumeIntegralInRange<int>(0, 2004);
    const int shown_month = in.ConsumeIntegralInRange<int>(0, 1);
    const int year = in.ConsumeBool() ? 1988 : 1989;
    const int start_month = in.ConsumeIntegralInRange<int>(0, 11);
    const int end_month = start_month == 11 ? 11 : start_month + in.ConsumeIntegralInRange<int>(0, 1);
    const int start_day = in.ConsumeIntegralInRange<int>(1, 28);
    const int end_day = in.ConsumeIntegralInRange<int>(end_month == start_month ? start_day : 1, 28);
    std::vector<uint8_t> bytes = in.ConsumeRemainingBytes<uint8_t>();

    fuzzpc::FuzzPc& pc = fuzzpc::FuzzPc::instance();
    tellux::Tellux& t = pc.fresh_tellux();
    pc.front().graphics = true;
    pc::Graphics& g = t.pc.graphics;
    if (g.init(g.detect()) != pc::GraphicsError::none) std::abort();
    g.set_viewport(0, 0, 639, 349, false);
    g.set_active_page(1);
    telluxtest::set_range_fields(t.sel, year, "BOU", start_month, start_day, end_month, end_day);
    std::strcpy(t.sel.obs_name, "Boulder, CO        ");
    t.plot.scale_mode = int16_t(scale_mode);
    t.plot.user_scale_step = int16_t(step);
    t.plot.shown_month = int16_t(shown_month);

    tellux::PlotState state;
    state.trace_count = int16_t(trace_count);
    state.trace_component[0] = int16_t(component);
    state.active_page = 1;
    state.visual_page = 0;

    static tellux::DayRecord day;
    static auto hours = std::make_unique<tellux::HourlyPlotMemory>();
    if (hourly) {
        bytes.resize(sizeof(tellux::HourlyPlotMemory), 0);
        std::memcpy(hours.get(), bytes.data(), bytes.size());
        fuzzpc::run_guarded([&] { tellux::draw_plot_page(t, *hours, state); });
    } else {
        bytes.resize(tellux::kDayBytes, 0);
        tellux::decode_day_record(bytes.data(), day);
        fuzzpc::run_guarded([&] { tellux::draw_plot_page(t, day, state); });
    }
    if (t.pc.video_mode() != pc::kModeEga640x350) return 0;   // ended with code 130

    if (g.active_page() != 1 || state.active_page != 1) __builtin_trap();
    for (int plane = 0; plane < 4; ++plane) {
        const uint8_t* p = t.pc.ega.plane(0, plane);
        for (int i = 0; i < pc::EgaSurface::kPlaneBytes; ++i)
            if (p[i]) __builtin_trap();
    }
    return 0;
}
