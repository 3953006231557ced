// Streams of the data volume that stay open between calls of the readers.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/dos.h"

namespace tellux {

// A day record that does not hold the day its place in the file stands for
// (a damaged day code, garbage, records shifted by a day).
struct DamagedRecord {
    int32_t day = 0;     // day code of the record's place
    int32_t found = 0;   // the day code the record holds
    int16_t file = 0;    // 0 the start month's file (infile[0]), 1 the end month's
};

struct DataState {
    pc::File* data_stream[2] = {nullptr, nullptr}; // start-month and end-month day-record files
    pc::File* current_stream = nullptr;            // the stream read_day stands in: data_stream[0] or [1]
    pc::File* kindex_stream = nullptr;
    const char* bsl_label = nullptr;               // row 2's menu label as last set for a year; null = its name
    // read_day: the record just read, when it was damaged (its values are
    // then missing and its day code is its place's); read_hourly_range:
    // every damaged day of the range, whose slots stay missing.
    std::vector<DamagedRecord> damaged;
};

} // namespace tellux
