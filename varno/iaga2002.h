// IAGA-2002, the exchange format of the observatory network: twelve header
// records, comment records, the data header and one data record per time,
// every record 70 characters. Header and comment records hold a label from
// column 2, a value from column 25 and "|" in column 70; data records the
// date, time and day of the year and four values of ten columns each, in
// nT with two decimals (D in minutes of arc), 99999.00 for a missing value.
#pragma once
#include <string>

#include "data/day_record.h"
#include "varno/dates.h"

namespace varno {

enum class Interval { minute, hour, day };

// The data-type letter and its header text: the volume's values are the
// data centre's final issue, so they go out as definitive ("d").
constexpr char kIagaDataTypeLetter = 'd';
extern const char* const kIagaDataType;   // "Definitive"

// "bou19890313dmin.min" for a day of minutes; hourly and daily means go in
// month files, "bou198903dhor.hor" and "bou198903dday.day".
std::string iaga_file_name(const std::string& obs, const Date& d, Interval interval);

// The header of a file from its first day's record: the observatory from
// the table (station name) and from the record (code, latitude from the
// co-latitude, longitude, elevation, source, reported elements).
std::string iaga_header(const tellux::DayRecord& first, const std::string& obs, Interval interval);

// The data records of one day: 1440 minutes (stamped at their start), 24
// hourly means (at the middle of their hour) or the daily mean (at noon).
void append_iaga_records(const tellux::DayRecord& r, const Date& d, Interval interval, std::string& out);

// A value in record units (tenths) as the format's ten columns.
void append_iaga_value(int32_t tenths, bool missing, std::string& out);

// The tests for missing values by interval: minutes and daily means of
// 999999 or more (as the plots and the WDC conversion take them), hourly
// means above 999000 (as TELLUX collects them).
bool missing_value(Interval interval, int32_t v);

// The value of element e at slot i of a day (minute, hour or 0).
int32_t value_at(const tellux::DayRecord& r, Interval interval, int e, int i);
int slots_per_day(Interval interval);

} // namespace varno
