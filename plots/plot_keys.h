// What the two plot modules do alike on a key: the rescale dialog, the
// printout and the PCX save of the page shown, the way to a help or flow
// screen in text mode and back.
#pragma once
#include <cstdint>

#include "core/tellux.h"
#include "plots/plot_state.h"

namespace tellux {

// The letter a key stands for in the key loops: its ASCII byte in upper case.
char plot_key_letter(uint16_t key);

// How a module's rescale dialog looks and ends.
struct RescaleLook {
    int bar_fill;              // fill of the top bar and the read-out box
    int readout_colour;        // -1: the drawing colour in force
    const char* closing;       // the message before the redraw
};
// The rescale dialog on the visual page; `expanded_d` when the page shows
// the D component alone, whose steps go by 6. Leaves the hidden page active
// (state.active_page toggled back to it) for the caller's redraw.
void rescale_dialog(Tellux& t, PlotState& state, const RescaleLook& look, bool expanded_d);

// P: the visual page to the printer of the preferences, rows first_row to
// last_row; a pixel of colour `background` stays paper. The dump is one
// whole printout. A printer fault met meanwhile cannot be shown on the
// graphics screen: it is shown after the dump, on the plot's text screen
// (the key bars standing in for the page), and true is returned: the
// caller then sets its graphics pages up again.
bool print_plot_page(Tellux& t, PlotState& state, int last_row, int background);

// The damaged day records of t.data.damaged that the plot modules have not
// told yet (each is told once, until the way back to HOME), in the
// damaged-record pop-up on the plot's text screen; ALT-E there ends the
// program with alt_e_code. True when the pop-up was shown: the caller then
// sets its graphics pages up again.
// `one` and `many` say what the plot does about one day or several.
bool tell_damaged_days(Tellux& t, const PlotState& state, const char* one, const char* many, int alt_e_code);
// The plot left for HOME: days told are told again in the next plot.
void forget_damaged_days(Tellux& t);

// S: the visual page as a PCX picture under a new unique name; the message
// of a failure stays `pause_seconds`.
void save_plot_page(Tellux& t, PlotState& state, double pause_seconds);

// The text screen a help or flow screen is drawn on, and the graphics mode
// again afterwards (standard palette, both pages cleared, page 0 active and
// shown) with the "RESTORING SYSTEM" message.
void leave_plot_graphics(Tellux& t);
void restore_plot_graphics(Tellux& t);

} // namespace tellux
