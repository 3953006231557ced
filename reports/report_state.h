// The current output file.
#pragma once
#include "pc/dos.h"

namespace tellux {

struct ReportState {
    int out_handle = -1;
    pc::File* out_stream = nullptr;   // text stream on out_handle (kinds 3 and 5)
};

} // namespace tellux
