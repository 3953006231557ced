// Printed pages of the text reports: the control box shown while output
// runs, the page frames for both printers and the ESC test while printing.
#include "reports/printer_pages.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <memory>

#include "ui/toolkit.h"

namespace tellux {

namespace {

// The length comes from strlen, so s must not contain a NUL byte: the rest of a control sequence
// behind one would never reach the printer.
void prn(Tellux& t, const char* s) { t.pc.dos.stdprn()->write(s, 1, std::strlen(s)); }

// The clock's time in UTC as the C library's 24-character date text,
// e.g. "Sat Jan 07 14:03:09 1989" with the day of the month blank-padded.
std::string utc_text(std::time_t now) {
    using namespace std::chrono;
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const sys_seconds tp{seconds{now}};
    // floor rounds towards the past, so hms is never negative, even for a time before 1970.
    const sys_days day = floor<days>(tp);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> hms{tp - day};
    char text[32];
    // The width of 3 on the day also supplies the blank after the month: day 7 gives "Jan  7" and
    // day 17 "Jan 17". The weekday encoding counts from 0 for Sunday, as kDays does, while months
    // count from 1 and need the subtraction.
    std::snprintf(text, sizeof text, "%.3s %.3s%3u %.2d:%.2d:%.2d %d", kDays[weekday{day}.c_encoding()],
                  kMonths[unsigned(ymd.month()) - 1], unsigned(ymd.day()), int(hms.hours().count()),
                  int(hms.minutes().count()), int(hms.seconds().count()), int(ymd.year()));
    return text;
}

// Closes the current page. Event 1500 alone adds the notes on periods and missing values; the date
// line and the form feed come with every event.
void page_footer(Tellux& t, int event) {
    if (event == 1500)
        prn(t, "\r\n*  Periods 1-8 correspond to 3 hour GMT intervals of 00-03; 03-06; 06-09; etc.\r\n\n"
               "** Values of 99.9 and 999 represent missing or incomplete data.");
    if (t.printer_type == 0) prn(t, "\033!\004");
    const std::string line = "\n\n\n                                             Printed On  " +
                             utc_text(t.pc.wall_time()) + "\n";
    prn(t, line.c_str());
    prn(t, "\f");
    prn(t, "\r");
}

// Starts a page. The event picks the title: -2 K-index, -1 mean hourly values, 0 or more
// one-minute values. A printer_type other than 0 or 1 gets no control codes and no station lines,
// just the title.
void page_header(Tellux& t, int event) {
    if (t.printer_type == 0) {
        // ESC @ resets the printer, so it has to come before the settings below. The octal escapes
        // use all three digits, which keeps a following letter or digit out of the code.
        prn(t, "\033@");
        prn(t, "\033l\a");
        prn(t, "\033!\024");
        prn(t, "\033!\b");
        prn(t, "            QUENDRA\n");
        prn(t, "        VARNO\n");
        if (event == -2) prn(t, "                DIGITAL  K-Index VALUES\r\n");
        prn(t, "\033!\004");
        prn(t, "\033A\b");
        prn(t, "\033l\001");
        prn(t, "\022");
    } else if (t.printer_type == 1) {
        prn(t, "\033E");
        prn(t, "\033&a7L");
        prn(t, "\033(10U\033(s0p10.00h12.0v0s3b3T");
        prn(t, "                  QUENDRA\r\n");
        prn(t, "              VARNO\r\n");
        if (event == -2) prn(t, "                      DIGITAL  K-Index VALUES\r\n");
        prn(t, "\033&a7L");
        prn(t, "\033(10U\033(s0p12.00h10.0v0s0b3T");
        prn(t, "\033&l8D");
    }
    prn(t, "\r");
    prn(t, "\n");
    if (event >= 0)
        prn(t, "                           ONE-MINUTE VALUES\r\n\n");
    else if (event == -1)
        prn(t, "                           MEAN HOURLY VALUES\r\n\n");
}

// Words wrapped to lines of at most width characters (a longer word is cut).
std::vector<std::string> wrap_words(const std::string& text, size_t width) {
    // width must be at least 1; with 0 the loop that cuts long words would never shorten one.
    std::vector<std::string> lines;
    std::string line;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(pos, end - pos);
        pos = end + 1;
        // Two blanks in a row yield an empty word, so runs of blanks shrink to one.
        if (word.empty()) continue;
        // The 1 is the joining blank. At width 46 a line of 40 takes a word of 5 (40 + 1 + 5 =
        // 46), but a word of 6 starts a new line.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        // A word this long has already pushed out any line before it, so the pieces stay in order.
        // At width 46 a word of 100 gives two full lines, and its last 8 characters begin the next
        // one.
        while (word.size() > width) {
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

} // namespace

// Returns false at once, with nothing shown and no key read, in the 640x350 graphics mode;
// otherwise true after a key.
bool show_printer_fault(Tellux& t, const std::string& problem) {
    if (t.pc.console.bios_video_mode() == pc::kModeEga640x350) return false; // no text screen to show it on
    constexpr int kLeft = 16, kTop = 8, kWidth = 49;
    constexpr size_t kMaxLines = 5;
    std::vector<std::string> lines = wrap_words(problem, kWidth - 3);
    // Text beyond five lines is dropped, which limits height to 10.
    if (lines.size() > kMaxLines) lines.resize(kMaxLines);
    const int height = int(lines.size()) + 5;

    // Everything the interrupted screen needs again: cells, window, colours, cursor.
    auto& con = t.pc.console;
    // Window, cells and cursor must be read before cursor_visible and frame_window below change
    // them.
    const pc::ConsoleInfo window = con.info();
    auto screen = std::make_unique<ScreenSave>();
    save_screen(t, *screen);
    int cursor_col = 0, cursor_row = 0;
    con.bios_get_cursor(cursor_col, cursor_row);
    const uint8_t cursor_start = t.pc.text.cursor_start, cursor_end = t.pc.text.cursor_end;

    cursor_visible(t, 1);
    frame_window(t, " PRINTER ERROR ", "", kLeft, kTop, kWidth, height);
    drop_shadow(t, kLeft, kTop, kWidth - 1, height, 0, 0);
    con.clear();
    con.set_foreground(t.wind.errorcolor);
    con.put_char(7);
    con.print(" The printer did not take the output:\r\n");
    for (const std::string& line : lines) con.printf(" %s\r\n", line.c_str());
    con.print("\r\n The rest of this printout is lost.\r\n PRESS any key to continue >");
    read_key(t);

    // The BIOS cursor is set last, so that none of the console calls before it decides where it
    // ends up.
    restore_screen(t, *screen);
    con.set_window(window.win_left, window.win_top, window.win_right, window.win_bottom);
    con.move_to(window.cursor_x, window.cursor_y);
    con.set_attribute(window.attribute);
    con.bios_set_cursor_shape(cursor_start, cursor_end);
    con.bios_set_cursor(cursor_col, cursor_row);
    return true;
}

void show_output_control(Tellux& t, int target, const char* message) {
    auto& con = t.pc.console;
    // The box borrows t.wind for its geometry; the copy gives the caller's values back at the end,
    // while the box itself stays on the screen.
    const Wind kept = t.wind;
    t.wind.top = 8;
    t.wind.width = 45;
    t.wind.height = 4;
    t.wind.left = 18;
    frame_window(t, target <= 1 ? " PRINTER CONTROL " : " DISK OUTPUT CONTROL ", "", 18, 8, 45, 4);
    drop_shadow(t, 18, 8, 44, 4, 0, 0);
    con.set_attribute(text_attr(t));
    con.clear();
    con.print(target <= 1 ? "                  PRINTING\r\n" : "                  SAVING\r\n");
    con.printf(" %s\r\n", message);
    con.print("             PRESS");
    con.set_foreground(t.wind.errorcolor);
    con.print(" ESC");
    con.set_foreground(t.wind.textcolor);
    con.print(" TO CANCEL");
    t.wind = kept;
}

// A positive event first closes the page before it. So 0 or a negative event prints a header only,
// 720 a footer and then a header, and 1436 or 1500 a footer only, as no page follows.
void print_page_frame(Tellux& t, int event) {
    if (event > 0) {
        page_footer(t, event);
        if (event > 1435) return;
    }
    page_header(t, event);
}

// Takes at most one key per call, so an ESC queued behind another key is noticed at the next call.
// Without a waiting key it returns before read_key, and printing goes on.
int check_print_abort(Tellux& t) {
    if (!key_waiting(t)) return 0;
    if (read_key(t) != keys::ESC) return 0; // any other key is used up
    prn(t, "\r\n\n\n");
    prn(t, "USER SELECTED ABORT\n");
    prn(t, "     USER SELECTED ABORT\n");
    prn(t, "          USER SELECTED ABORT\n");
    // Keys typed after the ESC are dropped, so they cannot answer whatever asks next.
    flush_keys(t);
    // The page is ejected before the reset, so the next printout starts on a fresh sheet with none
    // of this one's settings.
    prn(t, "\f");
    prn(t, t.printer_type == 0 ? "\033@" : "\033E");
    return -1;
}

} // namespace tellux
