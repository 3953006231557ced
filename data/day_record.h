// The day record of the data volume: 5888 little-endian signed 32-bit words.
#pragma once
#include <cstdint>
#include <string>

namespace tellux {

constexpr int kDayWords = 5888;
constexpr int kDayBytes = kDayWords * 4;   // 23552
constexpr int32_t kMissing = 999999;

// Word indexes, 0-based.
namespace word {
constexpr int station_id = 0, day_code = 1, colatitude = 2, longitude = 3, elevation = 4,
              orientation = 5, origination = 6, d_conversion = 7, quality = 8, instrument = 9;
constexpr int minutes = 16;        // element e at minutes + e * 1440
constexpr int hourly = 5776;       // element e at hourly + e * 24
constexpr int daily = 5872;        // element e at daily + e
constexpr int kvalues = 5876;      // eight values, tenths
constexpr int ak = 5884;
} // namespace word

// Byte offsets of the blocks, for readers that position in a file.
constexpr long kMinuteBlockOffset = 64;        // + e * 5760
constexpr long kHourlyBlockOffset = 23104;     // + e * 96
constexpr int kHourlyPartWords = 110;          // hourly, daily means, K, Ak and one reserved word

struct DayRecord {
    int32_t w[kDayWords] = {};
    int32_t minute(int element, int minute_of_day) const { return w[word::minutes + element * 1440 + minute_of_day]; }
    int32_t hour(int element, int hour_of_day) const { return w[word::hourly + element * 24 + hour_of_day]; }
    int32_t daily_mean(int element) const { return w[word::daily + element]; }
    int32_t kvalue(int period) const { return w[word::kvalues + period]; }
    int32_t ak() const { return w[word::ak]; }
    int32_t day_code() const { return w[word::day_code]; }
};

// Words as they lie in the file: least significant byte first, whatever the
// host's byte order.
inline int32_t decode_word(const uint8_t* b) {
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}
inline void encode_word(int32_t v, uint8_t* b) {
    const uint32_t u = uint32_t(v);
    b[0] = uint8_t(u);
    b[1] = uint8_t(u >> 8);
    b[2] = uint8_t(u >> 16);
    b[3] = uint8_t(u >> 24);
}
// Decodes `count` words read as raw bytes into `words`, in place (words may
// hold the raw bytes themselves).
void decode_words(int32_t* words, int count);
void decode_day_record(const uint8_t* bytes, DayRecord& record);

// Text words: four characters, the first at the lowest byte. The pad in front
// of a station code and the fill of short codes may be blank or NUL; a NUL is
// never printed.
char word_char(int32_t text_word, int index);           // character 0-3 as stored
std::string word_text(int32_t text_word);               // four characters, NUL shown as a blank
std::string word_code(int32_t text_word);               // without NULs and surrounding blanks ("RC", "BOU")
std::string station_code(const DayRecord& record);      // characters 2-4 of the station id, printable
char orientation_letter(const DayRecord& record);       // first letter of the orientation word

// The readers' tests for missing values.
inline bool hourly_missing_for_collection(int32_t v) { return v > 999000; }   // collected as 999999
inline bool plot_missing(int32_t v) { return v >= kMissing; }                 // plots, WDC conversion
inline bool text_missing(int32_t v) { return v == kMissing; }                 // text pages
inline bool kvalue_missing(int32_t v) { return v >= 100; }
inline bool ak_missing(int32_t v) { return v >= 500; }

} // namespace tellux
