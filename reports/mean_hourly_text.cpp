// Output mode 5: the mean hourly values of the range as text, one day a
// page, printed or saved on request. All data of the range is read once at
// the start; paging only picks other slots of the buffers.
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

constexpr int kHourlyBufferSlots = 6500;  // 26000 bytes, of which the reader fills kHourlySlots
constexpr int32_t kMissingValue = 999999;

constexpr const char* kLabels[4] = {
    "  (H) Horizontal Intensity in 0.1 nT",
    "  (D) Declination in 0.1 minutes",
    "  (Z) Vertical Intensity in 0.1 nT",
    "  (F) Total Intensity in 0.1 nT",
};
constexpr const char* kControlMessage = "            MEAN HOURLY VALUES ";

// The collected values of the range and where a day's values stand in them.
struct RangeData {
    const int32_t* hourly;
    const int32_t* daily;
    int base;   // slot of the first day within each start-month element block
    std::vector<int32_t> damaged;   // days whose records were damaged: no values

    bool is_damaged(int32_t d) const {
        for (int32_t day : damaged)
            if (day == d) return true;
        return false;
    }

    int32_t hour(const Selection& s, int32_t d, int e, int h) const {
        if (d <= s.end_of_file) return hourly[e * kMonthElementSlots + base + (d - s.start) * 24 + h];
        return hourly[kEndMonthSlot + e * kMonthElementSlots + (d - s.end_of_file - 1) * 24 + h];
    }
    int32_t daily_mean(const Selection& s, int32_t d, int e) const {
        return daily[(s.start_day - 1) + 4 * (d - s.start) + e];
    }
};

std::string long_date(Tellux& t, int32_t d) {
    char text[40] = {};
    date_convert(t, 1, text, d, t.sel.year);
    return text;
}

long day_of_year(Tellux& t, int32_t d) {
    char text[40] = {};
    return long(date_convert(t, -1, text, d, t.sel.year));
}

// One day as printed or saved: the day line, then per element the label
// line and the three lines of eight hourly means each.
struct DayText {
    std::string head;
    std::string label[4];
    std::string hours[4][3];

    std::string joined() const {
        std::string all = head;
        for (int e = 0; e < 4; ++e) {
            all += label[e];
            for (const std::string& line : hours[e]) all += line;
        }
        return all;
    }
};

std::string format(const char* fmt, auto... args) {
    char text[200];
    std::snprintf(text, sizeof text, fmt, args...);
    return text;
}

DayText format_day(Tellux& t, const RangeData& r, int32_t d, bool to_file) {
    const char* line_end = to_file ? "\r" : "\r\n";
    const std::string date = long_date(t, d);
    const long doy = day_of_year(t, d);
    DayText day;
    day.head = to_file ? format("\rMEAN HOURLY VALUES %20s%20s day %3ld\r", t.sel.obs_name, date.c_str(), doy)
                       : format("%s%s day %ld\r\n", t.sel.obs_name, date.c_str(), doy);
    for (int e = 0; e < 4; ++e) {
        day.label[e] = format("      %-41s Mean Daily Value =", kLabels[e]) +
                       format("%7ld%s", long(r.daily_mean(t.sel, d, e)), line_end);
        for (int line = 0; line < 3; ++line) {
            std::string& text = day.hours[e][line];
            text = line == 0 ? format("          Hour %02d", 0) : format("               %02d", line * 8);
            for (int h = line * 8; h < line * 8 + 8; ++h) text += format("% 7ld", long(r.hour(t.sel, d, e, h)));
            text += line_end;
        }
        day.hours[e][2] += line_end;
    }
    return day;
}

// Rows 3 and 4: the observatory and the range.
void draw_titles(Tellux& t) {
    auto& con = t.pc.console;
    char title[120];
    std::snprintf(title, sizeof title, "MEAN HOURLY VALUES - %s\r\n", t.sel.obs_name);
    // The name keeps its trailing blanks; the title ends at the first pair of them.
    for (size_t i = 15; title[i] && title[i + 1]; ++i)
        if (title[i] == ' ' && title[i + 1] == ' ') {
            title[i] = '\0';
            break;
        }
    con.move_to(40 - int(std::strlen(title)) / 2, 1);
    con.print(title);

    const std::string range = long_date(t, t.sel.start) + "  to  " + long_date(t, t.sel.end);
    con.move_to(40 - int(range.size()) / 2, 2);
    con.print(range);
}

void show_day(Tellux& t, const RangeData& r, int32_t d, int missing) {
    auto& con = t.pc.console;
    cursor_visible(t, 0);
    con.set_window(1, 6, 80, t.screen_rows - 2);
    con.set_attribute(text_attr(t));
    con.clear();
    con.set_foreground(t.wind.fgborder);
    con.printf("   %s day %ld", long_date(t, d).c_str(), day_of_year(t, d));
    if (r.is_damaged(d)) {
        con.set_foreground(t.wind.errorcolor);
        con.print("   DAMAGED RECORD - NO VALUES");
    }

    con.set_window(1, 7, 80, t.screen_rows - 2);
    for (int e = 0; e < 4; ++e) {
        con.set_foreground(t.wind.fgborder);
        con.printf("      %-41s Mean Daily Value =", kLabels[e]);
        const int32_t mean = r.daily_mean(t.sel, d, e);
        if (mean == kMissingValue) con.set_foreground(missing);
        con.printf("%7ld\r\n", long(mean));
        con.set_attribute(text_attr(t));
        for (int line = 0; line < 3; ++line) {
            con.set_foreground(t.wind.textcolor);
            if (line == 0)
                con.printf("          Hour %02d", 0);
            else
                con.printf("               %02d", line * 8);
            for (int h = line * 8; h < line * 8 + 8; ++h) {
                const int32_t v = r.hour(t.sel, d, e, h);
                con.set_foreground(v == kMissingValue ? missing : t.wind.textcolor);
                con.printf("% 7ld", long(v));
            }
            con.print("\r\n");
        }
    }
    con.set_attribute(text_attr(t));
}

// Writes one day to the output file, after the free-space test. A full disk
// closes the file with every earlier day in it and nothing of this one; on a
// removable disk the day goes on into a new file. False when the save ends;
// *home when it ends towards the HOME screen (a full hard disk says so, as
// may a file dialog).
bool save_day(Tellux& t, const std::string& text, const std::string& through, bool* home) {
    bool space_checked = false;
    for (;;) {
        int handle = t.reports.out_handle;
        const pc::File* before = t.reports.out_stream; // a dialog closes it; a new disk gets a new one
        const int go_on = space_checked ? report_disk_full(t, handle, 5, through.c_str())
                                        : check_disk_space(t, uint32_t(text.size()), handle, 5, through.c_str());
        if (go_on < 0) {
            *home = output_drive_fixed(t);
            return false;
        }
        if (t.reports.out_stream != before) {
            if (handle == keys::HOME) *home = true;
            if (!is_output_handle(handle) || !t.reports.out_stream) return false;
            space_checked = false;
            continue; // the new disk is tested before the day goes on it
        }
        if (write_record(t, t.reports.out_stream->handle(), text.data(), text.size()) == RecordWrite::whole)
            return true;
        // The disk filled although the test passed: the file holds the whole
        // days before this one, and the user is told; never silently.
        space_checked = true;
    }
}

// Prints or saves every day of the range. True when the user asked for the
// HOME screen from a file dialog on the way; *saved when every day given
// is in the file.
bool output_range(Tellux& t, const RangeData& r, bool to_file, bool* saved = nullptr) {
    show_output_control(t, to_file ? 2 : t.printer_type, kControlMessage);
    pc::File* prn = t.pc.dos.stdprn();
    bool home = false;
    bool aborted = false;
    std::string through = " No Record Written";   // the dialog's text until a day is in the file
    // A damaged record's day has no values to give: it is left out, and the
    // pages are counted over the days given.
    std::vector<int32_t> days;
    for (int32_t d = t.sel.start; d <= t.sel.end; ++d)
        if (!r.is_damaged(d)) days.push_back(d);
    for (size_t i = 0; i < days.size() && !aborted; ++i) {
        const int32_t d = days[i];
        const DayText day = format_day(t, r, d, to_file);
        if (to_file) {
            if (!save_day(t, day.joined(), through, &home)) {
                aborted = true;
                break;
            }
            through = long_date(t, d);
            continue;
        }
        if (i == 0) print_page_frame(t, -1);
        prn->puts(day.head.c_str());
        for (int e = 0; e < 4 && !aborted; ++e) {
            prn->puts(day.label[e].c_str());
            for (int line = 0; line < 3; ++line) {
                if (check_print_abort(t) < 0) {
                    aborted = true;
                    break;
                }
                prn->puts(day.hours[e][line].c_str());
            }
        }
        if (!aborted && (i + 1) % 3 == 0 && i + 1 < days.size()) {
            print_page_frame(t, 1440);
            print_page_frame(t, -1);
        }
    }
    if (to_file) {
        if (t.reports.out_stream) {
            t.pc.dos.fclose(t.reports.out_stream);
            t.reports.out_stream = nullptr;
            t.reports.out_handle = -1;
            if (saved) *saved = !aborted;
        }
    } else {
        if (!aborted && !days.empty()) print_page_frame(t, 1440);
        prn->flush();
    }
    return home;
}

} // namespace

int run_mean_hourly_text(Tellux& t) {
    auto& con = t.pc.console;
    std::unique_ptr<int32_t[]> hourly(new (std::nothrow) int32_t[kHourlyBufferSlots]);
    if (!hourly) fatal_exit(t, 113);
    std::unique_ptr<ScreenSave> screen(new (std::nothrow) ScreenSave);
    if (!screen) fatal_exit(t, 116);
    int32_t daily[kDailySlots];

    for (;;) { // start, and restart after a new range or observatory
        flush_keys(t);
        cursor_visible(t, 1);
        const int missing = missing_value_colour(t);
        RangeData range{hourly.get(), daily, read_hourly_range(t, 0, daily, hourly.get()), {}};
        for (const DamagedRecord& r : t.data.damaged) range.damaged.push_back(r.day);
        show_damaged_records(t,
                             range.damaged.size() == 1 ? "This day is shown without values and is\r\n"
                                                         "left out of printouts and saved files."
                                                       : "These days are shown without values and\r\n"
                                                         "are left out of printouts and saved files.",
                             DamageAnswer::any_key, 9);
        draw_text_key_bars(t, 5);
        draw_titles(t);

        int32_t d = t.sel.start;
        bool restart = false;
        bool redraw = true;
        while (!restart) {
            if (redraw) {
                show_day(t, range, d, missing);
                save_screen(t, *screen);
            }
            redraw = true;
            cell_goto(t, 1, t.screen_rows - 2); // the cursor waits on the last body row
            cursor_visible(t, 1);
            const uint16_t key = read_key(t);
            cursor_visible(t, 0);
            const char letter = char(std::toupper(key & 0xFF));

            if (key == keys::ESC || key == keys::HOME) {
                close_all_streams(t);
                return -1;
            }
            if (key == keys::ALT_E) fatal_exit(t, 9);
            if (key == keys::F1) {
                context_help(t, 5);
                restore_screen(t, *screen);
                redraw = false;
            } else if (key == keys::F2) {
                flow_diagram(t, 5);
                con.set_text_mode(pc::kModeText80);
                restore_screen(t, *screen);
                redraw = false;
            } else if (key == keys::ENTER || key == keys::RIGHT || key == keys::PGDN) {
                if (d == t.sel.end)
                    show_range_message(t, 1);
                else
                    ++d;
            } else if (key == keys::PGUP || key == keys::LEFT) {
                if (d == t.sel.start)
                    show_range_message(t, 0);
                else
                    --d;
            } else if (letter == 'B') {
                d = t.sel.start;
            } else if (letter == 'D') {
                t.wind.left = 30;
                int r;
                while ((r = select_date_range(t, t.home_range_text)) == 1) restore_screen(t, *screen);
                if (r == 0) {
                    if (open_range_files(t) < 0) { // already explained to the user
                        close_all_streams(t);
                        return -1;
                    }
                    restart = true;
                } else {
                    restore_screen(t, *screen);
                }
            } else if (letter == 'O') {
                t.wind.left = 14;
                if (observatory_menu(t, t.home_obs_text) < 0) {
                    restore_screen(t, *screen);
                    redraw = false;
                } else {
                    close_all_streams(t);
                    if (open_range_files(t) < 0) return -1;
                    restart = true;
                }
            } else if (letter == 'V') {
                view_map(t, t.graphics_available);
                restore_screen(t, *screen);
                redraw = false;
            } else if (letter == 'P') {
                output_range(t, range, false);
                restore_screen(t, *screen);
                redraw = false;
            } else if (letter == 'S') {
                t.wind.top = 8;
                const int result = select_output_file(t, 5, 20, 8);
                if (result == keys::HOME) {
                    close_all_streams(t);
                    return -1;
                }
                bool saved = false;
                if (is_output_handle(result) && t.reports.out_stream) {
                    if (output_range(t, range, true, &saved)) {
                        close_all_streams(t);
                        return -1;
                    }
                }
                restore_screen(t, *screen);
                if (saved) tell_saved_file(t, t.sel.out_file);
                redraw = false;
            } else {
                redraw = false; // any other key is ignored
            }
        }
    }
}

} // namespace tellux
