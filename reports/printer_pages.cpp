// Printed pages of the text reports: the control box shown while output
// runs, the page frames for both printers and the ESC test while printing.
#include "reports/printer_pages.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "ui/toolkit.h"

namespace tellux {

namespace {

void prn(Tellux& t, const char* s) { t.pc.dos.stdprn()->write(s, 1, std::strlen(s)); }

// The clock's time in UTC as the C library's 24-character date text,
// e.g. "Sat Jan 07 14:03:09 1989" with the day of the month blank-padded.
std::string utc_text(std::time_t now) {
    using namespace std::chrono;
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const sys_seconds tp{seconds{now}};
    const sys_days day = floor<days>(tp);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> hms{tp - day};
    char text[32];
    std::snprintf(text, sizeof text, "%.3s %.3s%3u %.2d:%.2d:%.2d %d", kDays[weekday{day}.c_encoding()],
                  kMonths[unsigned(ymd.month()) - 1], unsigned(ymd.day()), int(hms.hours().count()),
                  int(hms.minutes().count()), int(hms.seconds().count()), int(ymd.year()));
    return text;
}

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

void page_header(Tellux& t, int event) {
    if (t.printer_type == 0) {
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

} // namespace

void show_output_control(Tellux& t, int target, const char* message) {
    auto& con = t.pc.console;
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

void print_page_frame(Tellux& t, int event) {
    if (event > 0) {
        page_footer(t, event);
        if (event > 1435) return;
    }
    page_header(t, event);
}

int check_print_abort(Tellux& t) {
    if (!key_waiting(t)) return 0;
    if (read_key(t) != keys::ESC) return 0; // any other key is used up
    prn(t, "\r\n\n\n");
    prn(t, "USER SELECTED ABORT\n");
    prn(t, "     USER SELECTED ABORT\n");
    prn(t, "          USER SELECTED ABORT\n");
    flush_keys(t);
    prn(t, "\f");
    prn(t, t.printer_type == 0 ? "\033@" : "\033E");
    return -1;
}

} // namespace tellux
