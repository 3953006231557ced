// The BIOS keyboard queue and the US-layout key words.
#include "pc/keyboard.h"

#include <array>
#include <cctype>

#include "pc/machine.h"

namespace pc {

uint16_t Keyboard::read() {
    ++polls;
    // The program waits for the user: whatever it printed is a whole job.
    if (queue_.empty()) m_.printer.end_job();
    while (queue_.empty()) {
        m_.present();
        m_.front.pump_input(m_, true);
    }
    uint16_t word = queue_.front();
    queue_.pop_front();
    return word;
}

void Keyboard::wait() {
    ++polls;
    if (queue_.empty()) m_.printer.end_job();
    while (queue_.empty()) {
        m_.present();
        m_.front.pump_input(m_, true);
    }
}

bool Keyboard::key_waiting() {
    ++polls;
    m_.present();
    m_.front.pump_input(m_, false);
    return !queue_.empty();
}

void Keyboard::flush() { queue_.clear(); }

uint16_t Keyboard::peek() { return key_waiting() ? queue_.front() : 0; }

void Keyboard::push(uint16_t word) { queue_.push_back(word); }

namespace key {

namespace {
// Scan codes of the US keyboard for ASCII 32-127, unshifted and shifted
// characters alike (the scan code is the key's, whatever the shift state).
constexpr std::array<uint8_t, 96> kPrintableScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, // space ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35, // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, // 0-7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, // @ A-G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, // H-O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, // P-W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C, // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, // ` a-g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, // h-o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, // p-w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29, 0x0E, // x y z { | } ~ DEL (Ctrl-Backspace)
};

uint8_t letter_scan(char c) { return kPrintableScan[size_t(std::toupper(uint8_t(c)) - 32)]; }
} // namespace

uint16_t from_ascii(uint8_t c) {
    switch (c) {
    case '\r': return kEnter;
    case 0x1B: return kEsc;
    case '\b': return kBackspace;
    case '\t': return kTab;
    case '\n': return 0x1C0A;   // Ctrl-Enter
    case 0x1C: return 0x2B1C;   // Ctrl-backslash
    case 0x1D: return 0x1B1D;   // Ctrl-]
    case 0x1E: return 0x071E;   // Ctrl-^
    case 0x1F: return 0x0C1F;   // Ctrl-_
    default: break;
    }
    if (c >= 1 && c <= 26) return uint16_t(letter_scan(char('A' + c - 1)) << 8 | c); // Ctrl-letter
    if (c >= 32 && c <= 127) return uint16_t(kPrintableScan[c - 32] << 8 | c);
    return 0;
}

uint16_t alt(char letter) {
    uint8_t c = uint8_t(std::toupper(uint8_t(letter)));
    if (c >= 'A' && c <= 'Z') return uint16_t(letter_scan(char(c)) << 8);
    if (c >= '1' && c <= '9') return uint16_t((0x78 + c - '1') << 8);
    if (c == '0') return 0x8100;
    if (c == '-') return 0x8200;
    if (c == '=') return 0x8300;
    return 0;
}

} // namespace key
} // namespace pc
