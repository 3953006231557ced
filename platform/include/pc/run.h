// The entry helper both programs run through: pick the front end from the
// PC's settings, run the program, turn its end into a clean process exit.
#pragma once
#include <functional>

#include "pc/machine.h"

namespace pc {

// Runs program_main on a machine configured from the environment and gives
// the exit status: 0 however the program ended, 1 when no display could be
// set up, the program failed inside or the screenshot asked for
// (TELLUX_SCREENSHOT) could not be written. The display is restored and the
// program's standard output is written to the real one. SIGTERM, SIGHUP and
// SIGINT end the program from the start of the call to the end of the
// process; one that comes after the call returned ends the process at once
// with the status it returned. SIGXFSZ is ignored (a write past a file-size
// limit fails).
int run_program(const std::function<void(Machine&)>& program_main);

} // namespace pc
