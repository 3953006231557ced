// Output mode 4, the one-minute values text: three hours of one element a
// page, paged through the elements and the days of the range, one day read
// at a time.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/fatal_exit.h"
#include "data/readers.h"
#include "plots/plots.h"
#include "reports/one_minute.h"
#include "reports/output_file.h"
#include "reports/text_modules.h"
#include "ui/date_range.h"
#include "ui/flow_diagram.h"
#include "ui/help.h"
#include "ui/key_bars.h"
#include "ui/menus.h"
#include "ui/toolkit.h"

namespace tellux {

namespace {

// "%7ld" or "% 7ld" of a value; a value too wide for its column (only in a
// damaged record) is starred, so that the line stays on its screen row.
void print_value7(pc::Console& con, const char* format, int32_t v) {
    char text[24];
    const int n = std::snprintf(text, sizeof text, format, long(v));
    con.print(n > 7 ? "*******" : text);
}

} // namespace

void show_minute_hour(Tellux& t, int& minute, int heading_colour, int missing_colour, int text_colour,
                      const int32_t* hourly_mean, const int32_t*& values, int last_row) {
    auto& con = t.pc.console;
    for (int group = 0; group < 6; ++group) {
        if (minute % 60 == 0) {
            con.set_foreground(heading_colour);
            con.printf("HOUR %02d", minute / 60);
            con.move_to(52, con.where_y());
            con.print("Mean Hourly Value = ");
            con.move_to(72, con.where_y());
            const int32_t mean = hourly_mean[minute / 60];
            if (mean == kMissing) con.set_foreground(missing_colour);
            print_value7(con, "%7ld", mean);
            con.print("\n\r");
            con.set_foreground(text_colour);
            con.print("  Min 01");
        } else {
            con.printf("      %02d", minute % 60 + 1);
        }
        for (int i = 0; i < 10; ++i) {
            con.set_foreground(values[i] == kMissing ? missing_colour : text_colour);
            print_value7(con, "% 7ld", values[i]);
        }
        con.set_foreground(text_colour);
        values += 10;
        minute += 10;
        if (con.where_y() != last_row) con.print("\r\n");
    }
}

namespace {

constexpr int kLastPageShown = 1441;

const char* const kElementLines[5] = {
    " H Horizontal Intensity     ",
    " D Declination              ",
    " Z Vertical Field Intensity ",
    " F Total Field Intensity    ",
    " All:   H, D, Z, F          ",
};
constexpr int kItemChoice[5] = {1, 2, 3, 4, 0};   // element_choice of each selection line

uint8_t upper_ascii(uint16_t key) { return uint8_t(std::toupper(key & 0xFF)); }

class OneMinuteText {
public:
    explicit OneMinuteText(Tellux& t) : t_(t), r_(t.reports) {}
    int run();

private:
    // What a key leads to once the page has answered it.
    enum class Step { stay, next_element, same_day, next_day, home, restart };

    void read_this_day();
    int32_t read_shown_day(int direction);
    void build_title(bool blank_before_date);
    void write_title_row();
    void clear_body();
    void show_page();
    void start_element();
    Step wait_for_keys();
    Step answer_key(uint16_t key);   // Step::stay: the page waits for the next key
    Step next_page();
    Step previous_page();
    Step next_day();
    Step previous_day();
    Step element_selection();
    Step date_range();
    Step observatory();
    void print_range();
    Step save_range();
    void step_back_into_start_month();
    void reposition(int32_t shown);
    void remember_cursor();
    void back_to_page();
    int leave_home();
    int restart();

    Tellux& t_;
    ReportState& r_;
    std::unique_ptr<DayRecord> day_;
    std::unique_ptr<ScreenSave> screen_;
    int missing_colour_ = 8;
    int32_t current_ = 0;          // day code of the day shown
    std::string title_;
    int elements_[4] = {0, 1, 2, 3};
    int shown_ = 4;
    int element_ = 0;              // index into elements_
    int m_ = 0;                    // first minute not yet shown; 1441 = last page shown
    int cursor_x_ = 1, cursor_y_ = 1;
};

int OneMinuteText::run() {
    day_.reset(new (std::nothrow) DayRecord);
    screen_.reset(new (std::nothrow) ScreenSave);
    if (!day_ || !screen_) fatal_exit(t_, 121);
    missing_colour_ = missing_value_colour(t_);
    flush_keys(t_);

    open_range_files(t_);
    read_day(t_, 0, -6, *day_);
    draw_text_key_bars(t_, 4);
    cursor_visible(t_, 1);
    current_ = 0;

    bool read = true;
    for (;;) {
        if (read) read_this_day();
        read = true;
        build_title(true);
        shown_ = minute_elements_shown(r_.element_choice, elements_);
        element_ = 0;
        Step step = Step::next_element;
        while (step == Step::next_element) {
            start_element();
            step = wait_for_keys();
            if (step == Step::next_element) ++element_;
        }
        switch (step) {
        case Step::home: return leave_home();
        case Step::restart: return restart();
        case Step::same_day: read = false; break;
        default: break;
        }
    }
}

// Day loop step 1: the day after (or before) the one shown; on the last day
// a step forwards keeps it.
void OneMinuteText::read_this_day() {
    if (current_ != t_.sel.end || r_.minute_direction < 0) current_ = read_shown_day(r_.minute_direction);
    r_.minute_read_flag = 1;
}

// A day read to be shown; a damaged record is shown without values, and
// the user is told which file and day it is.
int32_t OneMinuteText::read_shown_day(int direction) {
    const int32_t day = read_day(t_, direction, r_.minute_read_flag, *day_);
    show_damaged_records(t_, "The day is shown without values.", DamageAnswer::any_key, 23);
    return day;
}

// The day heading; a day reached backwards has no blank before its date.
void OneMinuteText::build_title(bool blank_before_date) {
    title_ = minute_day_heading(t_, day_->day_code());
    if (!blank_before_date) title_.erase(std::strlen(t_.sel.obs_name), 1);
}

void OneMinuteText::write_title_row() {
    auto& con = t_.pc.console;
    con.set_window(1, 2, 80, 2);
    con.set_attribute(text_attr(t_));
    con.clear();
    con.set_foreground(t_.wind.fgborder);
    std::string row = title_ + kMinuteTitleNames[elements_[element_]];
    if (row.size() > 79) row.resize(79); // one row; never wrap into a scroll
    con.print(row);
    con.set_window(1, 3, 80, t_.screen_rows - 1);
    con.set_attribute(text_attr(t_));
}

void OneMinuteText::clear_body() {
    auto& con = t_.pc.console;
    con.set_window(1, 3, 80, t_.screen_rows - 1);
    con.set_attribute(text_attr(t_));
    con.clear();
}

// Three hours from minute m; the page scrolls in below the last one.
void OneMinuteText::show_page() {
    const int e = elements_[element_];
    const int32_t* values = &day_->w[word::minutes + e * 1440 + m_];
    const int32_t* means = &day_->w[word::hourly + e * 24];
    for (int hour = 0; hour < 3; ++hour)
        show_minute_hour(t_, m_, t_.wind.fgborder, missing_colour_, t_.wind.textcolor, means, values,
                         t_.screen_rows - 1);
    if (m_ >= 1440) m_ = kLastPageShown;
}

void OneMinuteText::start_element() {
    flush_keys(t_);
    write_title_row();
    clear_body();
    m_ = 0;
    show_page();
}

void OneMinuteText::remember_cursor() {
    cursor_x_ = t_.pc.console.where_x();
    cursor_y_ = t_.pc.console.where_y();
}

// The page window again after a pop-up or a message, cursor where it was.
void OneMinuteText::back_to_page() {
    auto& con = t_.pc.console;
    con.set_window(1, 3, 80, t_.screen_rows - 1);
    con.set_attribute(text_attr(t_));
    con.move_to(cursor_x_, cursor_y_);
}

OneMinuteText::Step OneMinuteText::wait_for_keys() {
    for (;;) {
        remember_cursor();
        const Step step = answer_key(read_key(t_));
        if (step != Step::stay) return step;
    }
}

OneMinuteText::Step OneMinuteText::answer_key(uint16_t key) {
    switch (key) {
    case keys::ESC:
    case keys::HOME: return Step::home;
    case keys::ALT_E: fatal_exit(t_, 23);
    case keys::F1:
        save_screen(t_, *screen_);
        context_help(t_, 4);
        restore_screen(t_, *screen_);
        back_to_page();
        return Step::stay;
    case keys::F2:
        save_screen(t_, *screen_);
        flow_diagram(t_, 4);
        t_.pc.console.set_text_mode(pc::kModeText80);
        restore_screen(t_, *screen_);
        back_to_page();
        return Step::stay;
    case keys::ENTER:
    case keys::RIGHT: return next_page();
    case keys::LEFT: return previous_page();
    case keys::PGDN: return next_day();
    case keys::PGUP: return previous_day();
    default: break;
    }
    if ((key & 0xFF) == 0) return Step::stay;
    switch (upper_ascii(key)) {
    case 'B':
        read_day(t_, 0, -6, *day_);
        return Step::restart;
    case 'C': return element_selection();
    case 'D': return date_range();
    case 'O': return observatory();
    case 'P':
        print_range();
        return Step::stay;
    case 'S': return save_range();
    case 'V':
        save_screen(t_, *screen_);
        view_map(t_, t_.graphics_available);
        restore_screen(t_, *screen_);
        back_to_page();
        return Step::stay;
    default: return Step::stay;
    }
}

OneMinuteText::Step OneMinuteText::next_page() {
    r_.minute_direction = 1;
    if (m_ < 1261) {
        show_page();
        return Step::stay;
    }
    if (element_ + 1 < shown_) return Step::next_element;
    if (current_ == t_.sel.end) {
        show_range_message(t_, 1);
        return Step::same_day;
    }
    return Step::next_day;
}

// The start month's last day, read afresh from its file: read_day does not
// step back across the month boundary by itself once it has read a day.
void OneMinuteText::step_back_into_start_month() {
    read_day(t_, 0, -6, *day_);
    pc::File* first = t_.data.data_stream[0];
    if (!first || first->seek(-long(kDayBytes), SEEK_END) != 0) fatal_exit(t_, 127);
}

OneMinuteText::Step OneMinuteText::previous_page() {
    const int m = m_ == kLastPageShown ? 1440 : m_;
    if (m >= 360) {
        m_ = m - 360;
        show_page();
        return Step::stay;
    }
    if (shown_ > 1 && element_ > 0) {
        --element_;
        write_title_row();
        clear_body();
        m_ = 1260;
        show_page();
        return Step::stay;
    }
    if (current_ == t_.sel.start) {
        show_range_message(t_, 0);
        back_to_page();
        return Step::stay;
    }
    element_ = shown_ - 1;
    if (current_ == t_.sel.end_of_file + 1) {
        step_back_into_start_month();
        current_ = read_shown_day(1);
        build_title(false);
        write_title_row();
        clear_body();
    } else {
        current_ = read_shown_day(-2);
        build_title(false);
        write_title_row();
        back_to_page();
    }
    m_ = 1260;
    show_page();
    return Step::stay;
}

OneMinuteText::Step OneMinuteText::next_day() {
    if (current_ == t_.sel.end) {
        show_range_message(t_, 1);
        return Step::same_day;
    }
    r_.minute_direction = 1;
    return Step::next_day;
}

OneMinuteText::Step OneMinuteText::previous_day() {
    if (current_ == t_.sel.start) {
        show_range_message(t_, 0);
        return Step::same_day;
    }
    r_.minute_direction = -2;
    if (current_ == t_.sel.end_of_file + 1) {
        step_back_into_start_month();
        read_day(t_, 1, r_.minute_read_flag, *day_);
        r_.minute_direction = -1;
    }
    return Step::next_day;
}

OneMinuteText::Step OneMinuteText::element_selection() {
    auto& con = t_.pc.console;
    save_screen(t_, *screen_);
    cursor_visible(t_, 0);
    frame_window(t_, " ELEMENT SELECTION ", "", 25, 4, 31, 6);
    int item = r_.element_choice == 0 ? 4 : r_.element_choice - 1;
    auto draw = [&](int line, bool highlighted) {
        con.move_to(1, line + 1);
        if (highlighted)
            print_hot(t_, kElementLines[line], 1, 0, 0x70, 1);
        else
            print_hot(t_, kElementLines[line], 1, t_.wind.fgborder, text_attr(t_), 1);
    };
    for (int line = 0; line < 5; ++line) draw(line, line == item);

    int chosen = -1;
    while (chosen < 0) {
        const uint16_t key = read_key(t_);
        if (key == keys::UP || key == keys::DOWN) {
            draw(item, false);
            item = (item + (key == keys::UP ? 4 : 1)) % 5;
            draw(item, true);
            continue;
        }
        if (key == keys::ENTER) chosen = item;
        else if (key == keys::HOME) return Step::home;
        else if (key == keys::ALT_E) fatal_exit(t_, 23);
        else if (key == keys::ESC) {
            // ESC keeps the element shown before, on the same page.
            restore_screen(t_, *screen_);
            cursor_visible(t_, 1);
            back_to_page();
            return Step::stay;
        } else if ((key & 0xFF) != 0) {
            switch (upper_ascii(key)) {
            case 'H': chosen = 0; break;
            case 'D': chosen = 1; break;
            case 'Z': chosen = 2; break;
            case 'F': chosen = 3; break;
            case 'A': chosen = 4; break;
            default: break;
            }
        }
    }
    r_.element_choice = int16_t(kItemChoice[chosen]);
    restore_screen(t_, *screen_);
    cursor_visible(t_, 1);
    return Step::same_day;
}

OneMinuteText::Step OneMinuteText::date_range() {
    save_screen(t_, *screen_);
    t_.wind.left = 30;
    int result;
    while ((result = select_date_range(t_, t_.home_range_text)) == 1) restore_screen(t_, *screen_);
    if (result == 0) return Step::restart;
    restore_screen(t_, *screen_);
    back_to_page();
    return Step::stay;
}

OneMinuteText::Step OneMinuteText::observatory() {
    save_screen(t_, *screen_);
    t_.wind.left = 14;
    if (observatory_menu(t_, t_.home_obs_text) >= 0) return Step::restart;
    restore_screen(t_, *screen_);
    back_to_page();
    return Step::stay;
}

// After a printout or a save the data files have been walked from the
// start: walk them again to the day that was on the screen.
void OneMinuteText::reposition(int32_t shown) {
    close_all_streams(t_);
    open_range_files(t_);
    read_day(t_, 0, -6, *day_);
    const int32_t span = t_.sel.end - t_.sel.start + 1;
    int flag = 0;
    for (int32_t n = 0; n < span; ++n) {
        read_day(t_, 1, flag, *day_);
        flag = 1;
        if (day_->day_code() == shown) break;
    }
    restore_screen(t_, *screen_);
    back_to_page();
}

void OneMinuteText::print_range() {
    const int32_t shown = day_->day_code();
    save_screen(t_, *screen_);
    print_minute_range(t_, r_.element_choice, 1, *day_);
    reposition(shown);
}

OneMinuteText::Step OneMinuteText::save_range() {
    const int32_t shown = day_->day_code();
    save_screen(t_, *screen_);
    t_.wind.top = 8;
    bool saved = false;
    const int result = save_minute_range(t_, r_.element_choice, *day_, &saved);
    t_.wind.top = 2;
    if (result == keys::HOME) return Step::home;
    reposition(shown);
    if (saved) tell_saved_file(t_, t_.sel.out_file);
    return Step::stay;
}

int OneMinuteText::leave_home() {
    r_.minute_direction = 0;
    r_.minute_read_flag = 0;
    close_all_streams(t_);
    r_.element_choice = 0;
    return -1;
}

// B, a new date range or a new observatory: the walk starts again at the
// first day; the element choice stays.
int OneMinuteText::restart() {
    r_.minute_direction = 0;
    r_.minute_read_flag = 0;
    return 1;
}

} // namespace

int run_one_minute_text(Tellux& t) {
    OneMinuteText module(t);
    return module.run();
}

} // namespace tellux
