// The terminal key decoder: batches of what curses hands over (key codes,
// extended codes of modified keys, characters) turned into key words.
#include <curses.h>

#include <cstdio>
#include <vector>

#include "frontends/terminal_keys.h"
#include "fuzz_pc.h"

namespace {

// The extended codes ("kUP5" ...) are known only to a curses screen set up
// for a terminal that has them: one, made once, on a null terminal.
void set_up_curses() {
    static bool done = false;
    if (done) return;
    done = true;
    std::FILE* out = std::fopen("/dev/null", "w");
    std::FILE* in = std::fopen("/dev/null", "r");
    if (!out || !in || !newterm("xterm-256color", out, in)) return;
    keypad(stdscr, TRUE);
    pc::term::define_extra_keys();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    set_up_curses();
    FuzzedDataProvider in(data, size);
    std::vector<pc::term::Input> batch;
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: batch.push_back(pc::term::code(in.ConsumeIntegralInRange<int>(KEY_MIN, KEY_MAX + 200))); break;
        case 1: batch.push_back(pc::term::chr(in.ConsumeIntegralInRange<int>(-1, 0x10FFFF))); break;
        default: batch.push_back(pc::term::chr(in.ConsumeIntegral<uint8_t>())); break;
        }
    }
    const std::vector<uint16_t> words = pc::term::decode_batch(batch);
    if (words.size() > batch.size()) __builtin_trap();   // never more keys than inputs
    return 0;
}
