// The window's keys to BIOS key words.
#include "window_keys.h"

#include <curses.h>

#include "pc/keyboard.h"
#include "terminal_keys.h"

namespace pc::win {

namespace {

struct ScanCode {
    SDL_Scancode scan;
    int code;   // the curses key code of the same key
};

// Cursor, editing and function keys. F11 is the window's own (full screen).
constexpr ScanCode kScanCodes[] = {
    {SDL_SCANCODE_UP, KEY_UP},         {SDL_SCANCODE_DOWN, KEY_DOWN},     {SDL_SCANCODE_LEFT, KEY_LEFT},
    {SDL_SCANCODE_RIGHT, KEY_RIGHT},   {SDL_SCANCODE_HOME, KEY_HOME},     {SDL_SCANCODE_END, KEY_END},
    {SDL_SCANCODE_PAGEUP, KEY_PPAGE},  {SDL_SCANCODE_PAGEDOWN, KEY_NPAGE}, {SDL_SCANCODE_INSERT, KEY_IC},
    {SDL_SCANCODE_DELETE, KEY_DC},     {SDL_SCANCODE_KP_ENTER, KEY_ENTER},
    {SDL_SCANCODE_F1, KEY_F(1)},       {SDL_SCANCODE_F2, KEY_F(2)},       {SDL_SCANCODE_F3, KEY_F(3)},
    {SDL_SCANCODE_F4, KEY_F(4)},       {SDL_SCANCODE_F5, KEY_F(5)},       {SDL_SCANCODE_F6, KEY_F(6)},
    {SDL_SCANCODE_F7, KEY_F(7)},       {SDL_SCANCODE_F8, KEY_F(8)},       {SDL_SCANCODE_F9, KEY_F(9)},
    {SDL_SCANCODE_F10, KEY_F(10)},     {SDL_SCANCODE_F12, KEY_F(12)},
};

// The keypad with NumLock off: the keys printed under the digits.
constexpr ScanCode kKeypad[] = {
    {SDL_SCANCODE_KP_8, KEY_UP},  {SDL_SCANCODE_KP_2, KEY_DOWN}, {SDL_SCANCODE_KP_4, KEY_LEFT},
    {SDL_SCANCODE_KP_6, KEY_RIGHT}, {SDL_SCANCODE_KP_7, KEY_A1}, {SDL_SCANCODE_KP_9, KEY_A3},
    {SDL_SCANCODE_KP_5, KEY_B2},  {SDL_SCANCODE_KP_1, KEY_C1},   {SDL_SCANCODE_KP_3, KEY_C3},
    {SDL_SCANCODE_KP_0, KEY_IC},  {SDL_SCANCODE_KP_PERIOD, KEY_DC},
};

// Keys that are control characters on a terminal.
struct ScanChar {
    SDL_Scancode scan;
    int ch;
};
constexpr ScanChar kControlKeys[] = {
    {SDL_SCANCODE_RETURN, '\r'}, {SDL_SCANCODE_ESCAPE, 0x1B}, {SDL_SCANCODE_BACKSPACE, 0x7F},
    {SDL_SCANCODE_TAB, '\t'},
};

int key_code_of(std::span<const ScanCode> table, SDL_Scancode scan) {
    for (const ScanCode& s : table)
        if (s.scan == scan) return s.code;
    return 0;
}

// The US layout's letter or digit on a key, 0 for other keys.
char letter_or_digit(SDL_Scancode scan) {
    if (scan >= SDL_SCANCODE_A && scan <= SDL_SCANCODE_Z) return char('a' + (scan - SDL_SCANCODE_A));
    if (scan >= SDL_SCANCODE_1 && scan <= SDL_SCANCODE_9) return char('1' + (scan - SDL_SCANCODE_1));
    if (scan == SDL_SCANCODE_0) return '0';
    if (scan == SDL_SCANCODE_MINUS) return '-';
    if (scan == SDL_SCANCODE_EQUALS) return '=';
    return 0;
}

// The next code point of UTF-8 text; an invalid byte stands for itself
// as no character (0xFFFD).
char32_t next_code_point(const unsigned char*& p) {
    const unsigned char c = *p++;
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0 || c >= 0xF8) return 0xFFFD;
    char32_t cp = c & (0x3F >> extra);
    for (; extra > 0; --extra) {
        if ((*p & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (*p++ & 0x3F);
    }
    return cp;
}

} // namespace

std::optional<uint16_t> KeyDecoder::key_down(const SDL_Keysym& key) {
    drop_text_ = false;
    const bool shift = key.mod & KMOD_SHIFT, ctrl = key.mod & KMOD_CTRL, alt = key.mod & KMOD_ALT;
    const SDL_Scancode scan = key.scancode;
    if (ctrl && (scan == SDL_SCANCODE_PAUSE || scan == SDL_SCANCODE_C)) return term::kBreakWord;

    int code = key_code_of(kScanCodes, scan);
    if (code == 0 && !(key.mod & KMOD_NUM)) code = key_code_of(kKeypad, scan);
    if (code != 0) {
        // The terminal's modifier numbers: 1 + 1 Shift + 2 Alt + 4 Ctrl.
        const uint16_t word = term::modified_key_word(code, 1 + (shift ? 1 : 0) + (alt ? 2 : 0) + (ctrl ? 4 : 0));
        if (word == 0) return std::nullopt;
        return word;
    }
    for (const ScanChar& k : kControlKeys) {
        if (k.scan != scan) continue;
        if (k.ch == '\t' && shift) return term::key_code_word(KEY_BTAB);
        if (k.ch == '\r' && ctrl) return term::char_word('\n');   // Ctrl-Enter
        return term::char_word(k.ch);
    }
    const char c = letter_or_digit(scan);
    if (c == 0) return std::nullopt;
    if (alt && !ctrl) {
        drop_text_ = true;
        return key::alt(c);
    }
    if (ctrl && !alt && c >= 'a' && c <= 'z') {
        drop_text_ = true;
        return term::char_word(c - 'a' + 1);
    }
    return std::nullopt;
}

std::vector<uint16_t> KeyDecoder::text(const char* utf8) {
    std::vector<uint16_t> words;
    if (drop_text_) {
        drop_text_ = false;
        return words;
    }
    for (auto p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        const char32_t cp = next_code_point(p);
        if (cp < 0x20 || cp == 0x7F) continue;   // the keys above bring those
        if (uint16_t w = term::char_word(int(cp))) words.push_back(w);
    }
    return words;
}

} // namespace pc::win
