#pragma once
#include "core/tellux.h"

namespace tellux {

int convert_to_wdc(Tellux& t);   // -1 done or HOME; -2 observatory, -3 month/day selection

} // namespace tellux
