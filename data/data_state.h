// Streams of the data volume that stay open between calls of the readers.
#pragma once
#include <cstdint>

#include "pc/dos.h"

namespace tellux {

struct DataState {
    pc::File* data_stream[2] = {nullptr, nullptr}; // start-month and end-month day-record files
    pc::File* current_stream = nullptr;            // the stream read_day stands in: data_stream[0] or [1]
    pc::File* kindex_stream = nullptr;
    const char* bsl_label = nullptr;               // row 2's menu label as last set for a year; null = its name
};

} // namespace tellux
