// The keys of a headless run: standard input's bytes, typed as on a
// terminal, decoded into the key words the script presses.
#include <vector>

#include "frontends/terminal_keys.h"
#include "fuzz_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<pc::term::Input> typed;
    typed.reserve(size);
    for (size_t i = 0; i < size; ++i) typed.push_back(pc::term::chr(data[i]));
    const std::vector<uint16_t> words = pc::term::decode_batch(typed);
    if (words.size() > size) __builtin_trap();
    return 0;
}
