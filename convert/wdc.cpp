// Mode 6: every day of the range converted to WDC one-minute records and
// written to one .wdc file, a day at a time, with progress lines and the
// interrupt dialog between steps.
#include "convert/wdc.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "convert/wdc_record.h"
#include "core/fatal_exit.h"
#include "core/preferences.h"
#include "data/readers.h"
#include "reports/output_file.h"
#include "ui/date_range.h"
#include "ui/toolkit.h"

namespace tellux {

namespace {

struct Conversion {
    Tellux& t;
    std::unique_ptr<DayRecord> day;
    std::unique_ptr<char[]> out;
    char through[32] = " No Record Written";
    int row = 1;   // cursor row in the progress window
    std::vector<DamagedRecord> left_out;   // days whose records were damaged

    explicit Conversion(Tellux& tellux) : t(tellux) {}

    void progress_window() {
        t.pc.console.set_window(26, 10, 66, 12);
        t.pc.console.move_to(1, row);
    }

    // check_interrupt between steps: the result when the conversion must
    // end (negative), else 0; after the dialog the progress window is back.
    int interrupted() {
        const int r = check_interrupt(t);
        if (r < 0) return r;
        if (r > 0) progress_window();
        return 0;
    }

    void show_file_name() {
        auto& con = t.pc.console;
        con.set_window(14, 2, 80, 6);
        con.set_attribute(text_attr(t));
        con.set_foreground(t.wind.errorcolor);
        con.clear_to_eol();
        con.print(t.sel.out_file);
    }
};

void draw_screen(Tellux& t) {
    auto& con = t.pc.console;
    title_screen(t, 0);
    con.set_window(24, 25, 66, 25);
    con.set_attribute(112);
    con.set_foreground(t.wind.errorcolor);
    con.print(" ESC ");
    con.set_foreground(0);
    con.print("to interrupt/discontinue");
    con.set_attribute(text_attr(t));
    con.set_window(1, 2, 80, 24);
}

void show_header(Tellux& t) {
    auto& con = t.pc.console;
    con.set_window(1, 2, 80, 6);
    con.set_attribute(text_attr(t));
    con.clear();
    con.print("Writing File\r\nStation ID\r\nLocation\r\nStarting Day\r\nEnding Day");
    con.set_window(14, 2, 80, 6);
    char first[32], last[32];
    date_convert(t, 1, first, t.sel.start, t.sel.year);
    date_convert(t, 1, last, t.sel.end, t.sel.year);
    con.set_foreground(t.wind.errorcolor);
    con.printf("%s\r\n%s\r\n%s\r\n%s\r\n%s", t.sel.out_file, t.sel.obs_id, t.sel.obs_name, first, last);
}

// A day that did not reach the disk whole ends the conversion: the file is
// cut back to the days written before it, and the user is told which they
// are. partly: what reached the disk of the failed day could not be cut off.
void report_write_failure(Tellux& t, const char* last_complete, const char* failed_day, bool partly, bool first_day) {
    auto& con = t.pc.console;
    ScreenSave saved;
    save_screen(t, saved);
    const pc::ConsoleInfo window = con.info();
    drop_shadow(t, 18, 8, 43, 8, 0, 0);
    frame_window(t, " OUTPUT FILE WRITE ERROR ", " Press \"ENTER\" ", 18, 8, 44, 8);
    con.set_foreground(t.wind.errorcolor);
    con.printf("\a The day %s could not be\r\n written completely. The conversion has\r\n", failed_day);
    if (first_day)
        con.printf(" stopped. The output file holds no whole\r\n day%s", partly ? ", only part of the day that failed." : ".");
    else
        con.printf(" stopped. The output file holds every\r\n whole day through %s%s", last_complete,
                   partly ? ",\r\n followed by part of the day that failed." : ".");
    con.print("\r\n\r\n Check the output disk and try again.");
    for (;;) {
        const uint16_t key = read_key(t);
        if (key == keys::ALT_E) fatal_exit(t, 24);
        if (key == keys::ENTER || key == keys::ESC || key == keys::HOME) break;
    }
    restore_screen(t, saved);
    con.set_window(window.win_left, window.win_top, window.win_right, window.win_bottom);
    con.set_attribute(text_attr(t));
}

int convert_range(Conversion& c) {
    Tellux& t = c.t;
    auto& con = t.pc.console;
    int& handle = t.reports.out_handle;

    read_day(t, 0, -6, *c.day);
    show_header(t);
    char shown[sizeof t.sel.out_file];
    std::memcpy(shown, t.sel.out_file, sizeof shown);

    int32_t day = t.sel.start - 1;
    cursor_visible(t, 1);
    c.row = 1;
    c.progress_window();
    con.clear();
    c.day->w[word::day_code] = -1;   // no day read yet
    int first = 0;
    const int32_t days_in_range = t.sel.end - t.sel.start + 1;

    for (int32_t done = 0; done < days_in_range;) {
        c.row = con.where_y();
        if (int r = c.interrupted()) return r;

        con.set_foreground(t.wind.fgborder);
        if (check_disk_space(t, wdc::kDayBytes, handle, 6, c.through) == -1) return -1;
        // A new file on a new disk may get the old handle number back, so
        // the name tells whether the header must be brought up to date.
        if (!is_output_handle(handle)) return -1;
        if (std::strcmp(shown, t.sel.out_file) != 0) {
            std::memcpy(shown, t.sel.out_file, sizeof shown);
            c.show_file_name();   // the conversion goes on in the new file
        }
        c.progress_window();
        con.set_attribute(text_attr(t));   // a dialog may have left other colours
        con.set_foreground(t.wind.fgborder);

        char last_complete[32];
        std::memcpy(last_complete, c.through, sizeof last_complete);
        date_convert(t, 1, c.through, day + 1, t.sel.year);
        con.printf("\rREADING    %s", c.through);
        day = read_day(t, 1, first, *c.day);
        first = 1;
        if (!t.data.damaged.empty()) {
            // Its values are not this day's: the day is left out, and the
            // file holds the days around it, each under its own date.
            std::memcpy(c.through, last_complete, sizeof last_complete);
            c.left_out.push_back(t.data.damaged.front());
            const uint16_t key = show_damaged_records(t,
                                                      "The day is left out of the output file.\r\n"
                                                      "ENTER: go on with the next day.\r\n"
                                                      "ESC: stop here, with the days before it.",
                                                      DamageAnswer::go_on_or_stop, 24);
            if (key != keys::ENTER) return -1;
            c.progress_window();
            con.print("\rLEFT OUT   \r\n");
            t.pc.present();
            ++done;
            if (day >= t.sel.end) break;
            continue;
        }

        con.set_foreground(t.wind.errorcolor);
        con.print("\rPROCESSING");
        char header[wdc::kHeaderColumns];
        wdc::build_header(*c.day, t.date_yy, t.date_mm, t.date_dd, header);
        char* rec = c.out.get();
        for (int position = 0; position < 4; ++position) {
            if (int r = c.interrupted()) return r;
            for (int hour = 0; hour < 24; ++hour, rec += wdc::kRecordBytes) {
                if (int r = c.interrupted()) return r;
                wdc::format_record(*c.day, header, position, hour, rec);
            }
        }

        con.set_foreground(t.wind.textcolor);
        if (int r = c.interrupted()) return r;
        con.print("\rWRITING    ");
        const RecordWrite written = write_record(t, handle, c.out.get(), wdc::kDayBytes);
        if (written != RecordWrite::whole) {
            // The disk filled after the space test: nothing of this day stays.
            report_write_failure(t, last_complete, c.through, written == RecordWrite::part_left, done == 0);
            return -1;
        }
        con.print("\rWRITTEN    \r\n");
        t.pc.present();   // the day's line is on the screen even when no key poll follows
        ++done;
        if (day >= t.sel.end) break;
    }
    return 0;
}

} // namespace

int convert_to_wdc(Tellux& t) {
    Conversion c(t);
    c.day.reset(new (std::nothrow) DayRecord);
    c.out.reset(new (std::nothrow) char[wdc::kDayBytes]());
    if (!c.day || !c.out) fatal_exit(t, 128);

    draw_screen(t);
    const int handle = select_output_file(t, 6, 20, 2);
    if (!is_output_handle(handle)) return -1;
    t.reports.out_handle = handle;

    const int result = convert_range(c);
    // Every day written so far stays in the file. A file that the disk-space
    // dialog closed is not touched again; a new name refused there leaves
    // select_output_file's result (0, -1, HOME) in place of a handle.
    if (is_output_handle(t.reports.out_handle)) t.pc.dos.close(t.reports.out_handle);
    t.reports.out_handle = -1;
    if (result < 0 && result != -1) return result;
    if (result == 0) {
        if (!c.left_out.empty()) {
            // The file is done but not whole: the user hears which days it lacks.
            t.data.damaged = c.left_out;
            const std::string note = std::string(c.left_out.size() == 1 ? "This day is" : "These days are") +
                                     " not in the output file\r\n" + t.sel.out_file + ";\r\nit holds every other day of the range.";
            show_damaged_records(t, note.c_str(), DamageAnswer::any_key, 24);
        }
        close_all_streams(t);
        cursor_visible(t, 0);
        t.pc.console.set_window(1, 2, 80, 24);
        t.pc.console.clear();
        t.wind.top = 2;
    }
    return -1;
}

} // namespace tellux
