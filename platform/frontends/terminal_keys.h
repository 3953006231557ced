// Terminal input to BIOS key words. Curses (through terminfo) turns the
// terminal's byte sequences into key codes and characters; this turns those
// into the key words the PC's keyboard delivers. Pure, so it is tested
// without a terminal.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "pc/keyboard.h"

namespace pc::term {

// One thing curses returned: a key code (KEY_UP, KEY_F(1), an extended code
// of a modified key ...) or a character (UTF-8 already decoded).
struct Input {
    bool is_key_code = false;
    int value = 0;
    bool operator==(const Input&) const = default;
};
inline Input chr(int c) { return {false, c}; }
inline Input code(int c) { return {true, c}; }

// Ctrl-C in the stream: the front end ends the program, as Ctrl-Break did.
constexpr uint16_t kBreakWord = key::kCtrlBreak;

// The key words for a batch of inputs that arrived together (read without
// waiting). Within one batch ESC followed by a letter or digit is ALT+that
// key (the terminal's meta prefix); ESC followed by "[" or "O" starts a
// sequence curses did not know, which is dropped whole. ESC at the end of a
// batch is the Esc key. Inputs that make no key (mouse, resize) give nothing.
std::vector<uint16_t> decode_batch(const std::vector<Input>& batch);

// The key word of one curses key code; 0 when the key means nothing here.
uint16_t key_code_word(int key_code);

// The key word of one character typed: ASCII with its US scan code,
// Backspace for both ^H and ^?, Enter for CR and LF, other characters of
// code page 437 with scan code 0 (as ALT+keypad entry gave them); 0 for a
// character outside code page 437.
uint16_t char_word(int ch);

// A byte sequence a terminal sends for a key, and the curses key code it stands for.
struct KeySequence {
    const char* bytes;
    int code;
};
// The sequences of xterm, rxvt, screen/tmux and the Linux console for the
// PC's cursor, editing and function keys (unmodified).
std::span<const KeySequence> key_sequences();

// The key word of a key code with an xterm modifier parameter (the 5 of
// "ESC [ 1 ; 5 A": 1 + 1 shift + 2 alt + 4 ctrl); 0 when the PC has no
// such key.
uint16_t modified_key_word(int key_code, int modifier);

// Teaches the current curses screen the sequences some terminals send that
// their terminfo entry does not list (rxvt Home/End, the Linux console's F1-F5,
// xterm's SS3/CSI forms ...). Only sequences still unbound are added.
void define_extra_keys();

} // namespace pc::term
