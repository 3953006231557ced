// Text of the volume as it may leave varno, on the terminal or in a file:
// printable ASCII only. The volume's text words (station, orientation,
// origination, instrumentation), its label and stored names are outside
// input: an escape sequence in them must not reach a terminal, and a byte
// that is no character must not change the width of a fixed-width record.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "data/day_record.h"

namespace varno {

// Bytes 32-126 as they are, every other byte as \xHH.
std::string printable(std::string_view bytes);

// A text word of a record as its code (no NUL fill, no surrounding blanks),
// printable: "RC", "BOU", "\xC9\x83\x07".
std::string printable_word(int32_t text_word);

// The record's orientation word when it is one of the two the volume has,
// "HDZF" or "XYZF"; empty for any other (a damaged record).
std::string known_orientation(const tellux::DayRecord& r);
// "orientation word \"...\" is neither HDZF nor XYZF", the word printable.
std::string orientation_problem(const tellux::DayRecord& r);

} // namespace varno
