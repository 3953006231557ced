// The key bars of a plot page (first and last screen line) and the message
// in the top bar of the page being shown.
#include <cstdio>

#include "plots/plot_page.h"

namespace tellux {

namespace {

using pc::HorizontalJustify;
using pc::VerticalJustify;

constexpr char kLeftArrow = 27, kRightArrow = 26;

const char* const kModeWord[3] = {"    AUTO", "    USER", "    OVERRIDE"};

} // namespace

void draw_top_key_bar(Tellux& t, int mode) {
    pc::Graphics& g = t.pc.graphics;
    g.set_text_justify(HorizontalJustify::left, VerticalJustify::bottom);
    g.set_fill_style(pc::FillStyle::solid, t.wind.bkcolor);
    g.bar(0, 0, 640, 8);
    // The words start one character cell after the key letters and
    // complete them: F1 HELP, Observatory, Date, Print, Save, Rescale ...
    g.set_colour(t.wind.errorcolor);
    g.out_text_xy(10, 8, "F1       F2       O            D     P      S     R                 C");
    g.set_colour(10);
    g.out_text_xy(18, 8, "  HELP     flow   bservatory   ate   rint   ave   escale            omponent");
    g.set_colour(11);
    g.out_text_xy(446, 9, kModeWord[mode >= 0 && mode <= 2 ? mode : 0]);
}

void draw_bottom_key_bar(Tellux& t, int trace_count, int plot_kind) {
    pc::Graphics& g = t.pc.graphics;
    char keys[96];
    const char* words;
    if (plot_kind == kHourlyPage) {
        std::snprintf(keys, sizeof keys, "            %c                    %c                        HOME", kLeftArrow,
                      kRightArrow);
        words = "       previous month       next month";
    } else if (trace_count == 1) {
        std::snprintf(keys, sizeof keys, "         T         %c               %c           B              HOME",
                      kLeftArrow, kRightArrow);
        words = "   oggle K    previous day    next day   eginning day";
    } else {
        std::snprintf(keys, sizeof keys, "          %c                %c             B               HOME", kLeftArrow,
                      kRightArrow);
        words = "     previous day     next day     eginning day";
    }

    g.bar(0, 339, 639, 349);
    g.set_colour(t.wind.errorcolor);
    g.set_text_justify(HorizontalJustify::left, VerticalJustify::bottom);
    g.move_to(6, 349);
    g.out_text(" ALT E      V");
    g.out_text(keys);
    g.set_colour(10);
    g.move_to(6, 349);
    g.out_text("      xit    iew map");
    g.out_text(words);
}

void show_top_bar_message(Tellux& t, int page, const char* text, int beep, int x, int y) {
    pc::Graphics& g = t.pc.graphics;
    const int colour = g.colour();
    if (beep) t.pc.console.put_char(7);
    g.set_colour(t.wind.errorcolor);
    g.set_active_page((page ^ 1) & 1);
    g.bar(0, 0, 639, 8);
    g.out_text_xy(x, y, text);
    g.set_active_page(page & 1);
    g.set_colour(colour);
}

} // namespace tellux
