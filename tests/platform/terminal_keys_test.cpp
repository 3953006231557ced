// Terminal input to BIOS key words: first what curses hands over, then the
// bytes real terminals send, decoded through their terminfo entries.
#include <curses.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../../platform/frontends/terminal.h"
#include "../../platform/frontends/terminal_keys.h"
#include "pc/keyboard.h"

namespace {

using pc::term::chr;
using pc::term::code;
using pc::term::Input;
using Words = std::vector<uint16_t>;

// Key words are checked by two routes. Tables of ready-made curses input go straight into
// decode_batch, and raw byte strings go down a pipe into a front end that looks them up for a
// named terminal type. Both routes end in a list of 16-bit words, scan code in the high byte and
// character in the low one, compared as a whole, so a lost, extra or misplaced word fails. The
// batch matters throughout: an Esc changes the key after it only when both arrive together.
struct BatchCase {
    const char* what;
    std::vector<Input> batch;
    Words words;
};

// 'L' gives 0x264C: scan code 0x26, character 0x4C. With ALT the character byte is 0 and the
// letter's case no longer shows, so Esc with 'G' gives 0x2200.
TEST(TerminalKeys, BatchesOfCursesInputGiveKeyWords) {
    // An Esc joins what follows if it can. In Esc Esc x the first stands alone as 0x011B and the
    // second makes ALT-X, 0x2D00. ESC O is ALT-O at the end of a batch, but with a z behind it the
    // three are one sequence and vanish. An unknown sequence must be swallowed up to its last
    // character, or its digits would reach the program as typed keys; the letter after it shows
    // that decoding picks up again there.
    const BatchCase cases[] = {
        {"letters keep their scan codes", {chr('L'), chr('l'), chr('P'), chr('y')}, {0x264C, 0x266C, 0x1950, 0x1579}},
        {"digits and punctuation", {chr('1'), chr(' '), chr('.'), chr('?')}, {0x0231, 0x3920, 0x342E, 0x353F}},
        {"Enter as CR and as LF", {chr('\r'), chr('\n')}, {0x1C0D, 0x1C0D}},
        {"Backspace as ^H, ^? and the key code", {chr(8), chr(127), code(KEY_BACKSPACE)}, {0x0E08, 0x0E08, 0x0E08}},
        {"Tab and Shift-Tab", {chr('\t'), code(KEY_BTAB)}, {0x0F09, 0x0F00}},
        {"Esc alone", {chr(27)}, {0x011B}},
        {"Esc then letter is ALT", {chr(27), chr('e'), chr(27), chr('G')}, {0x1200, 0x2200}},
        {"ALT digit", {chr(27), chr('1')}, {0x7800}},
        {"Esc Esc is Esc, then ALT", {chr(27), chr(27), chr('x')}, {0x011B, 0x2D00}},
        {"Esc then Enter stays two keys", {chr(27), chr('\r')}, {0x011B, 0x1C0D}},
        {"ESC O alone is ALT-O", {chr(27), chr('O')}, {0x1800}},
        {"unknown CSI sequence is dropped whole",
         {chr(27), chr('['), chr('2'), chr('0'), chr('0'), chr('~'), chr('a')}, {0x1E61}},
        {"unknown SS3 sequence is dropped", {chr(27), chr('O'), chr('z'), chr('b')}, {0x3062}},
        {"function keys", {code(KEY_F(1)), code(KEY_F(2)), code(KEY_F(10)), code(KEY_F(12))},
         {0x3B00, 0x3C00, 0x4400, 0x8600}},
        {"shifted F1 as xterm numbers it", {code(KEY_F(13))}, {0x5400}},
        {"cursor keys", {code(KEY_UP), code(KEY_DOWN), code(KEY_LEFT), code(KEY_RIGHT)},
         {0x4800, 0x5000, 0x4B00, 0x4D00}},
        {"paging keys",
         {code(KEY_HOME), code(KEY_END), code(KEY_PPAGE), code(KEY_NPAGE), code(KEY_IC), code(KEY_DC)},
         {0x4700, 0x4F00, 0x4900, 0x5100, 0x5200, 0x5300}},
        {"keypad corners", {code(KEY_A1), code(KEY_C3), code(KEY_ENTER)}, {0x4700, 0x5100, 0x1C0D}},
        {"Ctrl-C is the break word", {chr('a'), chr(3)}, {0x1E61, pc::term::kBreakWord}},
        {"Ctrl-letter", {chr(1), chr(26)}, {0x1E01, 0x2C1A}},
        {"code page 437 characters by their Unicode", {chr(0xB1), chr(0xFC)}, {0x00F1, 0x0081}},
        {"characters outside code page 437 and unknown codes are ignored",
         {chr(0x4E2D), code(KEY_MOUSE), chr('z')}, {0x2C7A}},
    };
    for (const BatchCase& c : cases) EXPECT_EQ(pc::term::decode_batch(c.batch), c.words) << c.what;
}

// An Esc that ends a batch has to come out at once; held back for the next call it would turn that
// letter into ALT.
TEST(TerminalKeys, EscInSeparateBatchesStaysEsc) {
    // Esc pressed, then a letter a moment later: two keys, no ALT.
    EXPECT_EQ(pc::term::decode_batch({chr(27)}), Words{0x011B});
    // Scan code 0x12 with 'e', 0x65. An Esc carried over would make it 0x1200.
    EXPECT_EQ(pc::term::decode_batch({chr('e')}), Words{0x1265});
}

// Feeds bytes to a terminal front end on a pipe, as a terminal of the given
// type would send them, and reads what comes out.
Words keys_from(const char* term_type, const std::string& bytes) {
    int fds[2];
    // An empty list matches no case in the table, so a failed setup shows as a failed comparison.
    if (pipe(fds) != 0) return {};
    // The stream takes over the descriptor: fclose(in) below closes the pipe's reading end too.
    std::FILE* in = fdopen(fds[0], "r");
    std::FILE* out = std::fopen("/dev/null", "w");
    // Nobody reads yet, so the bytes must fit into the pipe's buffer; the cases are a few dozen
    // bytes at most.
    if (write(fds[1], bytes.data(), bytes.size()) != ssize_t(bytes.size())) return {};
    // With the writing end closed the reader meets end of file after the last byte, where an open
    // one could leave it waiting for more.
    close(fds[1]);
    Words words;
    {
        // The inner block destroys the front end before the streams it works on are closed.
        pc::TerminalOptions options;
        options.in = in;
        options.out = out;
        options.term_type = term_type;
        // A full PC screen. On a smaller terminal the front end shows its size notice and drops
        // ordinary keys.
        options.rows = 25;
        options.columns = 80;
        options.handle_signals = false;
        options.graphics = "none";   // no question to the terminal
        pc::TerminalFrontEnd front(options);
        // Everything is waiting in the pipe: no escape delay needed to decide.
        set_escdelay(0);
        // One call has to bring all the keys of the string, in order.
        words = front.read_keys();
    }
    std::fclose(in);
    std::fclose(out);
    return words;
}

// The bytes are a C string, so a case cannot contain a NUL: the sequence would end there.
struct SequenceCase {
    const char* term;
    const char* bytes;
    Words words;
};

TEST(TerminalKeys, TerminalSequencesThroughTerminfo) {
    // Octal escapes stop after three digits, so "\033e" is ESC and e. Hex escapes take every hex
    // digit that follows, which is why the "a" after \xb1 is a literal of its own. The two UTF-8
    // pairs are U+00FC and U+00B1; they come out as code page 437 characters 0x81 and 0xF1 with
    // scan code 0.
    const SequenceCase cases[] = {
        // xterm in keypad mode
        {"xterm-256color", "\033OA\033OB\033OD\033OC", {0x4800, 0x5000, 0x4B00, 0x4D00}},
        {"xterm-256color", "\033OP\033OQ\033[15~\033[21~", {0x3B00, 0x3C00, 0x3F00, 0x4400}},
        {"xterm-256color", "\033OH\033OF\033[5~\033[6~\033[2~\033[3~", {0x4700, 0x4F00, 0x4900, 0x5100, 0x5200, 0x5300}},
        {"xterm-256color", "\033[1;5D\033[1;5C", {0x7300, 0x7400}},
        {"xterm-256color", "\033e\033gL\r\033", {0x1200, 0x2200, 0x264C, 0x1C0D, 0x011B}},
        {"xterm-256color", "\x7f\t\x03", {0x0E08, 0x0F09, pc::term::kBreakWord}},
        // cursor keys in normal mode, should a terminal ignore the keypad switch
        {"xterm-256color", "\033[A\033[H\033[F", {0x4800, 0x4700, 0x4F00}},
        // tmux and screen
        {"screen", "\033OA\033[1~\033[4~\033OP\033[24~", {0x4800, 0x4700, 0x4F00, 0x3B00, 0x8600}},
        {"tmux-256color", "\033OB\033[5~\033[6~\033[3~\033OS", {0x5000, 0x4900, 0x5100, 0x5300, 0x3E00}},
        // the Linux console
        {"linux", "\033[[A\033[[E\033[17~\033[A\033[1~\033[4~", {0x3B00, 0x3F00, 0x4000, 0x4800, 0x4700, 0x4F00}},
        {"linux", "\033l\033[D", {0x2600, 0x4B00}},
        // UTF-8 input
        {"xterm-256color", "\xc3\xbc\xc2\xb1" "a", {0x0081, 0x00F1, 0x1E61}},
    };
    // Each case gets a front end of its own, so the terminal type can change from line to line and
    // no half-read sequence is carried over.
    for (const SequenceCase& c : cases) {
        std::string shown;
        // ESC is spelled out as \e, so that a failure message does not send live escape sequences
        // to the terminal running the tests.
        for (const char* p = c.bytes; *p; ++p) shown += *p == '\033' ? std::string("\\e") : std::string(1, *p);
        EXPECT_EQ(keys_from(c.term, c.bytes), c.words) << c.term << " " << shown;
    }
}

} // namespace
