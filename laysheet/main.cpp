// LAYSHEET's entry: the program runs on the emulated PC.
#include "laysheet.h"
#include "pc/run.h"

int main() {
    return pc::run_program([](pc::Machine& m) { laysheet::laysheet_main(m); });
}
