// The BIOS keyboard: a queue of 16-bit key words, scan code * 256 + ASCII.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

namespace pc {

class Machine;

class Keyboard {
public:
    explicit Keyboard(Machine& m) : m_(m) {}
    // Blocking read. The front end is asked for input (and the screen is
    // presented) while the queue is empty.
    uint16_t read();
    // True when a key is waiting; never blocks (the front end is polled once).
    bool key_waiting();
    void flush();                 // discard every waiting key
    // The first waiting key word, left in the queue; 0 when none waits
    // (the front end is polled once, as for key_waiting).
    uint16_t peek();
    // Blocks until a key is waiting, taking none (the screen is presented
    // meanwhile, as for read).
    void wait();
    void push(uint16_t word);     // for front ends
    size_t queued() const { return queue_.size(); }
    uint64_t polls = 0;           // reads and tests so far (headless scripts count them)

private:
    Machine& m_;
    std::deque<uint16_t> queue_;
};

// US-layout key words of the keys the programs use.
namespace key {
constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kBackspace = 0x0E08, kTab = 0x0F09;
constexpr uint16_t kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00;
constexpr uint16_t kHome = 0x4700, kEnd = 0x4F00, kPgUp = 0x4900, kPgDn = 0x5100;
constexpr uint16_t kIns = 0x5200, kDel = 0x5300;
constexpr uint16_t kF1 = 0x3B00; // F1..F10 are 0x3B00..0x4400
constexpr uint16_t kCtrlBreak = 0x0000;
// The word a plain ASCII character (1-127) gives on a US keyboard, with its
// scan code ("L" 0x264C, "y" 0x1579, " " 0x3920, "\r" 0x1C0D).
uint16_t from_ascii(uint8_t c);
// ALT + letter or digit: scan code * 256, ASCII 0 (ALT-E 0x1200). 0 if none.
uint16_t alt(char letter);
constexpr uint16_t f(int n) { return n <= 10 ? uint16_t((0x3A + n) << 8) : uint16_t((0x85 + n - 11) << 8); }
} // namespace key

} // namespace pc
