#include "plots/pictures.h"

#include <cstddef>

namespace tellux {

extern const uint8_t kStartupPicture[];
extern const size_t kStartupPictureSize;
extern const uint8_t kMapPicture[];
extern const size_t kMapPictureSize;

std::span<const uint8_t> startup_picture() { return {kStartupPicture, kStartupPictureSize}; }
std::span<const uint8_t> map_picture() { return {kMapPicture, kMapPictureSize}; }

} // namespace tellux
