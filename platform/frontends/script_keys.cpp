// The keys of a headless script.
#include "script_keys.h"

#include <curses.h>

#include <cstring>
#include <optional>
#include <string>

#include "pc/keyboard.h"
#include "terminal_keys.h"

namespace pc::term {

namespace {

constexpr uint8_t kEsc = 0x1B;

bool is_final(uint8_t c) { return c >= 0x40 && c <= 0x7E; }

// The key code of a whole sequence of the table, or none.
std::optional<int> table_code(std::string_view seq) {
    for (const KeySequence& k : key_sequences())
        if (seq == k.bytes) return k.code;
    return std::nullopt;
}

// One UTF-8 character at the start of s: its code point and length, or
// length 0 when s does not start with a well-formed one.
std::pair<char32_t, size_t> utf8_char(std::string_view s) {
    const auto b = [&](size_t i) { return uint8_t(s[i]); };
    const uint8_t lead = b(0);
    size_t len = 0;
    char32_t cp = 0, min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) len = 2, cp = lead & 0x1F, min = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) len = 3, cp = lead & 0x0F, min = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) len = 4, cp = lead & 0x07, min = 0x10000;
    else return {0, 0};
    if (s.size() < len) return {0, 0};
    for (size_t i = 1; i < len; ++i) {
        if ((b(i) & 0xC0) != 0x80) return {0, 0};
        cp = cp << 6 | (b(i) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
    return {cp, len};
}

// "ESC [" or "ESC O" at the start of s: the key word (0 for a sequence that
// means no key here) and the bytes the sequence takes.
std::pair<uint16_t, size_t> escape_sequence(std::string_view s) {
    // The longest sequence of the table that s starts with.
    size_t best = 0;
    int code = 0;
    for (const KeySequence& k : key_sequences()) {
        const size_t n = std::strlen(k.bytes);
        if (n > best && s.substr(0, n) == k.bytes) best = n, code = k.code;
    }
    if (best) return {key_code_word(code), best};

    if (s[1] == 'O') {
        if (s.size() > 2 && is_final(uint8_t(s[2]))) return {0, 3};   // an SS3 key we do not know
        return {key::alt('O'), 2};                                   // ALT-O, as on the terminal
    }
    // CSI: parameter and intermediate bytes, then one final byte.
    size_t i = 2;
    while (i < s.size() && uint8_t(s[i]) >= 0x20 && uint8_t(s[i]) <= 0x3F) ++i;
    const std::string_view params = s.substr(2, i - 2);
    if (i >= s.size() || !is_final(uint8_t(s[i]))) return {0, i};   // cut short: dropped
    const char final = s[i];
    const size_t length = i + 1;
    // xterm's modified keys: "1;m" before a letter, "n;m" before "~".
    const size_t semi = params.find(';');
    if (semi == std::string_view::npos || semi == 0 || semi + 1 >= params.size()) return {0, length};
    const std::string_view number = params.substr(0, semi), modifier = params.substr(semi + 1);
    if (number.size() > 2 || modifier.size() > 1 || number.find_first_not_of("0123456789") != std::string_view::npos ||
        modifier.find_first_not_of("0123456789") != std::string_view::npos)
        return {0, length};
    std::string base;
    if (final == '~')
        base = "\033[" + std::string(number) + "~";
    else if (number == "1" && std::strchr("ABCDHF", final))
        base = std::string("\033[") + final;
    else if (number == "1" && std::strchr("PQRS", final))
        base = std::string("\033O") + final;
    else
        return {0, length};
    const std::optional<int> key = table_code(base);
    return {key ? modified_key_word(*key, modifier[0] - '0') : uint16_t(0), length};
}

} // namespace

std::vector<uint16_t> decode_script(std::string_view bytes) {
    std::vector<uint16_t> words;
    size_t i = 0;
    while (i < bytes.size()) {
        const std::string_view rest = bytes.substr(i);
        const uint8_t c = uint8_t(rest[0]);
        if (c == kEsc) {
            if (rest.size() == 1) {
                words.push_back(key::kEsc);
                ++i;
            } else if (rest[1] == '\0') {   // the pause after a lone Esc
                words.push_back(key::kEsc);
                i += 2;
            } else if (rest[1] == '[' || rest[1] == 'O') {
                const auto [word, length] = escape_sequence(rest);
                if (word) words.push_back(word);
                i += length;
            } else if (const uint16_t alt = key::alt(rest[1])) {
                words.push_back(alt);
                i += 2;
            } else {
                words.push_back(key::kEsc);
                ++i;
            }
            continue;
        }
        if (c == 0) {
            ++i;
            continue;
        }
        char32_t ch = c;
        size_t length = 1;
        if (c >= 0x80) {
            const auto [cp, n] = utf8_char(rest);
            if (n) ch = cp, length = n;
        }
        i += length;
        const uint16_t w = char_word(int(ch));
        if (w != 0 || ch == 0x03) words.push_back(w);
    }
    return words;
}

} // namespace pc::term
