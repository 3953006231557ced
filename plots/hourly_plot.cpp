// Output mode 2, the mean-hourly plot: the range's hourly means and Ak read
// once, one month a page, the other month drawn ahead on the hidden page.
#include <memory>
#include <new>

#include "core/fatal_exit.h"
#include "data/readers.h"
#include "plots/plot_keys.h"
#include "plots/plot_modules.h"
#include "plots/plot_page.h"
#include "plots/plots.h"
#include "ui/date_range.h"
#include "ui/flow_diagram.h"
#include "ui/help.h"
#include "ui/menus.h"
#include "ui/toolkit.h"

namespace tellux {

namespace {

class HourlyPlot {
public:
    explicit HourlyPlot(Tellux& t) : t_(t), p_(t.plot), s_(t.plot.hourly_plot_state) {}
    int run();

private:
    enum class Step { stay, restart, home };

    void start();
    const HourlyPlotMemory& memory() const { return *memory_; }
    char shown_orientation() const;
    void redraw();
    void draw_other_month();
    void back_to_graphics();
    Step answer_key(uint16_t key);
    void flip_month();
    void component_choice();
    Step date_range();
    Step observatory();
    void rescale();
    void map();

    Tellux& t_;
    PlotGlobals& p_;
    PlotState& s_;
    std::unique_ptr<HourlyPlotMemory> memory_;
    // The last C choice and the orientation word of the month shown then.
    int component_ = 4;
    int32_t orientation_ = 0;
};

int HourlyPlot::run() {
    start();
    redraw();
    for (;;) {
        switch (answer_key(read_key(t_))) {
        case Step::stay: break;
        case Step::restart: return 1;
        case Step::home: return -1;
        }
    }
}

void HourlyPlot::start() {
    auto& g = t_.pc.graphics;
    p_.shown_month = 0;
    memory_.reset(new (std::nothrow) HourlyPlotMemory);
    if (!memory_) fatal_exit(t_, 113);

    // The range's first day gives both headers their station, orientation
    // and D conversion factor.
    auto first = std::make_unique<DayRecord>();
    read_day(t_, 1, -6, *first);
    read_day(t_, 1, 1, *first);
    std::copy(first->w, first->w + kHeaderWords, memory_->month[0].header);
    read_day(t_, 1, -6, *first);

    g.set_colour(t_.wind.errorcolor);
    g.set_active_page(0);
    g.set_visual_page(0);
    open_range_files(t_);
    g.out_text_xy(235, 150, "INITIALIZING SYSTEM");
    g.out_text_xy(235, 160, "    PLEASE WAIT");

    int32_t daily[kDailySlots];
    read_hourly_range(t_, 1, daily, memory_->value_area());

    memory_->month[0].header[word::day_code] = t_.sel.start;
    std::copy(memory_->month[0].header, memory_->month[0].header + kHeaderWords, memory_->month[1].header);
    memory_->month[1].header[word::day_code] = t_.sel.end;

    s_.trace_index = 0;
    s_.trace_count = 4;
    s_.scale_mode_shown = 0;
    s_.plot_kind = kHourlyPage;
    s_.active_page = 0;
    s_.visual_page = 0;
    // The range's damaged days have no hourly values: gaps in the traces.
    if (tell_damaged_days(t_, s_, "This day is plotted without traces.", "These days are plotted without traces.", 6))
        restore_plot_graphics(t_);
}

char HourlyPlot::shown_orientation() const {
    return char(memory_->month[p_.shown_month].header[word::orientation] & 0xFF);
}

// The month of shown_month on a fresh page, shown; the other month (of a
// two-month range) then drawn on the page behind it.
void HourlyPlot::redraw() {
    auto& g = t_.pc.graphics;
    s_.active_page ^= 1;
    g.set_active_page(s_.active_page);
    draw_top_key_bar(t_, s_.scale_mode_shown);
    draw_plot_page(t_, memory(), s_);
    s_.visual_page ^= 1;
    g.set_visual_page(s_.visual_page);
    s_.active_page ^= 1;
    g.set_active_page(s_.active_page);
    if (t_.sel.start_month != t_.sel.end_month) draw_other_month();
}

void HourlyPlot::draw_other_month() {
    p_.shown_month ^= 1;
    draw_plot_page(t_, memory(), s_);
    p_.shown_month ^= 1;
}

void HourlyPlot::back_to_graphics() {
    restore_plot_graphics(t_);
    s_.active_page = s_.visual_page = 0;
    redraw();
}

HourlyPlot::Step HourlyPlot::answer_key(uint16_t key) {
    switch (key) {
    case keys::ESC:
    case keys::HOME:
        close_all_streams(t_);
        memory_.reset();
        forget_damaged_days(t_);
        return Step::home;
    case keys::ALT_E: fatal_exit(t_, 6);
    case keys::F1:
        leave_plot_graphics(t_);
        show_plot_key_bars_text(t_, 13, s_.trace_count);
        context_help(t_, 13);
        back_to_graphics();
        return Step::stay;
    case keys::F2:
        leave_plot_graphics(t_);
        flow_diagram(t_, s_.trace_count == 4 ? 0 : 7);
        back_to_graphics();
        return Step::stay;
    case keys::LEFT:
    case keys::RIGHT:
        if (t_.sel.start_month != t_.sel.end_month) flip_month();
        return Step::stay;
    default: break;
    }
    switch (plot_key_letter(key)) {
    case 'C': component_choice(); break;
    case 'D': return date_range();
    case 'O': return observatory();
    case 'P':
        if (print_plot_page(t_, s_, 338, 0)) back_to_graphics();
        break;
    case 'R': rescale(); break;
    case 'S': save_plot_page(t_, s_, 2); break;
    case 'V': map(); break;
    default: break;
    }
    return Step::stay;
}

void HourlyPlot::flip_month() {
    auto& g = t_.pc.graphics;
    s_.visual_page ^= 1;
    g.set_visual_page(s_.visual_page);
    s_.active_page ^= 1;
    g.set_active_page(s_.active_page);
    p_.shown_month = int16_t(1 - p_.shown_month);
}

void HourlyPlot::component_choice() {
    auto& g = t_.pc.graphics;
    s_.active_page = s_.visual_page;
    g.set_active_page(s_.active_page);
    const int choice = component_menu(t_, shown_orientation());
    if (choice == -1) {
        s_.active_page ^= 1;
        g.set_active_page(s_.active_page);
        return;
    }
    component_ = choice;
    orientation_ = memory_->month[p_.shown_month].header[word::orientation];
    s_.plot_kind = kHourlyPage;
    s_.trace_component[0] = int16_t(choice);
    s_.trace_index = 0;
    s_.trace_count = choice == 4 ? 4 : 1;
    s_.active_page ^= 1;
    g.set_active_page(s_.active_page);
    draw_plot_page(t_, memory(), s_);
    s_.visual_page ^= 1;
    g.set_visual_page(s_.visual_page);
    s_.active_page ^= 1;
    g.set_active_page(s_.active_page);
    // Drawn even for a one-month range, whose hidden page is never shown.
    draw_other_month();
}

HourlyPlot::Step HourlyPlot::date_range() {
    auto& g = t_.pc.graphics;
    g.set_active_page(s_.visual_page);
    if (select_date_range_graphic(t_, t_.home_range_text) == -1) {
        g.set_active_page(s_.active_page);
        return Step::stay;
    }
    g.set_active_page(0);
    g.clear_viewport();
    g.set_visual_page(0);
    open_range_files(t_);
    memory_.reset();
    return Step::restart;
}

HourlyPlot::Step HourlyPlot::observatory() {
    auto& g = t_.pc.graphics;
    g.set_active_page(s_.visual_page);
    const int chosen = graphic_observatory_menu(t_, s_.visual_page);
    g.set_active_page(s_.active_page);
    if (chosen == -1) return Step::stay;
    g.set_active_page(1);
    g.clear_viewport();
    g.set_active_page(0);
    g.clear_viewport();
    g.set_visual_page(0);
    open_range_files(t_);
    memory_.reset();
    return Step::restart;
}

// The D component alone is rescaled in its own steps.
void HourlyPlot::rescale() {
    const bool expanded_d = s_.trace_count == 1 && component_ == 1 && char((orientation_ >> 8) & 0xFF) == 'D';
    rescale_dialog(t_, s_, RescaleLook{1, -1, "Rescaling Current Month-Range!"}, expanded_d);
    s_.active_page ^= 1;
    t_.pc.graphics.set_active_page(s_.active_page);
    redraw();
}

void HourlyPlot::map() {
    auto& g = t_.pc.graphics;
    g.clear_viewport();
    view_map(t_, 1);
    if (t_.pc.keyboard.peek() == keys::ALT_E) fatal_exit(t_, 8);
    g.clear_viewport();
    s_.active_page = s_.visual_page = 0;
    g.set_active_page(0);
    g.out_text_xy(250, 120, "   PLEASE WAIT");
    g.out_text_xy(250, 135, "RESTORING  SYSTEM");
    redraw();
}

} // namespace

int run_hourly_plot_module(Tellux& t) {
    HourlyPlot plot(t);
    return plot.run();
}

} // namespace tellux
