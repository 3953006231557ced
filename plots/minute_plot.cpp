// Output mode 1, the one-minute plot: a day a page, the next day always read
// and drawn ahead on the hidden page so that the right arrow shows it at
// once.
#include <algorithm>
#include <memory>
#include <new>
#include <optional>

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

// The colours palette entry 9 takes: the whole K panel of an expanded
// component is drawn in colour 9, so the entry hides or shows it at once.
constexpr int kPanelHidden = 0, kPanelShown = 9;

class MinutePlot {
public:
    explicit MinutePlot(Tellux& t) : t_(t), p_(t.plot), s_(t.plot.minute_plot_state) {}
    int run();

private:
    enum class Step { stay, restart, home };

    void start();
    DayRecord& shown() { return *buffers_[shown_]; }
    int free_buffer() const;
    int32_t read_into(int buffer, int32_t reference, int direction, int flag);
    void read_ahead();
    void flip();
    void on_visual_page(void (*draw)(Tellux&, int), int arg);
    void top_bar_on_visual_page();
    void show_message(const char* text, int beep, int x, int pause_ms);
    Step answer_key(uint16_t key);
    void next_day();
    void previous_day();
    void redraw_shown(bool read_ahead_again);
    void back_to_graphics();
    void tell_damage();
    void component_choice();
    Step date_range();
    Step observatory();
    void rescale();
    void map();
    void set_panel_colour(int colour) { t_.pc.graphics.set_palette(9, colour); }
    void free_buffers();

    Tellux& t_;
    PlotGlobals& p_;
    PlotState& s_;
    std::unique_ptr<DayRecord> buffers_[3];
    std::optional<DamagedRecord> damage_[3];   // what each buffer's record held when it was damaged
    int shown_ = 0;              // buffer of the day shown
    int ahead_ = -1;             // buffer of the day read ahead, -1 none (the day shown is the last)
    int32_t shown_code_ = 0;     // day code of the day shown
    int32_t last_read_ = 0;      // day code of the last day read
    uint16_t last_key_ = 0;
    int panel_ = kPanelHidden;   // K-panel switch
};

int MinutePlot::run() {
    start();
    for (;;) {
        // Near the start of the range a message of the first day (or the
        // "PREPARING NEXT SCREEN" of a read-ahead) may still stand in the
        // top bar.
        if (last_read_ <= t_.sel.start + 1 && last_key_ != keys::RIGHT) top_bar_on_visual_page();
        last_key_ = read_key(t_);
        switch (answer_key(last_key_)) {
        case Step::stay: break;
        case Step::restart: return 1;
        case Step::home: return -1;
        }
    }
}

void MinutePlot::start() {
    auto& g = t_.pc.graphics;
    s_.active_page = 0;
    s_.visual_page = 1;
    for (auto& b : buffers_) {
        b.reset(new (std::nothrow) DayRecord);
        if (!b) fatal_exit(t_, 123);
    }
    s_.trace_count = p_.minute_trace_count;
    set_panel_colour(panel_);
    g.set_colour(t_.wind.errorcolor);
    g.set_active_page(0);
    g.set_visual_page(1);
    open_range_files(t_);
    read_day(t_, 0, -6, *buffers_[0]);

    g.set_active_page(1);
    g.out_text_xy(235, 150, "INITIALIZING SYSTEM");
    g.out_text_xy(235, 160, "    PLEASE WAIT");
    g.set_active_page(0);
    draw_top_key_bar(t_, p_.scale_mode);

    read_day(t_, 0, 0, *buffers_[0]);
    damage_[0] = t_.data.damaged.empty() ? std::nullopt : std::optional(t_.data.damaged.front());
    shown_ = 0;
    shown_code_ = last_read_ = t_.sel.start;
    if (t_.sel.start == t_.sel.end) {
        *buffers_[1] = *buffers_[0];
        *buffers_[2] = *buffers_[0];
    }

    g.clear_viewport();
    s_.scale_mode_shown = p_.scale_mode;
    s_.plot_kind = kMinutePage;
    draw_plot_page(t_, shown(), s_);
    flip();
    tell_damage();
    read_ahead();
}

int MinutePlot::free_buffer() const {
    for (int i = 0; i < 3; ++i)
        if (i != shown_ && i != ahead_) return i;
    return (shown_ + 1) % 3;
}

// The day reader goes by the day code in the buffer it is given and by where
// its stream stands. The codes are the module's own count of the days, so
// that a record whose day code is damaged cannot lead the walk astray.
int32_t MinutePlot::read_into(int buffer, int32_t reference, int direction, int flag) {
    buffers_[buffer]->w[word::day_code] = reference;
    const int32_t code = read_day(t_, direction, flag, *buffers_[buffer]);
    damage_[buffer] = t_.data.damaged.empty() ? std::nullopt : std::optional(t_.data.damaged.front());
    return code;
}

void MinutePlot::read_ahead() {
    ahead_ = -1;
    if (last_read_ >= t_.sel.end) return;
    const int next = free_buffer();
    read_into(next, last_read_, 1, 1);
    ahead_ = next;
    ++last_read_;
    draw_plot_page(t_, *buffers_[next], s_);
}

void MinutePlot::flip() {
    auto& g = t_.pc.graphics;
    s_.visual_page ^= 1;
    g.set_visual_page(s_.visual_page);
    s_.active_page ^= 1;
    g.set_active_page(s_.active_page);
}

void MinutePlot::top_bar_on_visual_page() {
    auto& g = t_.pc.graphics;
    g.set_active_page(s_.visual_page);
    draw_top_key_bar(t_, p_.scale_mode);
    g.set_active_page(s_.active_page);
}

void MinutePlot::show_message(const char* text, int beep, int x, int pause_ms) {
    show_top_bar_message(t_, s_.active_page, text, beep, x, 8);
    if (pause_ms > 0) t_.pc.delay_ms(pause_ms);
}

MinutePlot::Step MinutePlot::answer_key(uint16_t key) {
    switch (key) {
    case keys::ESC:
    case keys::HOME:
        close_all_streams(t_);
        set_panel_colour(kPanelShown);
        leave_plot_graphics(t_);
        free_buffers();
        forget_damaged_days(t_);
        p_.minute_trace_count = 4;
        return Step::home;
    case keys::ALT_E: fatal_exit(t_, 17);
    case keys::F1:
        leave_plot_graphics(t_);
        show_plot_key_bars_text(t_, 12, s_.trace_count);
        context_help(t_, 12);
        back_to_graphics();
        return Step::stay;
    case keys::F2:
        leave_plot_graphics(t_);
        flow_diagram(t_, s_.trace_count == 4 ? 1 : 7);
        back_to_graphics();
        return Step::stay;
    case keys::RIGHT: next_day(); return Step::stay;
    case keys::LEFT: previous_day(); return Step::stay;
    default: break;
    }
    switch (plot_key_letter(key)) {
    case 'B':
        free_buffers();
        set_panel_colour(kPanelShown);
        p_.minute_trace_count = s_.trace_count;
        return Step::restart;
    case 'C': component_choice(); break;
    case 'D': return date_range();
    case 'O': return observatory();
    case 'P':
        // A hidden panel is not printed.
        if (print_plot_page(t_, s_, 335, panel_ == kPanelHidden ? 9 : 0)) back_to_graphics();
        break;
    case 'R': rescale(); break;
    case 'S': save_plot_page(t_, s_, 3); break;
    case 'T':
        panel_ = panel_ == kPanelShown ? kPanelHidden : kPanelShown;
        set_panel_colour(panel_);
        break;
    case 'V': map(); break;
    default: break;
    }
    return Step::stay;
}

void MinutePlot::next_day() {
    if (shown_code_ < t_.sel.end && ahead_ >= 0) {
        flip();
        shown_ = ahead_;
        ahead_ = -1;
        ++shown_code_;
        tell_damage();
        read_ahead();
        return;
    }
    show_message("Last Day Of Plot Range!", 1, 228, 3200);
    top_bar_on_visual_page();
}

void MinutePlot::previous_day() {
    auto& g = t_.pc.graphics;
    if (shown_code_ <= t_.sel.start) {
        show_message("First Day of Plot Range!", 1, 224, 3000);
        return;
    }
    show_message("Getting Previous Day!", 0, 236, 0);
    g.set_text_style(pc::TextDirection::horizontal, 1);
    const int target = free_buffer();
    if (ahead_ >= 0)
        read_into(target, shown_code_ + 1, -2, 0);
    else if (shown_code_ == t_.sel.end_of_file + 1)
        // Back two with nothing read ahead does not cross into the start
        // month's file (it would position before the end month's first
        // record); back one with the crossing does, and reads the same day.
        read_into(target, shown_code_, -1, 0);
    else
        read_into(target, shown_code_, -2, 1);
    draw_plot_page(t_, *buffers_[target], s_);
    g.set_text_style(pc::TextDirection::horizontal, 1);
    draw_top_key_bar(t_, p_.scale_mode);
    flip();
    shown_ = target;
    ahead_ = -1;
    last_read_ = --shown_code_;
    tell_damage();
    read_ahead();
}

// The day shown drawn afresh and shown; behind it the read-ahead day again,
// from its buffer (C) or read once more (R).
void MinutePlot::redraw_shown(bool read_ahead_again) {
    draw_plot_page(t_, shown(), s_);
    flip();
    if (ahead_ < 0) return;
    if (read_ahead_again) read_into(ahead_, shown_code_ + 1, -1, 1);
    draw_plot_page(t_, *buffers_[ahead_], s_);
}

// The mode set gives the standard palette back: the K panel's switch is
// set again.
void MinutePlot::back_to_graphics() {
    restore_plot_graphics(t_);
    set_panel_colour(panel_);
    s_.active_page = 1;
    s_.visual_page = 0;
    t_.pc.graphics.set_active_page(1);
    draw_plot_page(t_, shown(), s_);
    flip();
    if (ahead_ >= 0) draw_plot_page(t_, *buffers_[ahead_], s_);
}

// A damaged day is told when its page is first shown; the page has no
// traces for it.
void MinutePlot::tell_damage() {
    if (!damage_[shown_]) return;
    t_.data.damaged = {*damage_[shown_]};
    if (tell_damaged_days(t_, s_, "The day is plotted without traces.", "", 17)) back_to_graphics();
}

void MinutePlot::component_choice() {
    auto& g = t_.pc.graphics;
    g.set_active_page(s_.visual_page);
    const int choice = component_menu(t_, char(shown().w[word::orientation] & 0xFF));
    g.set_active_page(s_.active_page);
    if (choice == -1) return;
    p_.minute_component = int16_t(choice);
    s_.scale_mode_shown = p_.scale_mode;
    s_.plot_kind = kMinutePage;
    s_.trace_component[0] = int16_t(choice);
    s_.trace_index = 0;
    s_.trace_count = choice == 4 ? 4 : 1;
    redraw_shown(false);
}

MinutePlot::Step MinutePlot::date_range() {
    auto& g = t_.pc.graphics;
    g.set_active_page(s_.visual_page);
    if (select_date_range_graphic(t_, t_.home_range_text) == -1) {
        flush_keys(t_);
        g.set_active_page(s_.active_page);
        return Step::stay;
    }
    free_buffers();
    set_panel_colour(panel_);
    open_range_files(t_);
    DayRecord scratch;
    read_day(t_, 0, -6, scratch);
    p_.minute_trace_count = s_.trace_count;
    return Step::restart;
}

MinutePlot::Step MinutePlot::observatory() {
    auto& g = t_.pc.graphics;
    set_panel_colour(kPanelShown);
    g.set_active_page(s_.visual_page);
    const int chosen = graphic_observatory_menu(t_, s_.visual_page);
    g.set_active_page(s_.active_page);
    if (chosen != 1) return Step::stay;
    free_buffers();
    p_.minute_trace_count = s_.trace_count;
    return Step::restart;
}

void MinutePlot::rescale() {
    const bool expanded_d = s_.trace_count == 1 && p_.minute_component == 1 &&
                            char((shown().w[word::orientation] >> 8) & 0xFF) == 'D';
    rescale_dialog(t_, s_, RescaleLook{t_.wind.bkcolor, t_.wind.textcolor, "Rescaling Current Day!"}, expanded_d);
    redraw_shown(true);
}

void MinutePlot::map() {
    auto& g = t_.pc.graphics;
    const bool shown_map = view_map(t_, t_.graphics_available) != -1;
    if (shown_map) {
        s_.active_page = 0;
        s_.visual_page = 1;
        g.set_active_page(1);
        g.set_visual_page(1);
        g.out_text_xy(240, 160, "RESTORING SCREEN");
        g.out_text_xy(240, 180, "  PLEASE WAIT!");
        g.set_active_page(0);
    }
    g.set_viewport(0, 0, 639, 349, true);
    // The day shown again, into its own buffer.
    if (ahead_ >= 0)
        read_into(shown_, shown_code_ + 1, -1, 0);
    else
        read_into(shown_, shown_code_, -1, 1);
    last_read_ = shown_code_;
    ahead_ = -1;
    draw_plot_page(t_, shown(), s_);
    if (shown_map) flip();
    draw_top_key_bar(t_, p_.scale_mode);
    read_ahead();
}

void MinutePlot::free_buffers() {
    for (auto& b : buffers_) b.reset();
    for (auto& d : damage_) d.reset();
}

} // namespace

int run_minute_plot_module(Tellux& t) {
    MinutePlot plot(t);
    return plot.run();
}

} // namespace tellux
