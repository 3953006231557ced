// The COMPONENT menu of the plot modules, drawn over the plot on the
// graphics screen.
#include <cctype>
#include <string>

#include "core/fatal_exit.h"
#include "data/observatories.h"
#include "ui/menus.h"
#include "ui/toolkit.h"

namespace tellux {

namespace {

// Box lines of the graphic menus, from CP437 characters.
std::string frame_line(char left, int fill_count, char fill, const char* middle, int fill_after, char right) {
    std::string s(1, left);
    s.append(size_t(fill_count), fill);
    s += middle;
    s.append(size_t(fill_after), fill);
    s += right;
    return s;
}

constexpr char kUl = char(201), kUr = char(187), kLl = char(200), kLr = char(188), kH = char(205), kV = char(186);

// Entry e on its bar: y is the text's base line inside the menu viewport.
void draw_component_entry(Tellux& t, const char* text, int entry, bool highlighted) {
    auto& g = t.pc.graphics;
    const int y = 20 + 12 * entry;
    g.set_fill_style(pc::FillStyle::solid, highlighted ? 7 : t.wind.bkcolor);
    g.bar(11, y - 10, 224, y);
    g.set_colour(highlighted ? 0 : t.wind.textcolor);
    g.out_text_xy(8, y, text);
}

} // namespace

int component_menu(Tellux& t, char orientation_letter) {
    auto& g = t.pc.graphics;
    const ComponentSet set = component_set_of_letter(orientation_letter);
    const char* entries[kComponentEntries];
    for (int i = 0; i < kComponentEntries; ++i) entries[i] = component_entry(set, i);

    pc::ImageBuffer saved = g.allocate_image(g.image_size(220, 20, 462, 115));
    if (saved.empty() || !g.get_image(220, 20, 462, 115, saved)) fatal_exit(t, 121);
    const int colour = g.colour();

    g.set_text_justify(pc::HorizontalJustify::left, pc::VerticalJustify::bottom);
    g.set_text_style(pc::TextDirection::horizontal, 1);
    g.set_viewport(230, 30, 462, 108, true);
    g.clear_viewport();
    g.set_viewport(220, 20, 452, 98, true);
    g.clear_viewport();
    g.set_fill_style(pc::FillStyle::solid, t.wind.bkcolor);
    g.set_colour(t.wind.textcolor);
    g.out_text_xy(1, 8, frame_line(kUl, 7, kH, "  COMPONENT  ", 7, kUr));
    const std::string side = frame_line(kV, 27, ' ', "", 0, kV);
    for (int y = 16; y <= 72; y += 8) g.out_text_xy(1, y, side);
    g.out_text_xy(1, 80, frame_line(kLl, 6, kH, " ESC to escape ", 6, kLr));
    for (int i = 1; i < kComponentEntries; ++i) draw_component_entry(t, entries[i], i, false);

    int current = 0;
    draw_component_entry(t, entries[current], current, true);
    for (;;) {
        const uint16_t key = read_key(t);
        if (key == keys::ESC || key == keys::HOME) {
            g.set_viewport(0, 0, 639, 349, true);
            g.put_image(220, 20, saved);
            saved.reset();
            g.set_colour(colour);
            flush_keys(t);
            return -1;
        }
        if (key == keys::ALT_E) fatal_exit(t, 16);
        if (key == keys::UP || key == keys::DOWN) {
            draw_component_entry(t, entries[current], current, false);
            if (key == keys::UP)
                current = current == 0 ? kComponentEntries - 1 : current - 1;
            else
                current = current == kComponentEntries - 1 ? 0 : current + 1;
            draw_component_entry(t, entries[current], current, true);
            continue;
        }
        const char letter = key == keys::ENTER ? entries[current][1] : char(std::toupper(key & 0xFF));
        for (int i = 0; i < kComponentEntries; ++i) {
            if (letter == 0 || entries[i][1] != letter) continue;
            g.set_fill_style(pc::FillStyle::solid, 0);
            g.bar(8, 10, 224, 70);
            g.set_colour(14);
            g.out_text_xy(58, 46, "PREPARING GRAPH");
            g.out_text_xy(58, 56, "  PLEASE WAIT");
            g.set_viewport(0, 0, 639, 349, true);
            g.set_fill_style(pc::FillStyle::solid, t.wind.bkcolor);
            // The plot is drawn anew over the menu: its image is not put back.
            return i;
        }
    }
}

} // namespace tellux
