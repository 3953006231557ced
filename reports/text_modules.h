#pragma once
#include "core/tellux.h"

namespace tellux {

int run_mean_hourly_text(Tellux& t);   // mode 5
int run_one_minute_text(Tellux& t);    // mode 4
int run_kindex_text(Tellux& t, int mode);  // mode 3

} // namespace tellux
