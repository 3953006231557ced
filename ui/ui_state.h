// What the menus and screens remember between calls.
#pragma once
#include <cstdint>

namespace tellux {

struct UiState {
    // HOME screen
    int16_t home_mode = -1;       // mode chosen in the MODE-OUTPUT menu; -1 none
    int16_t home_item = 0;        // item highlighted on entry: the menu used last (0-3)
    int16_t show_choices = 0;     // 0 until the screen first returns or redraws

    // Menus: each reopens on the entry last accepted.
    int16_t obs_item = 0;         // OBSERVATORY menu row, 0-12
    int16_t mode_item = 0;        // MODE-OUTPUT menu entry, 0-5
    int16_t month_item = 0;       // month of the last accepted range, text box
    int16_t plot_month_item = 0;  // the same for the graphic box of the plots
    int16_t graphic_obs_index = 0;  // the plots' OBSERVATORY menu: the entry last accepted
};

} // namespace tellux
