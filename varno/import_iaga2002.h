// IAGA-2002 one-minute files read into day records: the twelve header
// records and the comments (DECBAS, K9-limit, instrumentation), the data
// header, one data record per minute; one day or more, in time order.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "varno/import_day.h"

namespace varno {

// Whether the text begins as an IAGA-2002 file does (" Format ... IAGA-2002").
bool looks_like_iaga2002(std::string_view text);

// The days of a file appended to `days`; notes get what the reader did or
// found that is no fault (a file that ends before the last minute of its
// day, a baseline applied). false with *error at the first place where the
// file is not what it claims; `days` then holds nothing of it.
bool read_iaga2002(std::string_view text, std::vector<ImportedDay>& days, std::vector<std::string>& notes,
                   ImportError& error);

} // namespace varno
