// LAYSHEET's start screen and printing.
#include "laysheet.h"

namespace laysheet {

void laysheet_main(pc::Machine& m) {
    m.console.clear();
    m.console.print("LAYSHEET\r\n");
    m.keyboard.read();
}

} // namespace laysheet
