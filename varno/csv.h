// CSV for spreadsheets and scripts: a header row, then one row per minute,
// hour or day with its ISO 8601 UTC time and the four elements in nT (D in
// minutes of arc), an empty field for a missing value; and a table of the
// days' K-indices and Ak.
#pragma once
#include <string>

#include "data/day_record.h"
#include "varno/dates.h"
#include "varno/iaga2002.h"

namespace varno {

// "bou19890301-19890331min.csv" (hor, day), "bou19890301-19890331k.csv".
std::string csv_file_name(const std::string& obs, const Date& from, const Date& to, Interval interval);
std::string kindex_csv_file_name(const std::string& obs, const Date& from, const Date& to);

// "time,H,D,Z,F" (or X, Y, Z, F) by the record's orientation.
std::string csv_header(const tellux::DayRecord& first);
// The rows of one day; times as in IAGA-2002: minutes at their start,
// hourly means at the middle of the hour, daily means at noon.
void append_csv_rows(const tellux::DayRecord& r, const Date& d, Interval interval, std::string& out);

// "time,k00,k03,...,k21,ak", one row a day under its ISO 8601 date; kHH is
// the K-index of the three hours from HH:00.
std::string kindex_csv_header();
void append_kindex_csv_row(const tellux::DayRecord& r, const Date& d, std::string& out);

} // namespace varno
