// The current output file and what the last creation attempt said.
#pragma once
#include <cstdint>

#include "pc/dos.h"

namespace tellux {

// Why the last creation of an output file failed; selects the dialog of
// file_error_dialog.
enum class CreateClass : int8_t {
    created,         // no failure (no dialog)
    access_denied,   // full directory, protected entry, directory of that name
    drive,           // drive or path that cannot be reached or is invalid
    exists,          // a file of that name is already there
    other,           // anything else; create_error holds the DOS error number
};

struct ReportState {
    int out_handle = -1;              // handle of the file last created; -1 when that failed
    pc::File* out_stream = nullptr;   // text stream on out_handle (kinds 3 and 5), or none
    CreateClass create_class = CreateClass::created;
    int create_error = 0;             // DOS error number of the last failed creation

    // One-minute values text: kept between its runs.
    int16_t minute_direction = 0;     // direction of the next day read: 0/1 forwards, -1/-2 back
    int16_t minute_read_flag = 0;     // 0 until the first day has been read, then 1
    int16_t element_choice = 0;       // 0 all elements, 1 H, 2 D, 3 Z, 4 F
};

} // namespace tellux
