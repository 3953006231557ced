// DKA, the observatory network's K-index file: a heading (the station, its
// geographic and geomagnetic co-ordinates, the year and the K9 limit, the
// column names), then one line per day: the date, the day of the year, the
// eight K-indices as whole numbers and their sum SK, -1 for a missing one.
// One file per observatory and year, named as the network names them.
#pragma once
#include <string>

#include "data/day_record.h"
#include "varno/dates.h"

namespace varno {

// "BOU89K.DKA".
std::string dka_file_name(const std::string& obs, int year);

// The heading of a year's file from the first day's record: co-ordinates
// from its words, the K9 limit from the observatory table, the geomagnetic
// co-ordinates of the dipole in the middle of the year.
std::string dka_header(const tellux::DayRecord& first, const std::string& obs, int year);

// "  13-MAR-89   072     5    6    8    9      9    8    7    6       58"
void append_dka_line(const tellux::DayRecord& r, const Date& d, std::string& out);

// A K-value of the record (tenths) as the file's whole K, -1 when missing
// or none.
int dka_k(int32_t tenths);

} // namespace varno
