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
};

} // namespace tellux
