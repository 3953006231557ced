// printf formatting into a string, for the console and the streams.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>

namespace pc {

// The text fmt makes of ap; false when the format cannot be made.
inline bool format_text(const char* fmt, va_list ap, std::string& text) {
    va_list copy;
    va_copy(copy, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) return false;
    text.assign(size_t(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), fmt, ap);
    text.resize(size_t(n));
    return true;
}

} // namespace pc
