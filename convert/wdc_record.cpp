// Building WDC one-minute records from a day record.
#include "convert/wdc_record.h"

#include <cstdio>
#include <cstring>

namespace tellux::wdc {

namespace {

constexpr char kHourLabel[24][3] = {"00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11",
                                    "12", "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23"};

// The first `width` characters of a printf conversion, blank-padded when it
// is shorter.
void put_printf(char* at, int width, const char* fmt, long value) {
    char text[32];
    std::snprintf(text, sizeof text, fmt, value);
    const size_t n = std::strlen(text);
    for (int i = 0; i < width; ++i) at[i] = size_t(i) < n ? text[i] : ' ';
}

// The first six characters of "% 6ld": a blank or minus sign before the
// digits, blanks in front up to six characters; a longer text is cut.
void put_value(char* at, int32_t value) {
    char text[12];
    int n = 0;
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    char digits[10];
    int nd = 0;
    do {
        digits[nd++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    text[n++] = value < 0 ? '-' : ' ';
    while (nd > 0) text[n++] = digits[--nd];
    const int pad = n < 6 ? 6 - n : 0;
    for (int i = 0; i < pad; ++i) at[i] = ' ';
    for (int i = pad; i < 6; ++i) at[i] = text[i - pad];
}

} // namespace

int32_t convert_value(int32_t v, char letter) {
    if (v >= kMissing) return kMissingOut;
    if (letter == 'D') return v;
    const int32_t q = v / 10;
    const int32_t t = v + (q % 2 != 0 ? 5 : 4);
    return t / 10;
}

void build_header(const DayRecord& day, int yy, int mm, int dd, char header[kHeaderColumns]) {
    std::memset(header, ' ', kHeaderColumns);
    put_printf(header + 0, 6, "%06ld", long(day.w[word::colatitude]));
    put_printf(header + 6, 6, "%06ld", long(day.w[word::longitude]));
    put_printf(header + 12, 2, "%02ld", long(yy));
    put_printf(header + 14, 2, "%02ld", long(mm));
    put_printf(header + 16, 2, "%02ld", long(dd));
    // The station word holds a pad character and the code (bytes 1-3).
    const uint32_t id = uint32_t(day.w[word::station_id]);
    for (int i = 0; i < 3; ++i) {
        const char c = char((id >> (8 * (i + 1))) & 0xFF);
        header[21 + i] = c >= 32 && c < 127 ? c : ' ';
    }
    header[24] = 'G';
}

void format_record(const DayRecord& day, const char header[kHeaderColumns], int position, int hour, char* rec) {
    const char letter = kLetters[position];
    const int element = kElementOf[position];
    std::memcpy(rec, header, kHeaderColumns);
    rec[18] = letter;
    rec[19] = kHourLabel[hour][0];
    rec[20] = kHourLabel[hour][1];
    char* value = rec + kHeaderColumns;
    for (int minute = 0; minute < 60; ++minute, value += 6)
        put_value(value, convert_value(day.minute(element, hour * 60 + minute), letter));
    put_value(value, convert_value(day.hour(element, hour), letter));
}

void format_day(const DayRecord& day, const char header[kHeaderColumns], char* out) {
    for (int position = 0; position < 4; ++position)
        for (int hour = 0; hour < 24; ++hour)
            format_record(day, header, position, hour, out + (position * 24 + hour) * kRecordBytes);
}

} // namespace tellux::wdc
