// The key bars of the text output modules and the short start/end of range
// message that stands in the top bar for a moment.
#include "ui/key_bars.h"

#include <cstdio>
#include <memory>
#include <new>

#include "core/fatal_exit.h"
#include "ui/toolkit.h"

namespace tellux {

namespace {

constexpr uint8_t kLeftArrow = 27, kRightArrow = 26, kPlusMinus = 241;

// A word of a bar in black at a column of the bar's window.
void black_at(Tellux& t, int column, const char* text) {
    t.pc.console.set_foreground(0);
    t.pc.console.move_to(column, 1);
    t.pc.console.print(text);
}

} // namespace

void draw_text_key_bars(Tellux& t, int mode) {
    auto& con = t.pc.console;
    const bool minutes = mode == 4;

    // Top bar: the keys in errorcolor on light grey, the rest of each word black.
    con.set_window(1, 1, 80, 1);
    con.set_attribute(t.wind.errorcolor + 112);
    con.clear();
    con.set_window(minutes ? 5 : 11, 1, 80, 1);
    con.print(" F1         F2         O              D       P        S");
    if (minutes) con.print("       C");
    black_at(t, 5, "Help");
    black_at(t, 16, "FLOW");
    black_at(t, 25, "bservatory");
    black_at(t, 40, "ate");
    black_at(t, 48, "rint");
    black_at(t, 57, "ave");
    if (minutes) black_at(t, 65, "omponent");

    // Bottom bar.
    const int last = t.screen_rows;
    con.set_window(1, last, 80, last);
    con.set_attribute(112);
    con.clear();
    con.set_foreground(t.wind.errorcolor);
    char text[96];
    if (minutes) {
        std::snprintf(text, sizeof text,
                      "ALT E     V          %c/%c            PgDn/PgUp         B               HOME", kRightArrow,
                      kLeftArrow);
        con.print(text);
        black_at(t, 6, "xit ");
        black_at(t, 12, "iew map");
        black_at(t, 23, "/");
        std::snprintf(text, sizeof text, "%c 3Hours", kPlusMinus);
        black_at(t, 26, text);
        black_at(t, 41, "/");
        std::snprintf(text, sizeof text, "%c day", kPlusMinus);
        black_at(t, 47, text);
        black_at(t, 56, "eginning day");
    } else {
        std::snprintf(text, sizeof text,
                      " ALT E       V           %c                 %c             B                HOME", kLeftArrow,
                      kRightArrow);
        con.print(text);
        black_at(t, 7, "xit");
        black_at(t, 15, "iew map");
        black_at(t, 28, "previous day");
        black_at(t, 46, "next day");
        black_at(t, 59, "eginning day");
    }

    // The work window between the bars; row 2 stays as it was.
    con.set_attribute(text_attr(t));
    con.set_window(1, 3, 80, last - 1);
    con.clear();
}

void show_range_message(Tellux& t, int which) {
    auto& con = t.pc.console;
    char messages[2][80];
    std::snprintf(messages[0], sizeof messages[0], "Start of Date Range - Select HOME, O, D, B, or %c to Continue.%c",
                  kRightArrow, 7);
    std::snprintf(messages[1], sizeof messages[1], " End of Date Range - Select HOME, O, D, B, or %c to Continue.%c",
                  kLeftArrow, 7);

    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[160]);
    if (!row) fatal_exit(t, 25);
    con.save_rect(1, 1, 80, 1, row.get());

    con.set_window(1, 1, 80, 1);
    con.set_attribute(t.wind.errorcolor + 112);
    con.clear();
    con.move_to(12, 1);
    con.print(messages[which == 1 ? 1 : 0]); // the bell at its end sounds the speaker
    t.pc.delay_ms(2750);

    con.restore_rect(1, 1, 80, 1, row.get());
    row.reset();
    con.set_attribute(text_attr(t));
    flush_keys(t); // keys typed while the message stood are not taken as answers
}

} // namespace tellux
