// The keys the module harnesses script, as their screens answer them.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/keyboard.h"

namespace fuzzpc {

inline const std::vector<uint16_t>& module_keys() {
    using namespace pc::key;
    static const std::vector<uint16_t> keys = {
        kRight, kRight, kRight, kLeft, kLeft, kPgDn, kPgUp, kDown, kUp, kEnter, kEnter, kEsc, kHome,
        f(1), f(2), from_ascii('P'), from_ascii('S'), from_ascii('B'), from_ascii('D'), from_ascii('O'),
        from_ascii('V'), from_ascii('E'), from_ascii('H'), from_ascii('Z'), from_ascii('F'), from_ascii('A'),
        from_ascii('y'), from_ascii('n'), from_ascii('1'), from_ascii('X'), from_ascii('\\'),
        from_ascii(':'), from_ascii('.'), kBackspace, 0x1F00 /* ALT-S */,
    };
    return keys;
}

} // namespace fuzzpc
