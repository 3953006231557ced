// The keys of a headless script: the bytes a terminal would send, decoded
// without a terminal, and whole scripted runs that use them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../platform/frontends/script_keys.h"
#include "../../platform/frontends/terminal_keys.h"
#include "pc/keyboard.h"

namespace {

using Words = std::vector<uint16_t>;
using std::string_literals::operator""s;

// Each row decodes one complete byte string and compares the whole list of words, so a missing,
// extra or misplaced key fails just as a wrong one does.
TEST(ScriptKeys, TerminalSequencesGiveThePcKeys) {
    const struct {
        const char* what;
        // A std::string because two rows hold a NUL: with the s suffix "\033\000d"s keeps all
        // three bytes, where a plain literal would stop at the NUL and leave a lone ESC.
        std::string bytes;
        // Scan code in the high byte, character in the low one: 0x1E61 is scan code 1E with 'a'
        // (61). Cursor and function keys have a low byte of 0, and the code page 437 characters a
        // high byte of 0.
        Words words;
    } cases[] = {
        {"letters and Enter", "Lp\r\n", {0x264C, 0x1970, 0x1C0D, 0x1C0D}},
        {"cursor keys, CSI and SS3 forms", "\033[A\033[B\033[C\033[D\033OA\033OD", {0x4800, 0x5000, 0x4D00, 0x4B00, 0x4800, 0x4B00}},
        {"Home and End in every form", "\033[H\033[F\033OH\033OF\033[1~\033[4~\033[7~\033[8~",
         {0x4700, 0x4F00, 0x4700, 0x4F00, 0x4700, 0x4F00, 0x4700, 0x4F00}},
        {"Ins Del PgUp PgDn", "\033[2~\033[3~\033[5~\033[6~", {0x5200, 0x5300, 0x4900, 0x5100}},
        {"F1-F4 as SS3 and CSI", "\033OP\033OQ\033OR\033OS\033[11~\033[14~", {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3B00, 0x3E00}},
        {"F5-F10", "\033[15~\033[17~\033[18~\033[19~\033[20~\033[21~", {0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
        {"the Linux console's F1-F5", "\033[[A\033[[E", {0x3B00, 0x3F00}},
        {"xterm's modified keys", "\033[1;5A\033[1;3D\033[1;2B\033[6;5~\033[15;2~\033[1;5P",
         {0x8D00, 0x9B00, 0x5000, 0x7600, 0x5800, 0x5E00}},
        {"ESC and a letter is ALT", "\033e\033G\0331", {0x1200, 0x2200, 0x7800}},
        {"ESC, a pause (NUL), then a letter: two keys", "\033\000d"s, {0x011B, 0x2064}},
        {"a NUL elsewhere is nothing", "a\000b"s, {0x1E61, 0x3062}},
        {"ESC at the end, ESC ESC, ESC before Enter", "\033\033x\033\r\033", {0x011B, 0x2D00, 0x011B, 0x1C0D, 0x011B}},
        {"ESC O alone is ALT-O", "\033O\r", {0x1800, 0x1C0D}},
        {"unknown sequences are dropped whole", "\033[200~a\033Ozb\033[1;9A\033[", {0x1E61, 0x3062}},
        {"Backspace, Tab, Ctrl-C", "\b\x7f\t\x03", {0x0E08, 0x0E08, 0x0F09, pc::term::kBreakWord}},
        {"UTF-8 characters of code page 437, and a stray byte as Latin-1", "\xC3\xBC\xE2\x96\x91\xFC",
         {0x0081, 0x00B0, 0x0081}},
    };
    for (const auto& c : cases) EXPECT_EQ(pc::term::decode_script(c.bytes), c.words) << c.what;
}

// Walks the decoder's own table, so a sequence added there is checked here without a new row.
TEST(ScriptKeys, EveryPlainSequenceOfTheTerminalTableIsItsKey) {
    // The one-element list demands exactly one key: a sequence split into ESC and letters fails.
    // The message starts at the second byte, to keep the leading ESC out of the test's output.
    for (const pc::term::KeySequence& k : pc::term::key_sequences())
        EXPECT_EQ(pc::term::decode_script(k.bytes), Words{pc::term::key_code_word(k.code)}) << k.bytes + 1;
}

} // namespace
