// What the menus and screens remember between calls.
#pragma once
#include <cstdint>

namespace tellux {

struct UiState {
    int16_t home_mode = -1;   // mode chosen in the MODE-OUTPUT menu (HOME screen)
};

} // namespace tellux
