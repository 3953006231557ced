// Code page 437 to Unicode, for front ends and test dumps.
#pragma once
#include <cstdint>
#include <string>

namespace pc {
char32_t cp437_to_unicode(uint8_t c);   // 0 shows as a blank; control range as the glyphs DOS showed
std::string cp437_to_utf8(uint8_t c);
std::string cp437_to_utf8(const std::string& s);
} // namespace pc
