#pragma once
#include <cstddef>
#include <cstdint>

#include "core/tellux.h"

namespace tellux {

int select_output_file(Tellux& t, int kind, int spare, int row);
int file_error_dialog(Tellux& t, int user_named);
int check_disk_space(Tellux& t, uint32_t needed, int& handle, int kind, const char* through);
// The " INSUFFICIENT DISK SPACE " dialog of check_disk_space on its own, for a
// write that failed although the space test passed: closes the handle (and
// out_stream on it), 1 = go on with the new handle, -1 = stop the save.
int report_disk_full(Tellux& t, int& handle, int kind, const char* through);
// Whether the output drive is a hard disk, whose disk-full dialog ends the
// save towards the HOME screen (a removable disk's goes on in a new file).
bool output_drive_fixed(Tellux& t);

// Whether a result of select_output_file (or the handle a disk-full dialog
// left) is an open file: 0 means no file, -1 stopped, 0x4700 HOME, and
// handles 0-4 are the standard ones.
bool is_output_handle(int result);

// How the write of one record (a day, a line) went.
enum class RecordWrite {
    whole,       // all of it is in the file
    cut_back,    // it came back short; the file ends where the record began
    part_left,   // it came back short and the part written could not be cut off
};
// Appends a record to the output file on handle, through out_stream when
// that is on the handle. A disk that fills although the space test passed
// never leaves half a record: the file is cut back to where it began.
RecordWrite write_record(Tellux& t, int handle, const char* bytes, size_t n);

// A save is complete: where the file went on the host is told on standard
// error when the program ends ("C:\BOU8901A.mva saved as /home/...").
void note_saved_file(Tellux& t, const char* dos_name);
// ... and a text module's save says so in the title bar, " Saved as
// C:\BOU8901A.mva", until the next key, which is left for the module.
void tell_saved_file(Tellux& t, const char* dos_name);

} // namespace tellux
