// LAYSHEET: prints the one-page sheet of the day-record format.
#pragma once
#include "pc/machine.h"

namespace laysheet {

// The program, from its start screen to its return.
void laysheet_main(pc::Machine& m);

} // namespace laysheet
