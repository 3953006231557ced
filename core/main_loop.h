#pragma once
#include "core/tellux.h"

namespace tellux {

// The program: start-up, then the endless HOME -> module loop.
[[noreturn]] void tellux_main(pc::Machine& machine);
void start_up(Tellux& t);
int run_text_mode(Tellux& t, int mode);
int run_plot_mode(Tellux& t, int mode);

} // namespace tellux
