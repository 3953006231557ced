// The plot key bars in text mode: above and below a help screen that stands
// in for the graphics page while it is shown.
#include <cstdio>

#include "plots/plot_page.h"

namespace tellux {

namespace {

constexpr uint8_t kLeftArrow = 27, kRightArrow = 26;

struct Word {
    int column;
    const char* text;
};

void words_at(Tellux& t, int colour, std::initializer_list<Word> words) {
    auto& con = t.pc.console;
    con.set_foreground(colour);
    for (const Word& w : words) {
        con.move_to(w.column, 1);
        con.print(w.text);
    }
}

} // namespace

void show_plot_key_bars_text(Tellux& t, int context, int trace_count) {
    auto& con = t.pc.console;
    const int attribute = t.wind.bkcolor * 16 + t.wind.errorcolor;

    con.set_window(1, 1, 80, t.screen_rows);
    con.set_background(0);
    con.clear();

    con.set_attribute(attribute);
    con.set_window(1, 1, 80, 1);
    con.clear();
    con.print("F1       F2        O             D      P       S      R              C");
    words_at(t, t.wind.textcolor,
             {{4, "HELP"}, {13, "FLOW"}, {21, "bservatory"}, {35, "ate"}, {42, "rint"}, {50, "ave"},
              {57, "escale"}, {72, "omponent"}});

    con.set_attribute(attribute);
    con.set_window(1, 25, 80, 25);
    con.clear();
    con.print(" ALT E      V");
    words_at(t, t.wind.textcolor, {{7, "xit"}, {14, "iew map"}});

    char keys[80];
    con.set_foreground(t.wind.errorcolor);
    if (context == 12 && trace_count == 1) {
        std::snprintf(keys, sizeof keys, "  T         %c               %c           B              HOME", kLeftArrow,
                      kRightArrow);
        con.print(keys);
        words_at(t, t.wind.textcolor, {{24, "oggle K"}, {35, "previous day"}, {51, "next day"}, {62, "eginning day"}});
    } else if (context == 12) {
        std::snprintf(keys, sizeof keys, "   %c                 %c             B                HOME", kLeftArrow,
                      kRightArrow);
        con.print(keys);
        words_at(t, t.wind.textcolor, {{26, "previous day"}, {44, "next day"}, {57, "eginning day"}});
    } else {
        std::snprintf(keys, sizeof keys, "       %c                    %c                       HOME", kLeftArrow,
                      kRightArrow);
        con.print(keys);
        words_at(t, t.wind.textcolor, {{30, "previous month"}, {51, "next month"}});
    }
}

} // namespace tellux
