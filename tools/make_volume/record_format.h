// The volume's file formats as the generator writes them: the 5888-word day
// record (little-endian, text words in reading order), the derived hourly and
// daily means, K-indices and Ak, and the lines of the yearly K-index file.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "make_volume/field_model.h"

namespace volgen {

constexpr int kRecordWords = 5888;
constexpr int kRecordBytes = kRecordWords * 4;
constexpr int kMinHourMinutes = 54;     // 90 % of an hour
constexpr int kMinDayMinutes = 1296;    // 90 % of a day
constexpr int kMinKMinutes = 120;       // two thirds of a 3-hour interval
constexpr int32_t kMissingK = 999, kMissingAk = 999;

// A text word: four characters, the first at the lowest byte.
int32_t text_word(const char* four);

// Mean of the available values (999999 left out), rounded; missing when fewer
// than `needed` are available.
int32_t mean_of(const int32_t* values, int count, int needed);

// K of a 3-hour interval from the ranges of H and D (nT) with the standard
// boundaries scaled by K9 / 500; kMissingK when too few minutes. In tenths.
int32_t k_value(const float* h, const float* d, int count, int k9_nT);
// Ak from the eight K (in tenths) by the standard a-conversion; kMissingAk
// when one is missing. Sk likewise (sum of K).
int32_t ak_value(const int32_t k_tenths[8]);
int32_t sk_value(const int32_t k_tenths[8]);

// The eight K (tenths) of day `doy`.
std::array<int32_t, 8> day_kvalues(const StationYear& y, int doy);
// The whole record of day `doy` (1-based) of a simulated year.
std::array<int32_t, kRecordWords> day_record(const StationYear& y, int doy);
// Little-endian bytes of a record.
void encode_record(const std::array<int32_t, kRecordWords>& words, uint8_t* out);

// The yearly K-index file: the heading of the observatory network's DKA
// files (the station, its geographic and geomagnetic co-ordinates, the year
// and K9 limit, the column names over the day lines, blank lines between),
// then one line per day; every line 78 characters and CR LF.
constexpr int kKindexHeadingLines = 8;
std::string kindex_line(int year, int doy, const int32_t k_tenths[8]);
std::string kindex_heading(const Station& station, int year);
std::string kindex_file(const StationYear& y);

} // namespace volgen
