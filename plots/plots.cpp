// The plot side as far as every screen needs it: the message about a
// missing graphics adapter, the built-in pictures and the map key (V).
#include "plots/plots.h"

#include "core/fatal_exit.h"
#include "plots/pcx.h"
#include "plots/pictures.h"
#include "ui/toolkit.h"

namespace tellux {

void show_graphics_missing(Tellux& t) {
    drop_shadow(t, 20, 6, 37, 12, 0, 0);
    frame_window(t, " GRAPHIC'S SYSTEM MESSAGE ", " Press \"ENTER\" to continue", 20, 6, 38, 12);
    t.pc.console.print(" This program was unable to find the\r\n appropriate GRAPHICS ADAPTER.   You\r\n"
                       " may continue with the text oriented\r\n portion of this program.   You will\r\n"
                       " not be able to access the graphics-\r\n");
    t.pc.console.print(" oriented functions.  (Plots and the\r\n Observatory map).\r\n\n"
                       " An EGA color graphic card with 256k\r\n of memory  or  a VGA color card are\r\n"
                       " needed.");
    read_key(t);
}

// The built-in pictures are the program's own bytes, so they always read.
// Their words are recorded with them, as drawn texts are.
namespace {
void show_picture(Tellux& t, const DecodedPcx& picture, std::span<const pc::PageText> texts, int page) {
    picture.show(t.pc.ega, page);
    for (const pc::PageText& text : texts) t.pc.graphics.record_text(page, text);
}
} // namespace

void show_startup_picture(Tellux& t, int page) {
    static const DecodedPcx picture(startup_picture());
    show_picture(t, picture, startup_picture_texts(), page);
}

void show_map_picture(Tellux& t, int page) {
    static const DecodedPcx picture(map_picture());
    show_picture(t, picture, map_picture_texts(), page);
}

// The map on graphics page 0 until a key, from a text screen or a plot
// alike; the video mode and palette are given back as they were.
int view_map(Tellux& t, int) {
    auto& con = t.pc.console;
    auto& g = t.pc.graphics;
    const int mode = con.bios_video_mode();
    if (t.graphics_available != 1) {
        show_graphics_missing(t);
        return -1;
    }
    if (mode < pc::kModeEga640x350) g.set_graphics_mode();
    con.bios_set_video_mode(pc::kModeEga640x350);
    const pc::Palette palette = g.palette();
    g.set_background_colour(0);
    show_map_picture(t, 0);
    flush_keys(t);
    if (read_key(t) == keys::ALT_E) fatal_exit(t, 26);
    con.bios_set_video_mode(mode);
    g.set_all_palette(palette);
    return 1;
}

} // namespace tellux
