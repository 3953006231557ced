// The World Data Center one-minute record: one hour of one element, a
// 34-column header, the 60 minute values and the hourly mean; 96 records
// (four elements, hours 00-23 each) make one day. Two layouts:
// - the exchange layout of 1993, which output mode 6 writes: 400 printable
//   characters without a line end, 99999 for a missing value;
// - the layout the data centres use today: the century digit in column 26,
//   "D" (definitive) in column 27, CR LF after each record (402 bytes),
//   999999 for a missing value.
#pragma once
#include <cstdint>

#include "data/day_record.h"

namespace tellux::wdc {

enum class Layout { exchange_1993, current };

constexpr int kRecordBytes = 400;                          // the 1993 layout
constexpr int kHeaderColumns = 34;
constexpr int kRecordsPerDay = 96;
constexpr int kDayBytes = kRecordsPerDay * kRecordBytes;   // 38400
constexpr int32_t kMissingOut = 99999;                     // the 1993 layout's missing value
constexpr int32_t kMissingCurrent = 999999;

constexpr int record_bytes(Layout layout) { return layout == Layout::current ? kRecordBytes + 2 : kRecordBytes; }
constexpr int day_bytes(Layout layout) { return kRecordsPerDay * record_bytes(layout); }

// The four letters of a day in file order and the day-record element
// (0-based) each is taken from. The records of a day are sorted by letter,
// as the format sorts them: D, F, H, Z for an H, D, Z, F record; F, X, Y, Z
// for an X, Y, Z, F record (orientation word beginning with "X").
struct ElementOrder {
    char letter[4];
    int element[4];
};
ElementOrder element_order(const DayRecord& day);

// A value as written: missing (999999 and above) as 99999; D unchanged in
// tenths of a minute of arc; H, X, Y, Z, F from tenths of nT to whole nT,
// halves to the even neighbour by magnitude (125 -> 12, 135 -> 14,
// -126 -> -13, -125 -> -12).
int32_t convert_value(int32_t v, char letter);

// Columns 1-34 of every record of a day: co-latitude, longitude, the date
// (two digits each of year, month, day), the observatory code and "G";
// columns 19-21 (letter and hour) are filled per record. For the current
// layout, set_current_columns puts the century digit of `year` in column 26
// and "D" in column 27.
void build_header(const DayRecord& day, int yy, int mm, int dd, char header[kHeaderColumns]);
void set_current_columns(char header[kHeaderColumns], int year);

// One record: position 0-3 in the day's element order, hour 0-23, into rec
// (record_bytes(layout) bytes): the header, 60 minute values, the hourly
// mean (and CR LF in the current layout).
void format_record(const DayRecord& day, const char header[kHeaderColumns], int position, int hour, char* rec,
                   Layout layout = Layout::exchange_1993);
// The 96 records of a day into out (day_bytes(layout) bytes), in file order.
void format_day(const DayRecord& day, const char header[kHeaderColumns], char* out,
                Layout layout = Layout::exchange_1993);

} // namespace tellux::wdc
