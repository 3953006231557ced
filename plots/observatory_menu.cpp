// The plots' own OBSERVATORY menu (O key), drawn on the graphics page over
// the plot with the 8x8 font, with the observatory information box on F1 and
// the map on V.
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/fatal_exit.h"
#include "data/day_record.h"
#include "data/observatories.h"
#include "data/readers.h"
#include "plots/plots.h"
#include "ui/help.h"
#include "ui/toolkit.h"

namespace tellux {

namespace {

using pc::HorizontalJustify;
using pc::VerticalJustify;

// The frame: CP437 double lines.
const char kTopLine[] = "\xC9\xCD\xCD\xCD\xCD\xCD\xCD OBSERVATORY \xCD\xCD\xCD\xCD\xCD\xBB";
const char kSideLine[] = "\xBA                        \xBA";
const char kBottomLine[] = "\xC8\xCD\xCD\xCD\xCD  ESC to escape  \xCD\xCD\xCD\xBC";
const char kUnableLines[3][32] = {"UNABLE TO DISPLAY MAP", "    AT THIS TIME", "PRESS ENTER TO CONTINUE"};

constexpr int kHighlightBar = 7, kHighlightText = 0;

void draw_entry(Tellux& t, int i, bool highlighted) {
    auto& g = t.pc.graphics;
    g.set_fill_style(pc::FillStyle::solid, highlighted ? kHighlightBar : t.wind.bkcolor);
    g.bar(8, 8 + 12 * i, 192, 18 + 12 * i);
    g.set_colour(highlighted ? kHighlightText : t.wind.textcolor);
    g.out_text_xy(8, 18 + 12 * i, observatory_label(t, i));
    // The information box of F1 is drawn in the colour in force: the menu's
    // own, not the highlight's black, which would not show on its black.
    g.set_colour(t.wind.textcolor);
}

// The menu over a black shadow 10 pixels to the lower right, every entry in
// the body colours.
void draw_menu(Tellux& t) {
    auto& g = t.pc.graphics;
    g.set_text_justify(HorizontalJustify::left, VerticalJustify::bottom);
    g.set_viewport(230, 22, 430, 196, true);
    g.clear_viewport();
    // The frame is 208 pixels wide; its right side lies on the shadow.
    g.set_viewport(220, 12, 420, 185, false);
    g.clear_viewport();
    g.set_colour(t.wind.textcolor);
    g.out_text_xy(0, 8, kTopLine);
    for (int y = 16; y <= 168; y += 8) g.out_text_xy(0, y, kSideLine);
    g.out_text_xy(0, 176, kBottomLine);
    for (int i = 0; i < kObservatoryCount; ++i) draw_entry(t, i, false);
}

// V: the map over the whole screen, then a line under it to say how to go
// on; a missing adapter is told inside the menu's place instead.
void show_map_from_menu(Tellux& t) {
    auto& g = t.pc.graphics;
    g.clear_viewport();
    g.set_viewport(0, 8, 639, 336, true);
    const pc::Palette palette = g.palette();
    if (view_map(t, t.graphics_available) == -1) {
        g.set_viewport(228, 20, 400, 196, true);
        g.clear_viewport();
        g.out_text_xy(10, 60, kUnableLines[0]);
        g.out_text_xy(10, 70, kUnableLines[1]);
        g.out_text_xy(0, 90, kUnableLines[2]);
    } else {
        g.set_viewport(0, 0, 639, 349, true);
        g.set_all_palette(palette);
        g.out_text_xy(224, 348, "Press ENTER to continue!");
    }
}

// The choice made: the selection takes the observatory and its files are
// opened afresh at the range's first day.
void accept(Tellux& t, int index) {
    const char* label = observatory_label(t, index);
    Selection& s = t.sel;
    std::memcpy(s.obs_id, label + 1, 3);
    s.obs_id[3] = '\0';
    std::memset(s.obs_name, ' ', 22);
    s.obs_name[22] = '\0';
    const char* name = label + 5;
    for (int i = 0; i < 19 && name[i] != '\0' && !(name[i] == ' ' && name[i + 1] == ' '); ++i) s.obs_name[i] = name[i];
    s.obs_index = int16_t(index);
    std::snprintf(t.home_obs_text, sizeof t.home_obs_text, " %s", s.obs_name);
}

} // namespace

int graphic_observatory_menu(Tellux& t, int) {
    auto& g = t.pc.graphics;
    g.set_viewport(0, 0, 639, 349, false);
    pc::ImageBuffer saved = g.allocate_image(g.image_size(220, 12, 430, 206));
    if (saved.empty()) fatal_exit(t, 120);
    g.get_image(220, 12, 430, 206, saved);
    const int colour = g.colour();

    set_bsl_label(t, t.sel.year);
    draw_menu(t);
    int current = t.ui.graphic_obs_index;
    draw_entry(t, current, true);
    for (;;) {
        const uint16_t key = read_key(t);
        const int letter = key & 0xFF;
        if (key == keys::UP || key == keys::DOWN) {
            draw_entry(t, current, false);
            current = key == keys::UP ? (current + kObservatoryCount - 1) % kObservatoryCount
                                      : (current + 1) % kObservatoryCount;
            draw_entry(t, current, true);
        } else if (key == keys::F1) {
            help_screen(t, 14, current);
            g.set_viewport(220, 12, 420, 195, false);
            draw_entry(t, current, true);
        } else if (key == keys::ALT_E) {
            fatal_exit(t, 16);
        } else if (key == keys::ESC || key == keys::HOME) {
            g.set_viewport(0, 0, 639, 349, true);
            g.put_image(220, 12, saved);
            saved.reset();
            g.set_colour(colour);
            flush_keys(t);
            return -1;
        } else if (letter == 'V' || letter == 'v') {
            show_map_from_menu(t);
            draw_menu(t);
            draw_entry(t, current, true);
        } else if (key == keys::ENTER) {
            t.ui.graphic_obs_index = int16_t(current);
            if (current == kBslIndex && t.sel.year == 1985) continue;   // no data that year
            break;
        }
    }

    g.set_viewport(0, 0, 639, 349, true);
    g.clear_viewport();
    saved.reset();
    accept(t, current);
    g.set_colour(colour);
    flush_keys(t);
    close_all_streams(t);
    if (open_range_files(t) == 0) {
        auto scratch = std::make_unique<DayRecord>();
        read_day(t, 0, -6, *scratch);
    }
    return 1;
}

} // namespace tellux
