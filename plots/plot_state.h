// State shared by the plot modules; unused until they are built.
#pragma once
#include <cstdint>

namespace tellux {

struct PlotState {
    int16_t scale_mode = 0;
    int16_t user_scale_step = 0;
};

} // namespace tellux
