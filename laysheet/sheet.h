// The format sheet LAYSHEET prints: the 5888 words of a day record as a
// column of word cells with their meanings, in code page 437.
#pragma once
#include <string>

namespace laysheet {

// The sheet as the printer receives it: 64 lines, each ending in line feed
// then carriage return; tabs are left for the printer to expand.
const std::string& sheet_bytes();

} // namespace laysheet
