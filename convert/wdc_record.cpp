// Building WDC one-minute records from a day record.
#include "convert/wdc_record.h"

#include <cstdio>
#include <cstring>

namespace tellux::wdc {

namespace {

constexpr char kHourLabel[24][3] = {"00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11",
                                    "12", "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23"};

constexpr ElementOrder kHdzfOrder = {{'D', 'F', 'H', 'Z'}, {1, 3, 0, 2}};
constexpr ElementOrder kXyzfOrder = {{'F', 'X', 'Y', 'Z'}, {3, 0, 1, 2}};

// The first `width` characters of a printf conversion, blank-padded when it
// is shorter.
void put_printf(char* at, int width, const char* fmt, long value) {
    char text[32];
    std::snprintf(text, sizeof text, fmt, value);
    const size_t n = std::strlen(text);
    for (int i = 0; i < width; ++i) at[i] = size_t(i) < n ? text[i] : ' ';
}

// The digits of a value with its sign in front: a blank or "-" when
// `blank_for_plus`, else only the "-" of a negative value. Returns the length.
template <bool blank_for_plus>
int signed_text(int32_t value, char text[12]) {
    int n = 0;
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    char digits[10];
    int nd = 0;
    do {
        digits[nd++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) text[n++] = '-';
    else if constexpr (blank_for_plus) text[n++] = ' ';
    while (nd > 0) text[n++] = digits[--nd];
    return n;
}

// Six columns, right-aligned.
void put_right(char* at, const char* text, int n) {
    const int pad = n < 6 ? 6 - n : 0;
    for (int i = 0; i < pad; ++i) at[i] = ' ';
    for (int i = pad; i < 6; ++i) at[i] = text[i - pad];
}

// The 1993 layout: the first six characters of "% 6ld", a blank or minus
// sign before the digits; a longer text is cut, as it always was.
void put_value_1993(char* at, int32_t value) {
    char text[12];
    put_right(at, text, signed_text<true>(value, text));
}

// The current layout: six columns holding the value with its minus sign,
// 999999 for a missing one and for one the columns cannot hold.
void put_value_current(char* at, int32_t v, char letter) {
    const int32_t value = v >= kMissing ? kMissingCurrent : convert_value(v, letter);
    char text[12];
    if (value < -99999 || value > 999998) {
        std::memcpy(at, "999999", 6);
        return;
    }
    put_right(at, text, signed_text<false>(value, text));
}

} // namespace

ElementOrder element_order(const DayRecord& day) {
    return orientation_letter(day) == 'X' ? kXyzfOrder : kHdzfOrder;
}

int32_t convert_value(int32_t v, char letter) {
    if (v >= kMissing) return kMissingOut;
    if (letter == 'D') return v;
    // The rule is built for positive tenths (add 5 or 4 by the parity of
    // v / 10, then truncate: halves to even); a negative value is rounded
    // by its magnitude in the same way, so -12.6 nT is -13, not -12.
    const uint32_t magnitude = v < 0 ? 0u - uint32_t(v) : uint32_t(v);   // up to 2^31, room for + 5
    const uint32_t rounded = (magnitude + ((magnitude / 10) % 2 != 0 ? 5 : 4)) / 10;
    return v < 0 ? -int32_t(rounded) : int32_t(rounded);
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

void set_current_columns(char header[kHeaderColumns], int year) {
    const int century = year < 0 ? 0 : year / 100 % 10;   // 1989 -> 9, 2014 -> 0
    header[25] = char('0' + century);
    header[26] = 'D';
}

void format_record(const DayRecord& day, const char header[kHeaderColumns], int position, int hour, char* rec,
                   Layout layout) {
    const ElementOrder order = element_order(day);
    const char letter = order.letter[position];
    const int element = order.element[position];
    std::memcpy(rec, header, kHeaderColumns);
    rec[18] = letter;
    rec[19] = kHourLabel[hour][0];
    rec[20] = kHourLabel[hour][1];
    char* value = rec + kHeaderColumns;
    if (layout == Layout::current) {
        for (int minute = 0; minute < 60; ++minute, value += 6)
            put_value_current(value, day.minute(element, hour * 60 + minute), letter);
        put_value_current(value, day.hour(element, hour), letter);
        rec[kRecordBytes] = '\r';
        rec[kRecordBytes + 1] = '\n';
        return;
    }
    for (int minute = 0; minute < 60; ++minute, value += 6)
        put_value_1993(value, convert_value(day.minute(element, hour * 60 + minute), letter));
    put_value_1993(value, convert_value(day.hour(element, hour), letter));
}

void format_day(const DayRecord& day, const char header[kHeaderColumns], char* out, Layout layout) {
    const int bytes = record_bytes(layout);
    for (int position = 0; position < 4; ++position)
        for (int hour = 0; hour < 24; ++hour)
            format_record(day, header, position, hour, out + (position * 24 + hour) * bytes, layout);
}

} // namespace tellux::wdc
