// TELLUX's entry: the program runs on the emulated PC.
#include "core/main_loop.h"
#include "pc/run.h"

int main() {
    return pc::run_program([](pc::Machine& m) { tellux::tellux_main(m); });
}
