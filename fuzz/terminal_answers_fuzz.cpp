// The terminal's answers to the start-up query, as any bytes at all: what
// is no answer must come back as typed, unchanged in order and never more.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frontends/script_keys.h"
#include "frontends/terminal_query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    pc::term::TerminalAnswers answers;
    std::string typed;
    pc::term::parse_answers(bytes, &answers, &typed);
    if (typed.size() > bytes.size()) __builtin_trap();
    // What was typed is a part of what came, in its order.
    size_t at = 0;
    for (char c : typed) {
        at = bytes.find(c, at);
        if (at == std::string_view::npos) __builtin_trap();
        ++at;
    }
    if (answers.cell_width < 0 || answers.cell_height < 0 || answers.area_width < 0 || answers.area_height < 0)
        __builtin_trap();
    pc::term::TerminalEnvironment env;
    env.term = "xterm-256color";
    pc::term::choose_graphics(answers, env);
    pc::term::draws_sextants(answers, env);
    if (pc::term::decode_script(typed).size() > typed.size()) __builtin_trap();
    return 0;
}
