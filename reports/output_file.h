#pragma once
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
// Where the next record goes in the output file: out_stream, when it is on
// the handle, is flushed first. -1 when the handle cannot tell.
long output_position(Tellux& t, int handle);
// Cuts the output file back to pos, where the record that failed began, so
// that the file holds whole records only; out_stream on the handle first
// drops what it still holds. True when the file now ends at pos.
bool cut_output_back(Tellux& t, int handle, long pos);

} // namespace tellux
