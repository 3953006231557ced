// Terminal input to BIOS key words.
#include "terminal_keys.h"

#include <curses.h>

#include <cstring>
#include <string>

#include "pc/cp437.h"
#include "pc/keyboard.h"

namespace pc::term {

namespace {

constexpr int kEscChar = 0x1B;

struct CodeWord {
    int code;
    uint16_t word;
};

// Curses key codes of the keys a PC keyboard has. Shifted cursor keys give
// the plain key, as on the PC with NumLock off.
constexpr CodeWord kCodeWords[] = {
    {KEY_UP, key::kUp},         {KEY_DOWN, key::kDown},      {KEY_LEFT, key::kLeft},
    {KEY_RIGHT, key::kRight},   {KEY_HOME, key::kHome},      {KEY_END, key::kEnd},
    {KEY_PPAGE, key::kPgUp},    {KEY_NPAGE, key::kPgDn},     {KEY_IC, key::kIns},
    {KEY_DC, key::kDel},        {KEY_BACKSPACE, key::kBackspace},
    {KEY_ENTER, key::kEnter},   {KEY_BTAB, 0x0F00},          // Shift-Tab
    {KEY_A1, key::kHome},       {KEY_A3, key::kPgUp},        {KEY_B2, 0x4C00}, // keypad 5
    {KEY_C1, key::kEnd},        {KEY_C3, key::kPgDn},
    {KEY_SR, key::kUp},         {KEY_SF, key::kDown},        {KEY_SLEFT, key::kLeft},
    {KEY_SRIGHT, key::kRight},  {KEY_SHOME, key::kHome},     {KEY_SEND, key::kEnd},
    {KEY_SPREVIOUS, key::kPgUp}, {KEY_SNEXT, key::kPgDn},    {KEY_SIC, key::kIns},
    {KEY_SDC, key::kDel},       {KEY_FIND, key::kHome},      {KEY_SELECT, key::kEnd},
};

// Modified cursor keys curses reports as extended codes named "kUP5" and
// the like (3 ALT, 5 CTRL); the words of the PC's extended keyboard.
struct ModifiedKey {
    const char* name;
    uint16_t plain, alt, ctrl;
};
constexpr ModifiedKey kModified[] = {
    {"kUP", key::kUp, 0x9800, 0x8D00},      {"kDN", key::kDown, 0xA000, 0x9100},
    {"kLFT", key::kLeft, 0x9B00, 0x7300},   {"kRIT", key::kRight, 0x9D00, 0x7400},
    {"kHOM", key::kHome, 0x9700, 0x7700},   {"kEND", key::kEnd, 0x9F00, 0x7500},
    {"kPRV", key::kPgUp, 0x9900, 0x8400},   {"kNXT", key::kPgDn, 0xA100, 0x7600},
    {"kIC", key::kIns, 0xA200, 0x9200},     {"kDC", key::kDel, 0xA300, 0x9300},
};

uint16_t function_key_word(int n) {
    // xterm numbers the shifted function keys 13-24, CTRL 25-36, ALT 49-60.
    if (n >= 1 && n <= 12) return key::f(n);
    if (n >= 13 && n <= 22) return uint16_t((0x54 + n - 13) << 8);   // Shift-F1..F10
    if (n >= 23 && n <= 24) return uint16_t((0x87 + n - 23) << 8);   // Shift-F11, F12
    if (n >= 25 && n <= 34) return uint16_t((0x5E + n - 25) << 8);   // Ctrl-F1..F10
    if (n >= 49 && n <= 58) return uint16_t((0x68 + n - 49) << 8);   // Alt-F1..F10
    return 0;
}

uint16_t extended_key_word(int key_code) {
    const char* name = keyname(key_code);
    if (!name) return 0;
    for (const ModifiedKey& k : kModified) {
        size_t len = std::strlen(k.name);
        if (std::strncmp(name, k.name, len) != 0) continue;
        const char* rest = name + len;
        if (*rest == '\0') return k.plain;
        if (rest[1] != '\0' || rest[0] < '2' || rest[0] > '8') continue;
        int mod = rest[0] - '1';          // bit 0 shift, bit 1 alt, bit 2 ctrl
        if (mod & 4) return k.ctrl;
        if (mod & 2) return k.alt;
        return k.plain;
    }
    return 0;
}

bool is_alt_able(int ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           ch == '-' || ch == '=';
}

// Skips an escape sequence curses did not recognise: "[" or "O", then
// parameter and intermediate bytes, then one final byte. Returns the index
// after it.
size_t skip_unknown_sequence(const std::vector<Input>& batch, size_t i) {
    const bool csi = batch[i].value == '[';
    ++i;
    if (csi) {
        while (i < batch.size() && !batch[i].is_key_code && batch[i].value >= 0x20 &&
               batch[i].value <= 0x3F)
            ++i;
    }
    if (i < batch.size() && !batch[i].is_key_code && batch[i].value >= 0x40 && batch[i].value <= 0x7E)
        ++i;
    return i;
}

} // namespace

uint16_t key_code_word(int key_code) {
    for (const CodeWord& cw : kCodeWords)
        if (cw.code == key_code) return cw.word;
    if (key_code >= KEY_F(1) && key_code <= KEY_F(63)) return function_key_word(key_code - KEY_F0);
    if (key_code > KEY_MAX) return extended_key_word(key_code);
    return 0;
}

uint16_t char_word(int ch) {
    if (ch == 0x7F || ch == '\b') return key::kBackspace;   // terminals send either for Backspace
    if (ch == '\n') return key::kEnter;
    if (ch == 0x03) return kBreakWord;
    if (ch >= 1 && ch < 0x7F) return key::from_ascii(uint8_t(ch));
    if (ch >= 0x80) {
        for (int c = 0x80; c <= 0xFF; ++c)
            if (char32_t(ch) == cp437_to_unicode(uint8_t(c))) return uint16_t(c);
    }
    return 0;
}

std::vector<uint16_t> decode_batch(const std::vector<Input>& batch) {
    std::vector<uint16_t> words;
    size_t i = 0;
    while (i < batch.size()) {
        const Input& in = batch[i];
        if (in.is_key_code) {
            if (uint16_t w = key_code_word(in.value)) words.push_back(w);
            ++i;
            continue;
        }
        if (in.value == kEscChar && i + 1 < batch.size() && !batch[i + 1].is_key_code) {
            int next = batch[i + 1].value;
            if (next == '[' || next == 'O') {
                // ESC O alone is ALT-O; with a final byte it is an unknown sequence.
                if (next == 'O' && i + 2 >= batch.size()) {
                    words.push_back(key::alt('O'));
                    i += 2;
                    continue;
                }
                i = skip_unknown_sequence(batch, i + 1);
                continue;
            }
            if (is_alt_able(next)) {
                words.push_back(key::alt(char(next)));
                i += 2;
                continue;
            }
        }
        uint16_t w = char_word(in.value);
        if (w != 0 || in.value == 0x03) words.push_back(w);
        ++i;
    }
    return words;
}

// Sequences of xterm, rxvt, screen/tmux and the Linux console for the PC's
// keys. The terminal teaches curses those its terminfo entry lacks; a
// headless script is decoded with them directly.
constexpr KeySequence kKeySequences[] = {
    {"\033[A", KEY_UP},     {"\033[B", KEY_DOWN},   {"\033[C", KEY_RIGHT},  {"\033[D", KEY_LEFT},
    {"\033OA", KEY_UP},     {"\033OB", KEY_DOWN},   {"\033OC", KEY_RIGHT},  {"\033OD", KEY_LEFT},
    {"\033[H", KEY_HOME},   {"\033[F", KEY_END},    {"\033OH", KEY_HOME},   {"\033OF", KEY_END},
    {"\033[1~", KEY_HOME},  {"\033[4~", KEY_END},   {"\033[7~", KEY_HOME},  {"\033[8~", KEY_END},
    {"\033[2~", KEY_IC},    {"\033[3~", KEY_DC},    {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
    {"\033OP", KEY_F(1)},   {"\033OQ", KEY_F(2)},   {"\033OR", KEY_F(3)},   {"\033OS", KEY_F(4)},
    {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)}, {"\033[14~", KEY_F(4)},
    {"\033[15~", KEY_F(5)}, {"\033[17~", KEY_F(6)}, {"\033[18~", KEY_F(7)}, {"\033[19~", KEY_F(8)},
    {"\033[20~", KEY_F(9)}, {"\033[21~", KEY_F(10)}, {"\033[23~", KEY_F(11)}, {"\033[24~", KEY_F(12)},
    {"\033[[A", KEY_F(1)},  {"\033[[B", KEY_F(2)},  {"\033[[C", KEY_F(3)},  {"\033[[D", KEY_F(4)},
    {"\033[[E", KEY_F(5)},  {"\033OM", KEY_ENTER},  {"\033[Z", KEY_BTAB},
};

std::span<const KeySequence> key_sequences() { return kKeySequences; }

uint16_t modified_key_word(int key_code, int modifier) {
    const int mod = modifier - 1;   // xterm: 1 + (1 shift, 2 alt, 4 ctrl)
    if (mod < 0 || mod > 7) return 0;
    if (key_code >= KEY_F(1) && key_code <= KEY_F(12)) {
        const int n = key_code - KEY_F0;
        if (mod & 4) return function_key_word(n + 24);
        if (mod & 2) return function_key_word(n + 48);
        if (mod & 1) return function_key_word(n + 12);
        return function_key_word(n);
    }
    const uint16_t plain = key_code_word(key_code);
    for (const ModifiedKey& k : kModified) {
        if (k.plain != plain) continue;
        if (mod & 4) return k.ctrl;
        if (mod & 2) return k.alt;
        return k.plain;
    }
    return mod == 0 ? plain : 0;
}

void define_extra_keys() {
    for (const KeySequence& e : kKeySequences)
        if (key_defined(e.bytes) == 0) define_key(e.bytes, e.code);
}

} // namespace pc::term
