// The day record of the data volume: 5888 little-endian signed 32-bit words.
#pragma once
#include <cstdint>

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

struct DayRecord {
    int32_t w[kDayWords] = {};
    int32_t minute(int element, int minute_of_day) const { return w[word::minutes + element * 1440 + minute_of_day]; }
    int32_t hour(int element, int hour_of_day) const { return w[word::hourly + element * 24 + hour_of_day]; }
    int32_t daily_mean(int element) const { return w[word::daily + element]; }
    int32_t kvalue(int period) const { return w[word::kvalues + period]; }
    int32_t day_code() const { return w[word::day_code]; }
};

} // namespace tellux
