// The World Data Center one-minute record: 400 printable characters a
// record, one hour of one element; 96 records (D, F, H, Z, hours 00-23
// each) make one day.
#pragma once
#include <cstdint>

#include "data/day_record.h"

namespace tellux::wdc {

constexpr int kRecordBytes = 400;
constexpr int kHeaderColumns = 34;
constexpr int kRecordsPerDay = 96;
constexpr int kDayBytes = kRecordsPerDay * kRecordBytes;   // 38400
constexpr int32_t kMissingOut = 99999;

// The letters in file order and the day-record element (0-based) each is
// taken from, whatever the record's orientation word says.
constexpr char kLetters[4] = {'D', 'F', 'H', 'Z'};
constexpr int kElementOf[4] = {1, 3, 0, 2};

// A value as written: missing (999999 and above) as 99999; D unchanged in
// tenths of a minute of arc; F, H, Z from tenths of nT to whole nT with
// halves to the even neighbour (125 -> 12, 135 -> 14).
int32_t convert_value(int32_t v, char letter);

// Columns 1-34 of every record of a day: co-latitude, longitude, the date
// (two digits each of year, month, day), the observatory code and "G";
// columns 19-21 (letter and hour) are filled per record.
void build_header(const DayRecord& day, int yy, int mm, int dd, char header[kHeaderColumns]);

// One record: letter position 0-3 (D F H Z), hour 0-23, into rec
// (kRecordBytes bytes): the header, 60 minute values, the hourly mean.
void format_record(const DayRecord& day, const char header[kHeaderColumns], int position, int hour, char* rec);
// The 96 records of a day into out (kDayBytes bytes), in file order.
void format_day(const DayRecord& day, const char header[kHeaderColumns], char* out);

} // namespace tellux::wdc
