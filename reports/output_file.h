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

} // namespace tellux
