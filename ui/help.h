#pragma once
#include "core/tellux.h"

namespace tellux {

void help_screen(Tellux& t, int type, int kind);
void home_help(Tellux& t);
void hotkey_help(Tellux& t, int module);
int context_help(Tellux& t, int module);    // last key word read

} // namespace tellux
