// The one way TELLUX ends, and the keyboard poll of long runs.
#pragma once
#include "core/exit_codes.h"
#include "core/tellux.h"

namespace tellux {

// Restores an 80x25 text screen, closes every open stream, prints the exit
// line of the code and ends the program (unwinds to the entry helper).
[[noreturn]] void fatal_exit(Tellux& t, int code);
// Closes every stream but the standard ones and forgets the program's
// stream pointers (data, K-index and output streams).
void close_all_streams(Tellux& t);
// 0 no key; 1 go on; -1 HOME; -2 observatory selection; -3 month/day selection.
int check_interrupt(Tellux& t);

} // namespace tellux
