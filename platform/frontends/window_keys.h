// The window's keys to BIOS key words, US layout. Keys that type a character
// come as SDL text (so Shift and Caps Lock are the desktop's); the others by
// their scan codes, turned into the terminal's key codes so that both front
// ends give the same word for the same key (terminal_keys.h).
#pragma once
#include <SDL2/SDL_keyboard.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pc::win {

class KeyDecoder {
public:
    // The word of a key pressed; nothing when the key types a character (the
    // text event that follows brings it) or means nothing to the PC. Ctrl-C
    // and Ctrl-Break give term::kBreakWord. A key that gave a word here
    // (ALT-E, Ctrl-A) drops the text the desktop may send for it.
    std::optional<uint16_t> key_down(const SDL_Keysym& key);
    // The words of text typed (UTF-8): characters of code page 437 with
    // their US scan codes.
    std::vector<uint16_t> text(const char* utf8);

private:
    bool drop_text_ = false;
};

} // namespace pc::win
