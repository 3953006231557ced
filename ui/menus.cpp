// The YEAR, OBSERVATORY and MODE-OUTPUT pop-up menus of the HOME screen.
// Each writes its choice into the selection and into the HOME text it is
// given; none restores the screen beneath (the caller saved it).
#include "ui/menus.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/fatal_exit.h"
#include "data/observatories.h"
#include "ui/help.h"
#include "ui/toolkit.h"

namespace tellux {

namespace {

struct ModeEntry {
    const char* label;   // also the HOME display text
    int mode;
};
constexpr ModeEntry kModes[6] = {
    {" ONE MINUTE VALUES  - PLOT", 1},
    {" ONE MINUTE VALUES  - TEXT", 4},
    {" MEAN HOURLY VALUES - PLOT", 2},
    {" MEAN HOURLY VALUES - TEXT", 5},
    {" K-INDEX VALUES     - TEXT", 3},
    {" VARNO TO WDC FORMAT - DISK", 6},
};

void copy_text(char* dest, const char* src) { std::snprintf(dest, 80, "%s", src); }

// One entry of a list menu at interior row (0-based index + 1): the bar is
// black on light grey, the hot letter not set apart.
void draw_entry(Tellux& t, int index, const char* text, bool highlighted) {
    auto& con = t.pc.console;
    con.move_to(1, index + 1);
    if (highlighted) {
        print_hot(t, text, 1, 0, 112, 1);
    } else {
        con.set_attribute(text_attr(t));
        con.print("\r");
        con.print(text);
    }
}

} // namespace

bool holds_year(const char* text) { return text[0] == '1' || text[0] == '2'; }

int year_menu(Tellux& t, char* year_text) {
    auto& con = t.pc.console;
    const int n = t.year_dir_count < 1 ? 1 : (t.year_dir_count > 10 ? 10 : t.year_dir_count);
    const int L = t.wind.left, T = t.wind.top;

    // Entries show the directory name from its fourth character: "1985".
    char entry[10][40];
    for (int i = 0; i < n; ++i) {
        const char* dir = t.year_dirs[i];
        std::snprintf(entry[i], sizeof entry[i], " %s", std::strlen(dir) > 3 ? dir + 3 : "");
    }

    drop_shadow(t, L, T, 7, n + 1, 0, 0);
    frame_window(t, " YEAR ", "", L, T, 8, n + 1);
    con.set_attribute(text_attr(t));
    for (int i = 0; i < n; ++i) {
        con.move_to(1, i + 1);
        con.print(entry[i]);
    }

    int cur = 0;
    draw_entry(t, cur, entry[cur], true);
    for (;;) {
        const uint16_t key = read_key(t);
        if (key == keys::ALT_E) fatal_exit(t, 10);
        draw_entry(t, cur, entry[cur], false);
        bool accept = false;
        if (n > 1) {
            if (key == keys::F1) {
                help_screen(t, 8, 0);
            } else if (key == keys::ESC) {
                if (!holds_year(year_text)) year_text[0] = '\0';
                return t.sel.year;
            } else if (key == keys::ENTER) {
                accept = true;
            } else if (key == keys::UP) {
                cur = cur == 0 ? n - 1 : cur - 1;
            } else if (key == keys::DOWN) {
                cur = cur == n - 1 ? 0 : cur + 1;
            }
        } else if (key == keys::ENTER || key == keys::ESC) {
            accept = true;
        }
        if (accept) {
            t.sel.year = int16_t(std::atoi(entry[cur] + 1));
            copy_text(year_text, entry[cur] + 1);
            draw_entry(t, cur, entry[cur], true);
            return t.sel.year;
        }
        draw_entry(t, cur, entry[cur], true);
    }
}

int observatory_menu(Tellux& t, char* obs_text) {
    auto& con = t.pc.console;
    set_bsl_label(t, t.sel.year);
    const int L = t.wind.left, T = t.wind.top;
    drop_shadow(t, L, T, 25, 14, 0, 0);
    frame_window(t, " OBSERVATORY ", " ESC to escape ", L, T, 26, 14);
    con.set_attribute(text_attr(t));
    for (int i = 0; i < kObservatoryCount; ++i) {
        con.move_to(1, i + 1);
        con.print(observatory_label(t, i));
    }

    int row = t.ui.obs_item;
    if (row < 0 || row >= kObservatoryCount) row = 0;
    int mask = 0;
    draw_entry(t, row, observatory_label(t, row), true);
    for (;;) {
        const uint16_t key = read_key(t);
        if (key != keys::F1) draw_entry(t, row, observatory_label(t, row), false);
        if (key == keys::ESC || key == keys::HOME) {
            con.set_attribute(text_attr(t));
            con.set_window(L, T, L + 26, T + 14);
            con.clear();
            return -1;
        }
        if (key == keys::ALT_E) fatal_exit(t, 16);
        if (key == keys::ENTER) {
            mask |= 1 << row;
            // Bay St. Louis has no data for 1985: the menu stays open.
            if (!(t.sel.year == 1985 && row == 2)) break;
        } else if (key == keys::F1) {
            help_screen(t, 7, row);
        } else if (key == keys::UP) {
            row = row == 0 ? kObservatoryCount - 1 : row - 1;
        } else if (key == keys::DOWN) {
            row = row == kObservatoryCount - 1 ? 0 : row + 1;
        }
        draw_entry(t, row, observatory_label(t, row), true);
    }

    t.ui.obs_item = int16_t(row);
    con.set_attribute(text_attr(t));
    const char* label = observatory_label(t, row);
    store_observatory(t.sel, row);
    copy_text(obs_text, label);
    con.set_window(L, T, L + 26, T + 14);
    con.clear();
    return mask;
}

int mode_menu(Tellux& t, char* mode_text) {
    auto& con = t.pc.console;
    const Wind saved = t.wind;
    const int L = t.wind.left, T = t.wind.top;

    // The shadow darkens what lies beneath instead of greying it out.
    shade_row(t, L + 1, L + 28, 10);
    shade_column(t, T + 1, T + 8, L + 29);
    frame_window(t, " MODE-OUTPUT ", " ESC to escape ", L, T, 28, 7);
    // The longest label fills the interior's width; one more column keeps
    // the console from scrolling when it reaches the last cell.
    con.set_window(L + 1, T + 1, L + 28, T + 6);
    con.set_attribute(text_attr(t));
    for (int i = 0; i < 6; ++i) {
        con.move_to(1, i + 1);
        con.print(kModes[i].label);
    }

    int cur = t.ui.mode_item;
    if (cur < 0 || cur > 5) cur = 0;
    draw_entry(t, cur, kModes[cur].label, true);
    for (;;) {
        const uint16_t key = read_key(t);
        draw_entry(t, cur, kModes[cur].label, false);
        if (key == keys::ESC || key == keys::HOME) {
            const int last = t.ui.mode_item >= 0 && t.ui.mode_item <= 5 ? t.ui.mode_item : 0;
            copy_text(mode_text, kModes[last].label);
            return kModes[last].mode;
        }
        if (key == keys::ALT_E) fatal_exit(t, 18);
        if (key == keys::ENTER) break;
        if (key == keys::F1) {
            draw_entry(t, cur, kModes[cur].label, true);
            help_screen(t, 15, cur);
        } else if (key == keys::UP) {
            cur = cur == 0 ? 5 : cur - 1;
        } else if (key == keys::DOWN) {
            cur = cur == 5 ? 0 : cur + 1;
        }
        draw_entry(t, cur, kModes[cur].label, true);
    }

    t.ui.mode_item = int16_t(cur);
    // The frame once more in the text colours, then the old style back.
    t.wind.bkborder = t.wind.bkcolor;
    t.wind.fgborder = t.wind.textcolor;
    frame_window(t, " HOME ", "", L, T, 28, 7);
    t.wind = saved;
    con.set_window(t.wind.left, t.wind.top, t.wind.left + t.wind.width, t.wind.top + t.wind.height);
    con.set_attribute(text_attr(t));
    con.clear();
    copy_text(mode_text, kModes[cur].label);
    return kModes[cur].mode;
}

} // namespace tellux
