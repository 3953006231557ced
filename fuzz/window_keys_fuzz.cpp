// The window's key decoder: key presses (any scan code, any modifiers) and
// text from the desktop (any bytes) turned into key words.
#include <string>
#include <vector>

#include "frontends/window_keys.h"
#include "fuzz_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    pc::win::KeyDecoder keys;
    while (in.remaining_bytes() > 0) {
        if (in.ConsumeBool()) {
            SDL_Keysym key{};
            key.scancode = SDL_Scancode(in.ConsumeIntegralInRange<int>(0, SDL_NUM_SCANCODES - 1));
            key.mod = in.ConsumeIntegral<uint16_t>();
            keys.key_down(key);
        } else {
            // SDL's text events hold at most 31 bytes and a NUL.
            const std::string text = in.ConsumeRandomLengthString(31);
            const std::vector<uint16_t> words = keys.text(text.c_str());
            if (words.size() > text.size()) __builtin_trap();   // never more keys than bytes
            for (uint16_t w : words)
                if (w == 0) __builtin_trap();                    // text never breaks the program
        }
    }
    return 0;
}
