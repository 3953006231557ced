// The plot side as far as the text screens need it: the message about a
// missing graphics adapter, the observatory map, and the entries of the two
// plot modules.
#include "plots/plots.h"

#include "core/fatal_exit.h"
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

// The pictures come with the plots; until then the pages stay as the mode
// set left them (cleared) and the palette is the standard one.
void show_startup_picture(Tellux&, int) {}
void show_map_picture(Tellux&, int) {}

int view_map(Tellux& t, int) {
    auto& con = t.pc.console;
    const int mode = con.bios_video_mode();
    if (t.graphics_available != 1) {
        show_graphics_missing(t);
        return -1;
    }
    if (mode < pc::kModeEga640x350) t.pc.set_video_mode(pc::kModeEga640x350);
    con.bios_set_video_mode(pc::kModeEga640x350);
    const auto palette = t.pc.ega.palette;
    show_map_picture(t, 0);
    flush_keys(t);
    if (read_key(t) == keys::ALT_E) fatal_exit(t, 26);
    con.bios_set_video_mode(mode);
    t.pc.ega.palette = palette;
    return 1;
}

// The plot modules come with the plots: until then each leads back to HOME.
int run_minute_plot_module(Tellux&) { return -1; }
int run_hourly_plot_module(Tellux&) { return -1; }

} // namespace tellux
