// Output mode 3, the K-index values text: the lines of the observatory's
// yearly K-index file for the days of the range, scrolled one at a time,
// printed or saved with a heading.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/fatal_exit.h"
#include "data/readers.h"
#include "plots/plots.h"
#include "reports/one_minute.h"
#include "reports/output_file.h"
#include "reports/printer_pages.h"
#include "reports/text_modules.h"
#include "ui/date_range.h"
#include "ui/flow_diagram.h"
#include "ui/help.h"
#include "ui/key_bars.h"
#include "ui/menus.h"
#include "ui/toolkit.h"

namespace tellux {

namespace {

constexpr int kSlotBytes = 80;      // 78 characters of the line, a blank, a NUL
constexpr int kLineText = 78;
constexpr int kMaxVisible = 16;     // body rows 8-23 of the 25-row screen
constexpr int kBodyTop = 8;

using Slot = std::array<char, kSlotBytes>;

uint8_t upper_ascii(uint16_t key) { return uint8_t(std::toupper(key & 0xFF)); }

// The day number of a line: from its 15th character on, leading blanks skipped.
long line_day_number(const Slot& slot) {
    const char* p = slot.data() + 14;
    while (*p == ' ') ++p;
    long n = 0;
    for (; *p >= '0' && *p <= '9' && n < 100000; ++p) n = n * 10 + (*p - '0');
    return n;
}

// Day of the month of a day code of the range.
int day_of_month(const Selection& s, int32_t day) {
    return day > s.end_of_file ? int(day - s.end_of_file) : int(day - (s.end_of_file - s.days_of_start));
}

class KindexText {
public:
    KindexText(Tellux& t, int mode) : t_(t), mode_(mode) {}
    int run();

private:
    bool load();
    void find_range_lines();
    void show_range();
    void show_days_without_line();
    bool nothing_to_output();
    void write_line(int index);
    void scroll_down();
    void scroll_up();
    void output_range(bool to_file);
    bool write_output(pc::File* out, bool to_file);
    void body_window();
    int leave();

    Tellux& t_;
    int mode_;
    std::vector<Slot> slots_;
    std::unique_ptr<ScreenSave> screen_;
    int missing_colour_ = 8;
    std::vector<int> line_of_;   // slot of each day of the range; -1 when the file has no line for it
    std::vector<int> no_line_;   // days of the year of the range without a line
    int count_ = 0;         // range lines: one a day of the range
    long first_day_ = 0;    // day of the year of the range's first day
    int visible_ = 0;       // A: lines in view
    int top_ = 0;           // first line in view
    int next_ = 0;          // line below the lines in view
    bool top_reached_ = true;
    char through_[32] = " No Record Written";   // last day whose line is whole in the saved file
};

int KindexText::run() {
    screen_.reset(new (std::nothrow) ScreenSave);
    if (!screen_) fatal_exit(t_, 100);
    if (!load()) return leave();
    show_range();

    for (;;) {
        const uint16_t key = read_key(t_);
        switch (key) {
        case keys::ESC:
        case keys::HOME: return leave();
        case keys::ALT_E: fatal_exit(t_, 2);
        case keys::F1:
            save_screen(t_, *screen_);
            context_help(t_, 3);
            restore_screen(t_, *screen_);
            body_window();
            continue;
        case keys::F2:
            flow_diagram(t_, 3);
            t_.pc.console.set_text_mode(pc::kModeText80);
            draw_text_key_bars(t_, 3);
            show_range();
            continue;
        case keys::RIGHT: scroll_down(); continue;
        case keys::LEFT: scroll_up(); continue;
        default: break;
        }
        if ((key & 0xFF) == 0) continue;
        switch (upper_ascii(key)) {
        case 'B': show_range(); break;
        case 'D': {
            save_screen(t_, *screen_);
            int result;
            while ((result = select_date_range(t_, t_.home_range_text)) == 1) restore_screen(t_, *screen_);
            restore_screen(t_, *screen_);
            if (result == 0)
                show_range();
            else
                body_window();
            break;
        }
        case 'O':
            save_screen(t_, *screen_);
            t_.wind.left = 14;
            if (observatory_menu(t_, t_.home_obs_text) >= 0) {
                close_all_streams(t_);
                open_kindex_file(t_);
                auto& con = t_.pc.console;
                con.set_window(1, 2, 80, t_.screen_rows);
                con.set_attribute(text_attr(t_));
                con.clear();
                if (!load()) return leave();
                show_range();
            } else {
                restore_screen(t_, *screen_);
                body_window();
            }
            break;
        case 'P':
            if (!nothing_to_output()) output_range(false);
            break;
        case 'S': {
            if (nothing_to_output()) break;
            const int result = select_output_file(t_, mode_, 20, 8);
            if (result == keys::HOME) return leave();
            if (is_output_handle(result) && t_.reports.out_stream)
                output_range(true);
            else
                body_window();
            break;
        }
        case 'V':
            view_map(t_, t_.graphics_available);
            if (t_.text_mode == 4350) t_.pc.console.set_text_mode(pc::kModeText4350);
            draw_text_key_bars(t_, 3);
            show_range();
            break;
        default: break;
        }
    }
}

// Reads the whole K-index file into the line slots. False (after telling
// the user) when there is no file to read.
bool KindexText::load() {
    auto& con = t_.pc.console;
    cursor_visible(t_, 1);
    missing_colour_ = missing_value_colour(t_);

    pc::File* in = t_.data.kindex_stream;
    if (!in) {
        draw_text_key_bars(t_, 3);
        frame_window(t_, " K-Indices  File Input ", "", 16, 8, 48, 5);
        con.set_foreground(t_.wind.errorcolor);
        con.put_char(7);
        con.printf("\r\n  NO K-INDEX FILE FOR THIS YEAR AND STATION:\r\n  %.44s", t_.sel.out_file);
        read_key(t_);
        return false;
    }

    long length = 0;
    if (in->seek(0, SEEK_END) == 0) length = std::max(0L, in->tell());
    bool reserved = true;
    try {
        slots_.clear();
        slots_.reserve(size_t(length + 1000) / kSlotBytes);
    } catch (const std::bad_alloc&) {
        reserved = false;
    }
    if (!reserved) fatal_exit(t_, 100);

    draw_text_key_bars(t_, 3);
    frame_window(t_, " K-Indices  File Input ", "", 24, 8, 32, 4);
    con.print("\r\n     RETRIEVING K-INDICES");

    if (in->seek(0, SEEK_SET) != 0) fatal_exit(t_, 101);
    // A line ends at its line feed only: a NUL or another control character
    // inside it (a damaged file) is shown as a blank, and the rest of an
    // over-long line is not a line of its own.
    for (int c = in->getc(); c != EOF; c = in->getc()) {
        Slot slot;
        slot.fill(' ');
        for (size_t n = 0; c != EOF && c != '\n'; ++n, c = in->getc())
            if (n < size_t(kLineText) && uint8_t(c) >= 32) slot[n] = char(c);
        slot[kLineText] = ' ';
        slot[kLineText + 1] = '\0';
        slots_.push_back(slot);
    }
    draw_text_key_bars(t_, 3);
    return true;
}

void KindexText::body_window() {
    const int bottom = std::min<int>(t_.screen_rows - 2, kBodyTop + kMaxVisible - 1);
    t_.pc.console.set_window(1, kBodyTop, 80, bottom);
    t_.pc.console.set_attribute(text_attr(t_));
}

// The line of each day of the range: the first at or after line d whose
// day number is d, and after the line of the day before. A file with fewer
// lines than the range, an empty one or one without line ends leaves days
// without a line; they are listed, never filled with what follows.
void KindexText::find_range_lines() {
    const Selection& s = t_.sel;
    char scratch[80];
    const long d1 = long(date_convert(t_, -1, scratch, s.start, s.year));
    const long d2 = long(date_convert(t_, -1, scratch, s.end, s.year));
    count_ = int(std::max(0L, d2 - d1 + 1));
    first_day_ = d1;
    line_of_.assign(size_t(count_), -1);
    no_line_.clear();
    // A file with lines missing before a day has that day's line above line
    // d: it is looked for there too, after the line of the day before.
    size_t from = 0;
    for (int k = 0; k < count_; ++k) {
        const long day = d1 + k;
        const size_t at = std::max(size_t(day), from);
        int found = -1;
        for (size_t i = at; i < slots_.size() && found < 0; ++i)
            if (line_day_number(slots_[i]) == day) found = int(i);
        for (size_t i = from; i < at && i < slots_.size() && found < 0; ++i)
            if (line_day_number(slots_[i]) == day) found = int(i);
        line_of_[size_t(k)] = found;
        if (found >= 0) from = size_t(found) + 1;
        else no_line_.push_back(int(day));
    }
}

void KindexText::show_range() {
    auto& con = t_.pc.console;
    const Selection& s = t_.sel;
    char scratch[80];
    const long d1 = long(date_convert(t_, -1, scratch, s.start, s.year));
    const long d2 = long(date_convert(t_, -1, scratch, s.end, s.year));
    find_range_lines();

    con.set_window(1, 2, 80, 9);
    con.set_attribute(text_attr(t_));
    con.clear();
    con.set_foreground(t_.wind.fgborder);
    if (slots_.size() > 2) {
        con.move_to(1, 2);
        con.print(slots_[2].data());
    }
    char start_date[80], end_date[80], text[200];
    date_convert(t_, 1, start_date, s.start, s.year);
    date_convert(t_, 1, end_date, s.end, s.year);
    std::snprintf(text, sizeof text, "%s to %s   days %ld - %ld", start_date, end_date, d1, d2);
    con.move_to(std::max<int>(1, 40 - int(std::strlen(text)) / 2), 4);
    con.print(text);
    con.move_to(1, 5);
    con.print("   DA-MON-YR   DAY               3-HOUR PERIODS                     Sk      Ak\r\n");
    con.print("                #      1    2    3    4      5    6    7    8    \r\n\n");
    show_days_without_line();

    con.set_window(1, kBodyTop, 80, t_.screen_rows - 2);
    con.set_attribute(text_attr(t_));
    con.clear();
    body_window();
    visible_ = std::min(count_, kMaxVisible);
    top_ = 0;
    next_ = visible_;
    top_reached_ = true;
    for (int i = 0; i < visible_; ++i) {
        if (i > 0) con.print("\r\n");
        write_line(i);
    }
}

// Screen row 4 cleared for a warning: its window, the warning colour, the bell.
void open_row4_warning(Tellux& t) {
    auto& con = t.pc.console;
    con.set_window(1, 4, 80, 4);
    con.set_attribute(text_attr(t));
    con.clear();
    con.set_foreground(t.wind.errorcolor);
    con.put_char(7);
}

// Screen row 4, in the warning colour: the days of the range that the file
// has no line for.
void KindexText::show_days_without_line() {
    if (no_line_.empty()) return;
    auto& con = t_.pc.console;
    open_row4_warning(t_);
    const char* what = no_line_.size() == 1 ? "day" : "days";
    con.printf("   The K-index file holds no line for %s %s", what, day_runs_text(no_line_, 36).c_str());
    con.set_window(1, 2, 80, 9);
    con.set_attribute(text_attr(t_));
}

// P and S with no line of the range to give: said on row 4, nothing opened.
bool KindexText::nothing_to_output() {
    if (no_line_.size() < size_t(count_)) return false;
    open_row4_warning(t_);
    t_.pc.console.print("   No day of the range has a line in the K-index file: nothing to print or save");
    flush_keys(t_);
    body_window();
    return true;
}

// One range line, 79 characters; every item that begins with "99." or
// "999" in the missing-value colour.
void KindexText::write_line(int index) {
    auto& con = t_.pc.console;
    if (line_of_[size_t(index)] < 0) {
        // A day the file has no line for: its date and the word, in the
        // warning colour, where its line would stand.
        const Selection& s = t_.sel;
        const int32_t day = s.start + index;
        char text[120];
        std::snprintf(text, sizeof text, "   %02d-%s-%02d  %03d    no line for this day in the K-index file",
                      day_of_month(s, day), day > s.end_of_file ? s.end_month_name : s.start_month_name,
                      int(s.year % 100), int(first_day_ + index));
        std::string line(text);
        line.resize(kLineText + 1, ' ');
        con.set_foreground(t_.wind.errorcolor);
        con.print(line);
        con.set_foreground(t_.wind.textcolor);
        return;
    }
    const Slot& slot = slots_[size_t(line_of_[size_t(index)])];
    for (int i = 0; i < kLineText + 1; ++i) {
        const char c = slot[size_t(i)];
        if (c == ' ')
            con.set_foreground(t_.wind.textcolor);
        else if (i + 2 < kLineText + 1 && c == '9' && slot[size_t(i) + 1] == '9' &&
                 (slot[size_t(i) + 2] == '.' || slot[size_t(i) + 2] == '9'))
            con.set_foreground(missing_colour_);
        con.put_char(uint8_t(c));
    }
    con.set_foreground(t_.wind.textcolor);
}

void KindexText::scroll_down() {
    auto& con = t_.pc.console;
    if (next_ >= count_) {
        con.put_char(7);
        flush_keys(t_);
        return;
    }
    body_window();
    con.move_to(1, 1);
    con.delete_line();
    con.move_to(1, visible_);
    write_line(next_);
    ++next_;
    top_ = next_ - visible_;
    top_reached_ = false;
}

void KindexText::scroll_up() {
    auto& con = t_.pc.console;
    top_ = std::max(0, top_ - 1);
    if (!top_reached_ && count_ > 0) {
        body_window();
        con.move_to(1, 1);
        con.insert_line();
        write_line(top_);
        con.print("\r\n");
    }
    if (top_ == 0) {
        con.put_char(7);
        flush_keys(t_);
        top_reached_ = true;
    }
    next_ = top_ + visible_;
}

// The heading and the range lines, on the printer or into the saved file.
// False when the file could not take them all; it then ends with the last
// whole line (through_ names its day).
bool KindexText::write_output(pc::File* out, bool to_file) {
    const Selection& s = t_.sel;
    std::snprintf(through_, sizeof through_, " No Record Written");
    // The printer takes each piece as it comes; the file takes it whole or not at all.
    auto put = [&](const std::string& text) {
        if (!to_file) {
            out->write(text.data(), 1, text.size());
            return true;
        }
        return write_record(t_, out->handle(), text.data(), text.size()) == RecordWrite::whole;
    };
    // The heading names the days really given: from the first day with a
    // line to the last; a day between them without one is named below it.
    int k1 = 0, k2 = count_ - 1;
    while (k1 < count_ && line_of_[size_t(k1)] < 0) ++k1;
    while (k2 > k1 && line_of_[size_t(k2)] < 0) --k2;
    const int32_t first = s.start + k1, last = s.start + k2;
    auto month_of = [&](int32_t day) { return day > s.end_of_file ? s.end_month_name : s.start_month_name; };
    std::vector<int> gaps;
    for (int day : no_line_)
        if (day > first_day_ + k1 && day < first_day_ + k2) gaps.push_back(day);
    char range[40], text[240];
    std::snprintf(range, sizeof range, "%s %02d - %s %02d", month_of(first), day_of_month(s, first), month_of(last),
                  day_of_month(s, last));
    std::string heading;
    if (to_file)
        heading = "                         QUENDRA\n                     VARNO\n";
    else
        print_page_frame(t_, -2);
    std::snprintf(text, sizeof text, "   %s %s                       %s %d\r\n", s.obs_id, s.obs_name, range,
                  int(s.year));
    heading += text;
    if (!gaps.empty())
        heading += std::string("   No line in the K-index file for ") + (gaps.size() == 1 ? "day " : "days ") +
                   day_runs_text(gaps, 40) + "\r\n";
    heading += "\n";
    heading += "   DA-MON-YR   DAY                 3-HOUR PERIODS                   Sk      Ak\r\n";
    heading += "                #      1    2    3    4      5    6    7    8                     \r\n\n";
    if (!put(heading)) return false;
    for (int i = k1; i <= k2; ++i) {
        if (line_of_[size_t(i)] < 0) continue;
        if (key_waiting(t_) && read_key(t_) == keys::ESC) break;
        if (!put(std::string(slots_[size_t(line_of_[size_t(i)])].data()) + "\r\n")) return false;
        if (to_file) date_convert(t_, 1, through_, s.start + i, s.year);
    }
    if (!to_file) print_page_frame(t_, 1500);
    return out->flush() == 0 && !out->error();
}

void KindexText::output_range(bool to_file) {
    auto& con = t_.pc.console;
    bool saved = false;
    if (!to_file) {
        show_output_control(t_, 1, "              K-Indices  File ");
        write_output(t_.pc.dos.stdprn(), false);
    } else {
        show_output_control(t_, 2, "          K-Indices  File to Disk ");
        wait_seconds(t_, 2);
        // A disk that fills is reported; on a removable disk the save can go
        // on in a new file.
        int handle = t_.reports.out_handle;
        // Heading and lines as they reach the disk, "\n" written as "\r\n".
        const uint32_t needed = 400 + uint32_t(count_) * (kLineText + 1 + 3);
        bool go_on = check_disk_space(t_, needed, handle, mode_, " No Record Written") == 1;
        while (go_on && is_output_handle(handle) && t_.reports.out_stream) {
            if (write_output(t_.reports.out_stream, true)) {
                saved = true;
                break;
            }
            go_on = report_disk_full(t_, handle, mode_, through_) == 1;
        }
        if (t_.reports.out_stream) t_.pc.dos.fclose(t_.reports.out_stream);
        t_.reports.out_stream = nullptr;
        t_.reports.out_handle = -1;
    }

    con.set_window(1, 2, 80, 9);
    con.set_attribute(text_attr(t_));
    con.clear();
    cursor_visible(t_, 1);
    show_range();
    if (saved) tell_saved_file(t_, t_.sel.out_file);
}

int KindexText::leave() {
    close_all_streams(t_);
    cursor_visible(t_, 0);
    return -1;
}

} // namespace

int run_kindex_text(Tellux& t, int mode) {
    KindexText module(t, mode);
    return module.run();
}

} // namespace tellux
