// The terminal's answers to the start-up query, as any bytes at all, read
// whole and in pieces (as a slow link brings them; the last byte says how
// long): what is no answer must come back as typed, unchanged in order and
// never more.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frontends/script_keys.h"
#include "frontends/terminal_query.h"

namespace {

// What was typed is a part of what came, in its order.
void check_typed(std::string_view bytes, const std::string& typed) {
    size_t at = 0;
    for (char c : typed) {
        at = bytes.find(c, at);
        if (at == std::string_view::npos) __builtin_trap();
        ++at;
    }
}

void check_sizes(const pc::term::TerminalAnswers& a) {
    if (a.cell_width < 0 || a.cell_height < 0 || a.area_width < 0 || a.area_height < 0) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    pc::term::TerminalAnswers answers;
    std::string typed;
    pc::term::parse_answers(bytes, &answers, &typed);
    check_typed(bytes, typed);
    check_sizes(answers);

    // In pieces: what a piece held back is either typed with a later one
    // or no key at all.
    const size_t piece = size ? size_t(data[size - 1] % 16) + 1 : 1;
    pc::term::AnswerReader reader;
    std::string typed_in_pieces;
    for (size_t at = 0; at < size; at += piece) typed_in_pieces += reader.take(bytes.substr(at, piece));
    check_typed(bytes, typed_in_pieces);
    check_sizes(reader.answers());
    // In one piece: the same answers as read whole.
    if (piece >= size && !(reader.answers() == answers)) __builtin_trap();
    pc::term::TerminalEnvironment env;
    env.term = "xterm-256color";
    pc::term::choose_graphics(answers, env);
    pc::term::draws_sextants(answers, env);
    if (pc::term::decode_script(typed).size() > typed.size()) __builtin_trap();
    return 0;
}
