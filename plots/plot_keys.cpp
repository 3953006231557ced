// The keys both plot modules answer alike: R, P, S and the way out to a text
// screen and back.
#include "plots/plot_keys.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "core/fatal_exit.h"
#include "data/readers.h"
#include "plots/screen_dump.h"
#include "plots/pcx.h"
#include "plots/plot_page.h"
#include "reports/output_file.h"
#include "ui/toolkit.h"

namespace tellux {

char plot_key_letter(uint16_t key) { return char(std::toupper(key & 0xFF)); }

void rescale_dialog(Tellux& t, PlotState& state, const RescaleLook& look, bool expanded_d) {
    auto& g = t.pc.graphics;
    PlotGlobals& p = t.plot;
    g.set_fill_style(pc::FillStyle::solid, look.bar_fill);
    char text[64];
    std::snprintf(text, sizeof text, " %c / %c to change scaling: any key to continue", 24, 25);
    show_top_bar_message(t, state.active_page, text, 0, 160, 8);
    g.set_text_justify(pc::HorizontalJustify::left, pc::VerticalJustify::bottom);
    t.pc.console.print("\a");
    g.set_active_page(state.visual_page);

    uint16_t key = 0;   // the first pass has none
    for (;;) {
        int16_t& step = p.user_scale_step;
        if (!expanded_d) {
            if (key == keys::UP && step < 2000) step += 3;
            if (key == keys::DOWN && step >= 3) step -= 3;
            p.scale_mode = kScaleUser;
            if (step == 0) {
                std::snprintf(text, sizeof text, "AUTO");
                p.scale_mode = kScaleAuto;
            } else {
                // The full height of a box in nT.
                std::snprintf(text, sizeof text, "%4d", step * (state.trace_count == 4 ? 6 : 20));
            }
        } else {
            // D is drawn at a sixth of the nT scale or so: its steps go by 6
            // from 3, and 3 is its AUTO.
            p.scale_mode = kScaleUser;
            if (step < 9) step = 3;
            if (key == keys::UP && step < 2000) step += 6;
            if (key == keys::DOWN && step > 8) step -= 6;
            if (step < 9) {
                step = 3;
                std::snprintf(text, sizeof text, "AUTO");
                p.scale_mode = kScaleAuto;
            } else {
                std::snprintf(text, sizeof text, "%4d", ((step + 3) / 6) * 20);
            }
        }
        g.bar(116, 0, 156, 8);
        if (look.readout_colour >= 0) g.set_colour(look.readout_colour);
        g.out_text_xy(120, 8, text);
        state.scale_mode_shown = p.scale_mode;

        key = read_key(t);
        if (key == keys::ALT_E) fatal_exit(t, 7);
        if (key != keys::UP && key != keys::DOWN) break;
    }

    flush_keys(t);
    g.set_fill_style(pc::FillStyle::solid, t.wind.bkcolor);
    show_top_bar_message(t, state.active_page, look.closing, 0, 230, 8);
    g.set_active_page(state.active_page);
}

namespace {
// The text screen that stands in for a plot page while a pop-up is up.
void plot_text_screen(Tellux& t, const PlotState& state) {
    leave_plot_graphics(t);
    show_plot_key_bars_text(t, state.plot_kind == kMinutePage ? 12 : 13, state.trace_count);
}

// What was done stays in the top bar of the page shown until the next key,
// which is left for the key loop; then the key bar is back.
void show_done_until_key(Tellux& t, PlotState& state, const char* text) {
    auto& g = t.pc.graphics;
    show_top_bar_message(t, state.active_page, text, 0, 20, 8);   // the page shown: the other one
    t.pc.keyboard.wait();
    g.set_active_page(state.visual_page);
    draw_top_key_bar(t, t.plot.scale_mode);
    g.set_active_page(state.active_page);
}

} // namespace

bool print_plot_page(Tellux& t, PlotState& state, int last_row, int background) {
    auto& g = t.pc.graphics;
    state.active_page = state.visual_page;
    const bool laser = t.printer_type == 1;
    show_top_bar_message(t, state.active_page ^ 1,
                         laser ? "Printing Screen to Laser Printer!" : "Printing Screen to Dot-Matrix Printer!", 0,
                         192, 8);
    g.set_active_page(state.visual_page);
    if (laser)
        dump_screen_laserjet(t, 9, last_row, background);
    else
        dump_screen_epson(t, 9, last_row, background);
    draw_top_key_bar(t, t.plot.scale_mode);
    state.active_page ^= 1;
    g.set_active_page(state.active_page);
    // The printout is whole now: a print command that failed says so here,
    // not at the next key.
    t.pc.printer.end_job();
    const std::vector<std::string> faults = t.pc.printer.take_untold_faults();
    if (faults.empty()) {
        show_done_until_key(t, state, laser ? " PLOT sent to the Laser Printer (PRN)" : " PLOT sent to the Dot-Matrix Printer (PRN)");
        return false;
    }
    plot_text_screen(t, state);
    for (const std::string& fault : faults) show_printer_fault(t, fault);
    return true;
}

bool tell_damaged_days(Tellux& t, const PlotState& state, const char* one, const char* many, int alt_e_code) {
    std::vector<DamagedRecord> untold;
    for (const DamagedRecord& r : t.data.damaged) {
        const std::pair<std::string, int32_t> day{t.sel.infile[r.file], r.day};
        auto& told = t.plot.damaged_days_told;
        if (std::find(told.begin(), told.end(), day) != told.end()) continue;
        told.push_back(day);
        untold.push_back(r);
    }
    if (untold.empty()) return false;
    plot_text_screen(t, state);
    const std::vector<DamagedRecord> read = t.data.damaged;
    t.data.damaged = untold;
    show_damaged_records(t, untold.size() == 1 ? one : many, DamageAnswer::any_key, alt_e_code);
    t.data.damaged = read;
    return true;
}

void forget_damaged_days(Tellux& t) { t.plot.damaged_days_told.clear(); }

void save_plot_page(Tellux& t, PlotState& state, double pause_seconds) {
    auto& g = t.pc.graphics;
    state.active_page = state.visual_page;
    const int shown = state.visual_page;
    bool saved = false;
    // Kind 7 shows no dialog: 1 names a new empty file in out_file, 0 means
    // nothing may be written: all 25 letters of the month are taken, or
    // the drive refused the file (read-only, not there), which is the
    // failed open of a picture file.
    if (select_output_file(t, 7, 0, 0) != 1) {
        show_top_bar_message(t, shown ^ 1,
                             t.reports.create_class == CreateClass::exists
                                 ? " No free picture file name left on the output drive!!"
                                 : " Unable to open output picture file!!",
                             1, 20, 8);
        g.set_active_page(shown);
        wait_seconds(t, pause_seconds);
    } else {
        char text[128];
        std::snprintf(text, sizeof text, " Saving PLOT to    %s    graphics file!", t.sel.out_file);
        show_top_bar_message(t, shown ^ 1, text, 1, 20, 8);
        t.pc.present();   // the message stands while the file is written
        g.set_active_page(shown);
        const int written = write_screen_pcx(t, 0, 0, 639, 349, t.sel.out_file, shown);
        if (written != 1) {
            // The empty file that reserved the name must not pass for a
            // saved picture.
            if (written == -1) t.pc.dos.remove(t.sel.out_file);
            draw_top_key_bar(t, t.plot.scale_mode);
            show_top_bar_message(t, shown ^ 1,
                                 written == -1 ? " Unable to open output picture file!!"
                                               : " Unable to write output picture file!! (disk full?)",
                                 0, 20, 8);
            wait_seconds(t, pause_seconds);
        }
        saved = written == 1;
    }
    draw_top_key_bar(t, t.plot.scale_mode);
    state.active_page ^= 1;
    g.set_active_page(state.active_page);
    t.pc.console.print("\a\a");
    if (saved) {
        note_saved_file(t, t.sel.out_file);
        const std::string done = std::string(" PLOT saved as ") + t.sel.out_file;
        show_done_until_key(t, state, done.c_str());
    }
}

void leave_plot_graphics(Tellux& t) { t.pc.graphics.restore_text_mode(); }

void restore_plot_graphics(Tellux& t) {
    auto& g = t.pc.graphics;
    g.set_graphics_mode();
    g.set_active_page(0);
    g.set_visual_page(0);
    g.out_text_xy(250, 120, "   PLEASE WAIT");
    g.out_text_xy(250, 135, "RESTORING  SYSTEM");
}

} // namespace tellux
