// Streams of the data volume that stay open between calls of the readers.
#pragma once
#include "pc/dos.h"

namespace tellux {

struct DataState {
    pc::File* data_stream[2] = {nullptr, nullptr}; // start-month and end-month day-record files
    pc::File* current_stream = nullptr;            // the stream read_day stands in
    pc::File* kindex_stream = nullptr;
};

} // namespace tellux
