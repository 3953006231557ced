// The two pictures built into TELLUX, as PCX files (640x350, 16 colours,
// four planes): made by tools/make_pictures, embedded from plots/pictures/.
#pragma once
#include <cstdint>
#include <span>

namespace tellux {

std::span<const uint8_t> startup_picture();   // shown at start-up
std::span<const uint8_t> map_picture();       // the observatory map (V)

} // namespace tellux
