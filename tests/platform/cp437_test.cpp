// Code page 437 characters the screens use, shown as Unicode.
#include <gtest/gtest.h>

#include <set>

#include "pc/cp437.h"

namespace pc {
namespace {

TEST(Cp437, ScreenCharactersMapToTheirUnicodeGlyphs) {
    const struct { uint8_t c; const char* utf8; } cases[] = {
        {179, "│"}, {180, "┤"}, {186, "║"}, {187, "╗"}, {188, "╝"}, {191, "┐"}, {192, "└"},
        {193, "┴"}, {194, "┬"}, {195, "├"}, {196, "─"}, {197, "┼"}, {200, "╚"}, {201, "╔"},
        {205, "═"}, {206, "╬"}, {209, "╤"}, {213, "╒"}, {217, "┘"}, {218, "┌"},
        {176, "░"}, {177, "▒"}, {178, "▓"}, {219, "█"}, {220, "▄"}, {221, "▌"}, {222, "▐"}, {223, "▀"},
        {24, "↑"}, {25, "↓"}, {26, "→"}, {27, "←"}, {16, "►"}, {17, "◄"}, {30, "▲"}, {31, "▼"},
        {241, "±"}, {248, "°"}, {249, "∙"}, {250, "·"}, {254, "■"}, {230, "µ"}, {225, "ß"},
        {132, "ä"}, {148, "ö"}, {129, "ü"}, {0, " "}, {'A', "A"}, {' ', " "}, {127, "⌂"},
    };
    // The byte is printed as a number, since a uint8_t would come out as a raw character.
    for (auto k : cases) EXPECT_EQ(cp437_to_utf8(k.c), k.utf8) << int(k.c);
    EXPECT_EQ(cp437_to_unicode(196), U'\u2500');
    // The string form converts byte by byte: 0xC9, 0xCD and 0xBB become box characters and the
    // ASCII tail is unchanged.
    EXPECT_EQ(cp437_to_utf8(std::string("\xC9\xCD\xBB ok")), "╔═╗ ok");
}

TEST(Cp437, EveryByteHasOneDistinctGlyph) {
    std::set<char32_t> seen;
    // Byte 0 is left out because it shows as a space, as byte 32 does, and would count as a
    // repeat.
    for (int c = 1; c < 256; ++c) {
        char32_t u = cp437_to_unicode(uint8_t(c));
        // The bytes below 32 need glyphs too, not the control codes of the same number.
        EXPECT_GE(u, U' ') << c;
        // insert reports false in second when the character is already in the set.
        EXPECT_TRUE(seen.insert(u).second) << "byte " << c << " repeats U+" << std::hex << uint32_t(u);
    }
}

} // namespace
} // namespace pc
