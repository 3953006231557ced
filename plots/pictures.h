// The two pictures built into TELLUX, as PCX files (640x350, 16 colours,
// four planes): made by tools/make_pictures, embedded from plots/pictures/.
#pragma once
#include <cstdint>
#include <span>

#include "pc/video.h"

namespace tellux {

std::span<const uint8_t> startup_picture();   // shown at start-up
std::span<const uint8_t> map_picture();       // the observatory map (V)

// The words each picture holds in its pixels, where they stand, so that a
// display showing a page's words as characters can show these too.
std::span<const pc::PageText> startup_picture_texts();
std::span<const pc::PageText> map_picture_texts();

} // namespace tellux
