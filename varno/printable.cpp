#include "varno/printable.h"

#include <fmt/format.h>

namespace varno {

std::string printable(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c >= 32 && c < 127) out += char(c);
        else out += fmt::format("\\x{:02X}", c);
    }
    return out;
}

std::string printable_word(int32_t text_word) { return printable(tellux::word_code(text_word)); }

std::string known_orientation(const tellux::DayRecord& r) {
    const std::string o = tellux::word_code(r.w[tellux::word::orientation]);
    return o == "HDZF" || o == "XYZF" ? o : std::string();
}

std::string orientation_problem(const tellux::DayRecord& r) {
    return fmt::format("orientation word \"{}\" is neither HDZF nor XYZF",
                       printable_word(r.w[tellux::word::orientation]));
}

} // namespace varno
