// The two plot modules (output modes 1 and 2). Each returns 1 when it is to
// be run again (a new range, observatory or, for the one-minute plot, B) and
// -1 to go back to the HOME screen.
#pragma once
#include "core/tellux.h"

namespace tellux {

int run_minute_plot_module(Tellux& t);   // mode 1
int run_hourly_plot_module(Tellux& t);   // mode 2

} // namespace tellux
