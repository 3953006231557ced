// varno's command line: the commands, their options and help, and the exit
// status (0 done, 1 problems found or nothing to do, 2 a usage or read error).
#pragma once
#include <string>
#include <vector>

#include "varno/io.h"

namespace varno {

extern const char* const kVersion;

// args[0] is the program's name.
int run(const std::vector<std::string>& args, Io& io);

} // namespace varno
