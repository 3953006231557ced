#pragma once
#include <cstdint>

#include "core/tellux.h"

namespace tellux {

int select_output_file(Tellux& t, int kind, int spare, int row);
int file_error_dialog(Tellux& t, int user_named);
int check_disk_space(Tellux& t, uint32_t needed, int& handle, int kind, const char* through);

} // namespace tellux
