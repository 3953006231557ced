// TELLUX's spine: start-up, the endless HOME -> module loop and the two
// dispatchers that prepare the screen and the data files for a module.
#include "core/main_loop.h"

#include <memory>

#include "convert/wdc.h"
#include "core/fatal_exit.h"
#include "core/preferences.h"
#include "data/readers.h"
#include "data/volume.h"
#include "plots/plot_modules.h"
#include "plots/plots.h"
#include "reports/text_modules.h"
#include "ui/date_range.h"
#include "ui/home.h"
#include "ui/menus.h"
#include "ui/toolkit.h"

namespace tellux {

namespace {

// The graphics library's own mode set: 640x350, 16 colours, two pages,
// drawing on page 1 while page 0 is shown.
void enter_plot_graphics(Tellux& t) {
    auto& g = t.pc.graphics;
    g.set_graphics_mode();
    g.set_viewport(0, 0, 639, 349, false);
    g.set_colour(t.wind.errorcolor);
    g.set_active_page(1);
    g.set_visual_page(0);
}

// Back to the 80x25 colour text mode the program started in.
void leave_graphics(Tellux& t) { t.pc.graphics.restore_text_mode(); }

// After an interruption of the conversion the user goes where the dialog
// said: the observatory menu (-2) or the month/day selection (-3). ESC there
// keeps the selection and the conversion runs again with it.
void reselect_for_conversion(Tellux& t, int result) {
    t.wind.top = 2;
    if (result == -2) {
        t.wind.left = 14;
        observatory_menu(t, t.home_obs_text);
    } else if (result == -3) {
        // ESC in the day box goes back to the month list over the
        // interrupted conversion's screen.
        ScreenSave screen;
        save_screen(t, screen);
        t.wind.left = 30;
        choose_date_range(t, screen);
    }
    close_all_streams(t);
}

} // namespace

void start_up(Tellux& t) {
    auto& con = t.pc.console;
    t.screen_rows = 25;
    t.sel.start = 0;
    load_preferences(t);
    check_data_volume(t, 0);
    t.wind.border = 1;
    t.sel.start_month = -1;

    auto& g = t.pc.graphics;
    if (g.register_driver() != pc::GraphicsError::none) fatal_exit(t, 111);
    const pc::Adapter adapter = g.detect();
    con.set_window(1, 1, 80, t.screen_rows);
    con.clear();
    if (adapter == pc::Adapter::ega_colour) {
        g.init(adapter);
        if (g.result() != pc::GraphicsError::none) fatal_exit(t, 112);
        t.graphics_available = 1;
    } else {
        show_graphics_missing(t);
    }

    if (t.startup_picture && t.graphics_available == 1) {
        g.set_colour(14);
        const pc::Palette palette = g.palette();
        con.bios_set_video_mode(pc::kModeEga640x350);
        show_startup_picture(t, 0);
        flush_keys(t);
        g.set_all_palette(palette);
        read_key(t);
        con.bios_set_video_mode(pc::kModeEga640x350);
    }
    if (t.graphics_available == 1) g.restore_text_mode();

    title_screen(t, 0);
    clear_body(t);
    t.wind.border = 1;
}

int run_text_mode(Tellux& t, int mode) {
    auto& con = t.pc.console;
    int result = -6;
    t.wind.top = 2;
    do {
        title_screen(t, 0);
        t.wind.left = 20;
        // A data file missing from the volume has been reported by the
        // opener; the module is not run and the user goes back to HOME.
        switch (mode) {
        case 6:
            for (;;) {
                if (open_range_files(t) < 0) {
                    result = -1;
                    break;
                }
                con.set_window(1, 2, 80, 24);
                t.wind.left = 20;
                con.clear();
                result = convert_to_wdc(t);
                if (result >= -1) break;
                reselect_for_conversion(t, result);
            }
            break;
        case 3:
            if (open_kindex_file(t) < 0) {
                result = -1;
                break;
            }
            result = run_kindex_text(t, 3);
            open_kindex_file(t);
            break;
        case 5:
            result = open_range_files(t) < 0 ? -1 : run_mean_hourly_text(t);
            break;
        default:
            result = open_range_files(t) < 0 ? -1 : run_one_minute_text(t);
            break;
        }
        con.clear();
    } while (result > -1);
    return result;
}

int run_plot_mode(Tellux& t, int mode) {
    int result = -6;
    do {
        if (open_range_files(t) < 0) return -1;   // reported by the opener
        enter_plot_graphics(t);
        if (mode == 2) {
            do result = run_hourly_plot_module(t);
            while (result == 1);
        } else {
            result = run_minute_plot_module(t);
        }
        leave_graphics(t);
    } while (result > -1);
    return result;
}

void tellux_main(pc::Machine& machine) {
    // The state of the run lives as long as the run: the program never
    // returns from here, it ends through fatal_exit.
    auto t = std::make_unique<Tellux>(machine);
    start_up(*t);
    int mode = -1;
    for (;;) {
        while (home_screen(*t, mode) == 1) {
        }
        clear_body(*t);
        if (mode >= 3)
            run_text_mode(*t, mode);
        else if (t->graphics_available == 1)
            run_plot_mode(*t, mode);
        else
            show_graphics_missing(*t);
        close_all_streams(*t);
    }
}

} // namespace tellux
