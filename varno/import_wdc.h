// WDC one-minute records read into day records. Each record is one hour of
// one element: co-latitude and east longitude (thousandths of a degree),
// the date with a two-digit year, the element letter, the hour, the IAGA
// code, 60 minute values and the hourly mean in six columns each (whole nT,
// D in tenths of minutes of arc). Two layouts: that of 1993, which TELLUX's
// conversion writes (400 characters with no line end, the origin letter in
// column 25, 99999 missing), and today's (the century digit in column 26,
// P or D in 27, CR LF after each record, 999999 missing); records with or
// without line ends either way.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "varno/import_day.h"

namespace varno {

constexpr int kWdcRecordChars = 400;

// Whether the text begins with what can be a WDC one-minute record.
bool looks_like_wdc(std::string_view text);

// As read_iaga2002: the days of the file appended, or false with *error
// naming the line (records with line ends) or the record and its byte.
bool read_wdc(std::string_view text, std::vector<ImportedDay>& days, std::vector<std::string>& notes,
              ImportError& error);

} // namespace varno
