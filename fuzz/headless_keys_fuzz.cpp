// The keys of a headless run: standard input's bytes, typed as on a
// terminal, decoded into the key words the script presses.
#include <string_view>
#include <vector>

#include "frontends/script_keys.h"
#include "fuzz_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<uint16_t> words = pc::term::decode_script(bytes);
    if (words.size() > size) __builtin_trap();   // every key word comes from at least one byte
    return 0;
}
