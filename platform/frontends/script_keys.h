// The keys of a headless script: the bytes of standard input, typed as on a
// terminal, turned into BIOS key words with the terminal front end's own
// table of key sequences. Pure; takes any bytes at all.
//
// - ESC followed by a letter, a digit, "-" or "=" is ALT with that key (the
//   terminal's meta prefix): "\033e" is ALT-E.
// - ESC followed by a NUL byte is the Esc key alone. The NUL stands for the
//   pause by which a terminal tells a lone Esc from the meta prefix, so
//   "\033\000d" is Esc, then D. A NUL anywhere else is nothing.
// - ESC at the end, or followed by anything else, is the Esc key.
// - The sequences terminals send for the cursor, editing and function keys
//   (term::key_sequences(), e.g. "\033[A" Up, "\033[6~" PgDn, "\033OP" F1,
//   "\033[21~" F10) and xterm's modified forms of them ("\033[1;5A"
//   Ctrl-Up, "\033[15;2~" Shift-F5) are those keys. Any other "ESC [" or
//   "ESC O" sequence is dropped whole.
// - Other bytes are characters as on the terminal (CR and LF Enter, ^H and
//   DEL Backspace, Ctrl-C term::kBreakWord), UTF-8 decoded; a byte that is
//   not part of a UTF-8 character is taken as Latin-1.
// Every word comes from at least one byte.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace pc::term {

std::vector<uint16_t> decode_script(std::string_view bytes);

} // namespace pc::term
