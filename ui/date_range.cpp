// The date-range box of the text screens, the day-code conversions and the
// correction of a range after the year changed.
#include "ui/date_range.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/fatal_exit.h"
#include "data/volume_files.h"
#include "ui/help.h"
#include "ui/toolkit.h"

namespace tellux {

namespace {

// Full names for date texts, indexed 1-12.
constexpr const char* kMonthName[13] = {"",        "JANUARY",  "FEBRUARY", "MARCH",  "APRIL",
                                        "MAY",     "JUNE",     "JULY",     "AUGUST", "SEPTEMBER",
                                        "OCTOBER", "NOVEMBER", "DECEMBER"};

// Month list of the text box: key letter, blank, 10-character name field.
constexpr const char* kMonthLine[12] = {
    "A JANUARY   ", "B FEBRUARY  ", "C MARCH     ", "D APRIL     ",
    "E MAY       ", "F JUNE      ", "G JULY      ", "H AUGUST    ",
    "I SEPTEMBER ", "J OCTOBER   ", "K NOVEMBER  ", "L DECEMBER  "};

constexpr int kDayColumn = 18;   // the day field inside the day box

// The three-letter code of month 0-11 ("JAN").
void month_code(int month, char* out) {
    std::memcpy(out, kMonthCodes[month], 3);
    out[3] = '\0';
}

const char* name_field(int month) { return kMonthLine[month] + 2; }

// End-row day (d2) as it follows from the stored range.
int end_day_of(const Selection& s) {
    if (s.end_month == s.start_month) return int(s.end - s.end_of_file + s.days_of_start);
    return int(s.end - s.end_of_file);
}

// start/end day codes from the month end and the two days.
void set_range_codes(Selection& s, int d1, int d2) {
    s.start = s.end_of_file - s.days_of_start + d1;
    if (s.end_month == s.start_month)
        s.end = s.end_of_file - s.days_of_start + d2;
    else
        s.end = s.end_of_file + d2;
}

// Everything ESC must put back.
struct Saved {
    Selection sel;
    char range_text[80];
};

void restore(Tellux& t, const Saved& saved, char* range_text) {
    t.sel = saved.sel;
    std::memcpy(range_text, saved.range_text, sizeof saved.range_text);
}

void draw_month_line(Tellux& t, int month, bool highlighted) {
    t.pc.console.move_to(1, month + 1);
    if (highlighted)
        print_hot(t, kMonthLine[month], 0, 4, 112, 1);
    else
        print_hot(t, kMonthLine[month], 0, t.wind.fgborder, text_attr(t), 1);
}

void draw_day_field(Tellux& t, int row, int day) {
    auto& con = t.pc.console;
    con.move_to(kDayColumn, row);
    con.set_attribute(112);
    con.printf("%02d", day);
    con.set_attribute(text_attr(t));
}

// The end row's label; "END" once the end has moved (or tried to move) on.
void draw_end_row(Tellux& t, const char* label, int month) {
    auto& con = t.pc.console;
    con.set_attribute(text_attr(t));
    con.move_to(1, 2);
    con.printf("%s%s", label, name_field(month));
}

// Both boxes and their shadows; from the HOME position (48) the area would
// reach past column 80, so it stops at the screen's edge.
void clear_boxes(Tellux& t, int left, int top) {
    auto& con = t.pc.console;
    con.set_window(left, top, std::min(left + 33, 80), std::min(top + 13, int(t.screen_rows)));
    con.set_attribute(text_attr(t));
    con.clear();
}

// Begin-day keys of both boxes: Down, Right, Up, Left within the month.
void move_begin_day(uint16_t key, int& d1, int days) {
    if (key == keys::DOWN) {
        if (d1 < days) ++d1;
    } else if (key == keys::RIGHT) {
        if (d1 < days) d1 = days - 1;
    } else if (key == keys::UP) {
        if (d1 > 1) --d1;
    } else if (key == keys::LEFT) {
        if (d1 > 1) d1 = 1;
    }
}

// End-day keys of both boxes; true when the end moved to the other month
// (or tried to, from December), so that the end row names it afresh.
bool move_end_day(Selection& s, uint16_t key, int d1, int& d2) {
    const bool in_start = s.end_month == s.start_month;
    if (key == keys::DOWN) {
        if (in_start) {
            if (d2 < s.days_of_start) {
                ++d2;
                return false;
            }
            // Past the month's end the range runs into the next month, but
            // never out of the year.
            if (s.start_month < 11) s.end_month = int16_t(s.start_month + 1);
            s.days_of_end = int16_t(days_in_month(s.year, s.end_month));
            d2 = s.start_month == 11 ? 31 : 1;
            return true;
        }
        if (d2 < s.days_of_end) ++d2;
    } else if (key == keys::RIGHT) {
        d2 = in_start ? s.days_of_start : s.days_of_end;
    } else if (key == keys::LEFT) {
        if (!in_start) d2 = 1;
    } else if (key == keys::UP) {
        if (in_start) {
            if (d2 > d1) --d2;
        } else if (d2 > 1) {
            --d2;
        } else {
            s.end_month = s.start_month;
            s.days_of_end = s.days_of_start;
            d2 = s.days_of_start;
            return true;
        }
    }
    return false;
}

// The accepted range's codes, month names and HOME text (its first four
// characters, " JAN", are already in place).
void accept_range(Tellux& t, char* range_text, int d1, int d2) {
    Selection& s = t.sel;
    s.end_of_file = date_convert(t, 0, range_text, s.start_month + 1, s.year);
    set_range_codes(s, d1, d2);
    month_code(s.start_month, s.start_month_name);
    month_code(s.end_month, s.end_month_name);
    t.wind.top = 2;
    char head[5];
    std::memcpy(head, range_text, 4);
    head[4] = '\0';
    std::snprintf(range_text, 80, "%s %02d  to  ", head, d1);
    std::snprintf(range_text + std::strlen(range_text), 80 - std::strlen(range_text), "%s %02d",
                  s.end_month_name, d2);
}

} // namespace

int select_date_range(Tellux& t, char* range_text) {
    auto& con = t.pc.console;
    Selection& s = t.sel;

    Saved saved;
    saved.sel = s;
    std::memcpy(saved.range_text, range_text, sizeof saved.range_text);

    const int L = t.wind.left, T = t.wind.top;
    drop_shadow(t, L, T, 15, 13, 0, 0);
    frame_window(t, " SELECT MONTH ", " ESC to escape", L, T, 16, 13);

    // The list window reaches the frame's bottom row, so the line feed after
    // December never scrolls it.
    con.set_window(L + 3, T + 1, L + 15, T + 13);
    con.set_attribute(text_attr(t));
    for (int i = 0; i < 12; ++i) {
        print_hot(t, kMonthLine[i], 0, t.wind.fgborder, text_attr(t), 1);
        con.print("\n");
    }

    int m = t.ui.month_item;
    if (m < 0 || m > 11) m = 0;
    for (;;) {
        draw_month_line(t, m, true);
        const uint16_t key = read_key(t);
        if (key == keys::F1) {
            help_screen(t, 2, 1);
            continue;
        }
        if (key == keys::ESC) {
            clear_boxes(t, L, T);
            restore(t, saved, range_text);
            return -1;
        }
        if (key == keys::ALT_E) fatal_exit(t, 11);
        if (key == keys::UP) {
            draw_month_line(t, m, false);
            m = m == 0 ? 11 : m - 1;
            continue;
        }
        if (key == keys::DOWN) {
            draw_month_line(t, m, false);
            m = m == 11 ? 0 : m + 1;
            continue;
        }
        if (key == keys::ENTER) break;
        const int c = key & 0xFF;
        const int letter = (c >= 'a' && c <= 'z') ? c - 32 : c;
        if (letter >= 'A' && letter <= 'L') {
            draw_month_line(t, m, false);
            m = letter - 'A';
            break;
        }
    }

    // Month m accepted: tick it and open the day box beside it.
    write_cells(t, L + 1, T + 1 + m, 251, uint8_t(text_attr(t)), 1, 0);
    draw_month_line(t, m, false);

    drop_shadow(t, L + 10, T + m, 20, 3, 3, 2);
    frame_window(t, " SELECT DAY(s) ", " ESC to escape ", L + 10, T + m, 21, 3);

    s.start_month = s.end_month = int16_t(m);
    range_text[0] = ' ';
    month_code(m, range_text + 1);
    s.days_of_start = s.days_of_end = int16_t(date_convert(t, -2, range_text, 0, s.year));
    flush_keys(t);

    con.set_attribute(text_attr(t));
    con.move_to(1, 1);
    con.printf(" Begin %s", name_field(m));
    int d1 = 1;
    for (;;) {
        draw_day_field(t, 1, d1);
        const uint16_t key = read_key(t);
        if (key == keys::ESC) {
            restore(t, saved, range_text);
            return 1;
        }
        if (key == keys::F1) help_screen(t, 2, 1);
        else if (key == keys::ALT_E) fatal_exit(t, 12);
        else if (key == keys::ENTER) break;
        else move_begin_day(key, d1, s.days_of_start);
    }
    s.start_day = int16_t(d1);
    int d2 = d1;

    con.set_attribute(text_attr(t));
    con.printf("\r\n End   %s", name_field(m));
    for (;;) {
        draw_day_field(t, 2, d2);
        const uint16_t key = read_key(t);
        if (key == keys::ESC) {
            restore(t, saved, range_text);
            return 1;
        }
        if (key == keys::ALT_E) fatal_exit(t, 12);
        if (key == keys::ENTER) break;
        if (key == keys::F1) help_screen(t, 2, 1);
        else if (move_end_day(s, key, d1, d2)) draw_end_row(t, " END   ", s.end_month);
    }

    // Range accepted.
    clear_boxes(t, L, T);
    accept_range(t, range_text, d1, d2);
    t.ui.month_item = int16_t(m);
    return 0;
}

int choose_date_range(Tellux& t, const ScreenSave& beneath) {
    int result;
    while ((result = select_date_range(t, t.home_range_text)) == 1) restore_screen(t, beneath);
    return result;
}

namespace {

// The graphic box's month line: the text box's, one blank shorter.
std::string graphic_month_line(int month) { return std::string(kMonthLine[month], 11); }

std::string box_line(int left, int fill, const char* middle, int right) {
    std::string s(1, char(left));
    s.append(size_t(fill), char(205));
    s += middle;
    s.append(size_t(fill), char(205));
    s += char(right);
    return s;
}

// The month list: month i on its bar in the box's viewport (220, 12).
void draw_graphic_month(Tellux& t, int month, bool highlighted) {
    auto& g = t.pc.graphics;
    g.set_fill_style(pc::FillStyle::solid, highlighted ? 7 : t.wind.bkcolor);
    g.bar(8, 8 + 12 * month, 168, 18 + 12 * month);
    g.set_colour(highlighted ? 0 : t.wind.textcolor);
    g.out_text_xy(32, 18 + 12 * month, graphic_month_line(month));
}

// A day field of the day box (its viewport at the box's corner): row 0
// begin, 1 end.
void draw_graphic_day(Tellux& t, int row, int day) {
    auto& g = t.pc.graphics;
    g.set_fill_style(pc::FillStyle::solid, 7);
    g.bar(141, 8 + 12 * row, 158, 18 + 12 * row);
    g.set_colour(0);
    char text[8];
    std::snprintf(text, sizeof text, "%02d", day);
    g.out_text_xy(142, 18 + 12 * row, text);
}

// A label and a month name on a row of the day box, on the row's bar.
void draw_graphic_day_row(Tellux& t, int row, const char* label, int month) {
    auto& g = t.pc.graphics;
    const int y = 18 + 12 * row;
    g.set_fill_style(pc::FillStyle::solid, t.wind.bkcolor);
    g.bar(8, y - 10, 140, y);
    g.set_colour(t.wind.textcolor);
    g.out_text_xy(16, y, label);
    g.out_text_xy(64, y, graphic_month_line(month).substr(2));
}

// A help screen is a text screen: the graphics pages are kept while it
// shows and put back afterwards, with the palette and the pages in use.
void text_help_over_graphics(Tellux& t, int type, int kind) {
    auto& g = t.pc.graphics;
    const int active = g.active_page(), visual = g.visual_page();
    const pc::Viewport view = g.viewport();
    const pc::Palette palette = g.palette();
    const int colour = g.colour();
    pc::ImageBuffer pages[2];
    g.set_viewport(0, 0, 639, 349, true);
    for (int p = 0; p < 2; ++p) {
        g.set_active_page(p);
        pages[p] = g.allocate_image(g.image_size(0, 0, 639, 349));
        if (pages[p].empty() || !g.get_image(0, 0, 639, 349, pages[p])) fatal_exit(t, 120);
    }
    g.restore_text_mode();
    help_screen(t, type, kind);
    g.set_graphics_mode();
    for (int p = 0; p < 2; ++p) {
        g.set_active_page(p);
        g.put_image(0, 0, pages[p]);
    }
    g.set_all_palette(palette);
    g.set_visual_page(visual);
    g.set_active_page(active);
    g.set_viewport(view.left, view.top, view.right, view.bottom, view.clip);
    g.set_colour(colour);
    g.set_text_justify(pc::HorizontalJustify::left, pc::VerticalJustify::bottom);
}

} // namespace

int select_date_range_graphic(Tellux& t, char* range_text) {
    auto& g = t.pc.graphics;
    Selection& s = t.sel;

    Saved saved;
    saved.sel = s;
    std::memcpy(saved.range_text, range_text, sizeof saved.range_text);

    pc::ImageBuffer month_image = g.allocate_image(g.image_size(220, 12, 405, 196));
    pc::ImageBuffer day_image = g.allocate_image(g.image_size(0, 0, 189, 54));
    if (month_image.empty() || day_image.empty() || !g.get_image(220, 12, 405, 196, month_image))
        fatal_exit(t, 120);
    const int colour = g.colour();

    // The frames are a few pixels wider than the cleared body: they are
    // drawn whole, over the shadow.
    g.set_text_justify(pc::HorizontalJustify::left, pc::VerticalJustify::bottom);
    g.set_text_style(pc::TextDirection::horizontal, 1);
    g.set_viewport(230, 22, 405, 181, false);
    g.clear_viewport();
    g.set_viewport(220, 12, 390, 171, false);
    g.clear_viewport();
    g.set_colour(t.wind.textcolor);
    g.out_text_xy(0, 8, box_line(201, 3, " SELECT MONTH ", 187));
    const std::string side = std::string(1, char(186)) + std::string(20, ' ') + char(186);
    for (int y = 16; y <= 152; y += 8) g.out_text_xy(0, y, side);
    g.out_text_xy(0, 156, side);
    g.out_text_xy(0, 162, box_line(200, 2, " ESC  to escape ", 188));
    for (int i = 0; i < 12; ++i) draw_graphic_month(t, i, false);

    int m = t.ui.plot_month_item;
    if (m < 0 || m > 11) m = 0;
    for (;;) {
        // The month list.
        g.set_viewport(220, 12, 390, 171, false);
        draw_graphic_month(t, m, true);
        const uint16_t key = read_key(t);
        if (key == keys::F1) {
            text_help_over_graphics(t, 2, 1);
            continue;
        }
        if (key == keys::ESC || key == keys::HOME) {
            restore(t, saved, range_text);
            g.set_viewport(0, 0, 639, 349, true);
            g.put_image(220, 12, month_image);
            month_image.reset();
            day_image.reset();
            g.set_colour(colour);
            flush_keys(t);
            return -1;
        }
        if (key == keys::ALT_E) fatal_exit(t, 16);
        if (key == keys::UP || key == keys::DOWN) {
            draw_graphic_month(t, m, false);
            m = key == keys::UP ? (m == 0 ? 11 : m - 1) : (m == 11 ? 0 : m + 1);
            continue;
        }
        const int c = key & 0xFF;
        const int letter = (c >= 'a' && c <= 'z') ? c - 32 : c;
        if (key != keys::ENTER && !(letter >= 'A' && letter <= 'L')) continue;
        if (key != keys::ENTER) {
            draw_graphic_month(t, m, false);
            m = letter - 'A';
        }

        // Month m accepted: tick it and open the day box beside it.
        draw_graphic_month(t, m, false);
        g.set_colour(t.wind.textcolor);
        g.out_text_xy(16, 18 + 12 * m, std::string(1, char(251)));
        const int u = 18 + 12 * m;
        g.set_viewport(0, 0, 639, 349, true);
        g.get_image(340, u - 6, 526, u + 46, day_image);
        g.set_viewport(350, u + 8, 526, u + 46, false);
        g.clear_viewport();
        g.set_viewport(340, u - 6, 506, u + 32, false);
        g.clear_viewport();
        g.set_colour(t.wind.textcolor);
        g.out_text_xy(0, 8, box_line(201, 2, " SELECT DAY(s) ", 187));
        const std::string day_side = std::string(1, char(186)) + std::string(19, ' ') + char(186);
        for (int y = 16; y <= 32; y += 8) g.out_text_xy(0, y, day_side);
        g.out_text_xy(0, 40, box_line(200, 2, " ESC to escape ", 188));

        s.start_month = s.end_month = int16_t(m);
        range_text[0] = ' ';
        month_code(m, range_text + 1);
        s.days_of_start = s.days_of_end = int16_t(date_convert(t, -2, range_text, 0, s.year));
        flush_keys(t);

        // Leaves the day box for the month list again: its image back, the
        // tick gone.
        auto back_to_months = [&] {
            g.set_viewport(0, 0, 639, 349, true);
            g.put_image(340, u - 6, day_image);
            restore(t, saved, range_text);
        };

        draw_graphic_day_row(t, 0, "Begin ", m);
        int d1 = 1;
        bool escaped = false;
        for (;;) {
            draw_graphic_day(t, 0, d1);
            const uint16_t k = read_key(t);
            if (k == keys::ESC) {
                escaped = true;
                break;
            }
            if (k == keys::F1) text_help_over_graphics(t, 2, 1);
            else if (k == keys::ALT_E) fatal_exit(t, 12);
            else if (k == keys::ENTER) break;
            else move_begin_day(k, d1, s.days_of_start);
        }
        if (escaped) {
            back_to_months();
            continue;
        }
        s.start_day = int16_t(d1);
        int d2 = d1;

        draw_graphic_day_row(t, 1, "End   ", m);
        for (;;) {
            draw_graphic_day(t, 1, d2);
            const uint16_t k = read_key(t);
            if (k == keys::ESC) {
                escaped = true;
                break;
            }
            if (k == keys::ALT_E) fatal_exit(t, 12);
            if (k == keys::ENTER) break;
            if (k == keys::F1) text_help_over_graphics(t, 2, 1);
            else if (move_end_day(s, k, d1, d2)) draw_graphic_day_row(t, 1, "End   ", s.end_month);
        }
        if (escaped) {
            back_to_months();
            continue;
        }

        accept_range(t, range_text, d1, d2);
        g.set_viewport(0, 0, 639, 349, true);
        month_image.reset();
        day_image.reset();
        g.set_colour(colour);
        flush_keys(t);
        t.ui.plot_month_item = int16_t(m);
        // The month box is not put back: the caller draws its plot anew.
        return 0;
    }
}

int32_t date_convert(Tellux& t, int mode, char* text, int32_t value, int year) {
    if (mode == -2) {
        for (int m = 0; m < 12; ++m)
            if (std::strncmp(text + 1, kMonthCodes[m], 3) == 0) return days_in_month(year, m);
        fatal_exit(t, 118);
    }
    if (mode == 0) {
        int32_t days = 0;
        for (int m = 0; m < value && m < 12; ++m) days += days_in_month(year, m);
        return int32_t(year) * 1000 + days;
    }
    if (mode == 1) {
        int32_t day = value % 1000;
        int m = 0;
        while (m < 11 && day > days_in_month(year, m)) day -= days_in_month(year, m++);
        std::snprintf(text, 32, "%s %02ld, %d", kMonthName[m + 1], long(day), year);
        t.date_yy = year % 100;
        t.date_mm = m + 1;
        t.date_dd = int(day);
        return 0;
    }
    return value % 1000;
}

void rebase_range_year(Tellux& t, char* range_text) {
    Selection& s = t.sel;
    if (s.start_month == -1) return;
    if (s.start_month < 0 || s.start_month > 11 || s.end_month < 0 || s.end_month > 11) return;

    int d1 = s.start_day;
    int d2 = end_day_of(s);
    s.days_of_start = int16_t(days_in_month(s.year, s.start_month));
    s.days_of_end = int16_t(days_in_month(s.year, s.end_month));
    const bool cut_begin = d1 > s.days_of_start;
    const bool cut_end = d2 > s.days_of_end;
    if (cut_begin) d1 = s.days_of_start;
    if (cut_end) d2 = s.days_of_end;

    s.end_of_file = date_convert(t, 0, range_text, s.start_month + 1, s.year);
    s.start_day = int16_t(d1);
    set_range_codes(s, d1, d2);

    // " FEB 29  to  FEB 29": the first day stands at 5-6, the second at 17-18.
    const void* nul = std::memchr(range_text, 0, 80);
    const size_t len = nul ? size_t(static_cast<const char*>(nul) - range_text) : 80;
    auto put_day = [&](size_t at, int day) {
        if (len < at + 2) return;
        range_text[at] = char('0' + day / 10);
        range_text[at + 1] = char('0' + day % 10);
    };
    if (cut_begin) put_day(5, d1);
    if (cut_end) put_day(17, d2);
}

} // namespace tellux
