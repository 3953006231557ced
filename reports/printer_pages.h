#pragma once
#include "core/tellux.h"

namespace tellux {

void show_output_control(Tellux& t, int target, const char* message);
void print_page_frame(Tellux& t, int event);
int check_print_abort(Tellux& t);   // 0 go on, -1 aborted

} // namespace tellux
