// Key words and the scripted keyboard of the headless front end.
#include <gtest/gtest.h>

#include "pc/headless.h"

namespace pc {
namespace {

// Checks the 16-bit key words and then drives the machine's keyboard and clocks through the
// headless front end, without real keys or real waiting. Each machine test builds its own TestPc,
// queues keys with press or type, and consumes them through the machine's keyboard. A key can be
// held back for a number of polls, so the order and count of keyboard calls decide what a test
// sees. Looking at an empty script is harmless, while a blocking read on one throws ProgramEnd,
// which run turns into its return value.
TEST(KeyWords, AsciiCharactersCarryTheirUsScanCodes) {
    const struct { uint8_t c; uint16_t word; } cases[] = {
        {'L', 0x264C}, {'l', 0x266C}, {'P', 0x1950}, {'y', 0x1579}, {'Y', 0x1559}, {'n', 0x316E},
        {'r', 0x1372}, {' ', 0x3920}, {'1', 0x0231}, {'9', 0x0A39}, {'0', 0x0B30}, {'!', 0x0221},
        {':', 0x273A}, {'\\', 0x2B5C}, {'.', 0x342E}, {'-', 0x0C2D}, {'m', 0x326D}, {'a', 0x1E61},
        {'\r', 0x1C0D}, {0x1B, 0x011B}, {'\b', 0x0E08}, {'\t', 0x0F09},
    };
    for (auto k : cases) EXPECT_EQ(key::from_ascii(k.c), k.word) << "char " << int(k.c);
    // The low byte is the character and the high byte its scan code, so 'L' (0x264C) and 'l'
    // (0x266C) share scan code 0x26. The loop catches a printable character left without a scan
    // code.
    for (int c = 32; c < 127; ++c) {
        uint16_t word = key::from_ascii(uint8_t(c));
        EXPECT_EQ(word & 0xFF, c);
        EXPECT_NE(word >> 8, 0) << "char " << c;
    }
}

// These keys have no character, so the low byte is 0 and letter case makes no difference to Alt.
// Function keys count up from 0x3B: F10 is 0x3B + 9 = 0x44.
TEST(KeyWords, AltAndFunctionKeys) {
    EXPECT_EQ(key::alt('E'), 0x1200);
    EXPECT_EQ(key::alt('e'), 0x1200);
    EXPECT_EQ(key::alt('G'), 0x2200);
    EXPECT_EQ(key::alt('1'), 0x7800);
    EXPECT_EQ(key::f(1), 0x3B00);
    EXPECT_EQ(key::f(2), 0x3C00);
    EXPECT_EQ(key::f(10), 0x4400);
}

TEST(HeadlessKeyboard, HeldBackKeyArrivesAfterItsPolls) {
    TestPc pc;
    Machine& m = pc.machine();
    pc.front.press(key::kEsc, 3);
    EXPECT_FALSE(m.keyboard.key_waiting());
    EXPECT_FALSE(m.keyboard.key_waiting());
    EXPECT_FALSE(m.keyboard.key_waiting());
    EXPECT_TRUE(m.keyboard.key_waiting());
    EXPECT_EQ(m.keyboard.read(), key::kEsc);
    // The read counts as a poll too: three refused looks, one successful look and the read make
    // five.
    EXPECT_EQ(m.keyboard.polls, 5u);
}

TEST(HeadlessKeyboard, BlockingReadWaitsAHeldBackKeyOut) {
    TestPc pc;
    Machine& m = pc.machine();
    pc.front.press(key::kEnter, 100);
    pc.front.type("Ab");
    EXPECT_EQ(m.keyboard.read(), key::kEnter);
    EXPECT_EQ(m.keyboard.read(), 0x1E41);
    EXPECT_EQ(m.keyboard.read(), 0x3062);
    EXPECT_GT(pc.front.presents, 0); // the screen is shown while waiting
}

TEST(HeadlessKeyboard, ExhaustedScriptEndsTheRunOnlyWhenWaiting) {
    TestPc pc;
    Machine& m = pc.machine();
    EXPECT_FALSE(m.keyboard.key_waiting());
    EXPECT_FALSE(pc.front.script_done);
    try {
        m.keyboard.read();
        FAIL() << "read returned without a key";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.why, ProgramEnd::Why::script_done);
    }
    EXPECT_TRUE(pc.front.script_done);
}

TEST(HeadlessKeyboard, RunEndsWhenTheProgramEndsOrTheScriptRunsOut) {
    TestPc pc;
    pc.front.type("q");
    std::string seen;
    auto program = [&seen](Machine& m) {
        for (;;) {
            uint16_t k = m.keyboard.read();
            // The test for 'x' comes before the append, so the ending key never reaches seen.
            if ((k & 0xFF) == 'x') m.end_program();
            seen += char(k & 0xFF);
        }
    };
    std::vector<std::string> shown;
    pc.front.on_present = [&shown](const Machine& m) { shown.push_back(screen_text(m, 1, 1, 4)); };
    pc.machine().console.print("wait");
    EXPECT_EQ(pc.run(program), ProgramEnd::Why::script_done);
    EXPECT_EQ(seen, "q");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "wait");
    // A front end whose script ran out can be given more keys and run again. seen outlives both
    // runs, hence "qa".
    pc.front.type("ax");
    EXPECT_EQ(pc.run(program), ProgramEnd::Why::exit);
    EXPECT_EQ(seen, "qa");
}

TEST(HeadlessKeyboard, LooksAtAnEmptyScriptNeverEndTheRunAWaitForAKeyDoes) {
    // A long printout looks at the keyboard millions of times after the
    // script's last key; only the wait for a key after it ends the run.
    TestPc pc;
    pc.front.press('a', 10);
    constexpr uint64_t kLooks = 3'000'000;
    // Captured by reference, so the count survives the exception that ends the run; a look that
    // ended it early would leave looks below kLooks.
    uint64_t looks = 0;
    auto long_work = [&](Machine& m) {
        while (looks < kLooks) {
            ++looks;
            if (m.keyboard.key_waiting()) m.keyboard.read();
        }
        m.keyboard.read();
    };
    EXPECT_EQ(pc.run(long_work), ProgramEnd::Why::script_done);
    EXPECT_EQ(looks, kLooks);
    EXPECT_TRUE(pc.front.script_done);
}

TEST(HeadlessKeyboard, FlushDropsOnlyDeliveredKeys) {
    TestPc pc;
    Machine& m = pc.machine();
    pc.front.type("ab");
    // This look delivers 'a'. 'b' is still in the script, out of the flush's reach.
    EXPECT_TRUE(m.keyboard.key_waiting());
    m.keyboard.flush();
    EXPECT_EQ(m.keyboard.read() & 0xFF, 'b');
}

TEST(HeadlessKeyboard, PeekShowsTheFirstKeyAndLeavesIt) {
    TestPc pc;
    Machine& m = pc.machine();
    // With no key, peek returns 0 instead of waiting, so the run goes on.
    EXPECT_EQ(m.keyboard.peek(), 0);
    pc.front.type("xy");
    EXPECT_EQ(m.keyboard.peek() & 0xFF, 'x');
    EXPECT_EQ(m.keyboard.read() & 0xFF, 'x');
    EXPECT_EQ(m.keyboard.read() & 0xFF, 'y');
}

TEST(Clocks, VirtualTimeMovesOnDelaysAndReadings) {
    TestPc pc;
    Machine& m = pc.machine();
    const std::time_t start = m.wall_time();
    const int64_t t0 = m.clock.now_ms();
    m.delay_ms(2500);
    EXPECT_GE(m.clock.now_ms() - t0, 2500);
    // Wall time counts whole seconds: 2500 ms moves it by 2.
    EXPECT_EQ(m.wall_time(), start + 2);
    // A busy wait on the seconds clock ends.
    int64_t s = m.time_seconds();
    // The bound makes a clock that stands still fail the test instead of hanging it.
    int readings = 0;
    while (m.time_seconds() == s) ASSERT_LT(++readings, 1000);
}

TEST(Clocks, UtcTimeTextHasTheTwentyFourCharactersOfAsctime) {
    // A one-digit day is padded with a space, which keeps the length at 24; asctime's closing
    // newline is left out.
    EXPECT_EQ(utc_time_text(631152000), "Mon Jan  1 00:00:00 1990");
    EXPECT_EQ(utc_time_text(1766196602), "Sat Dec 20 02:10:02 2025");
}

} // namespace
} // namespace pc
