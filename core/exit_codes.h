// The two tables of exit codes: user exits 0-29, system errors 100-131.
#pragma once
#include <string>

namespace tellux {

const char* exit_prefix(int code);   // by range: below 100 the user prefix
const char* exit_text(int code);     // the code's text; "UNKNOWN" outside both tables
std::string exit_line(int code);     // "%s %s\r\n"

} // namespace tellux
