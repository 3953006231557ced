#include "plots/pictures.h"

#include <cstddef>

namespace tellux {

extern const uint8_t kStartupPicture[];
extern const size_t kStartupPictureSize;
extern const uint8_t kMapPicture[];
extern const size_t kMapPictureSize;

std::span<const uint8_t> startup_picture() { return {kStartupPicture, kStartupPictureSize}; }
std::span<const uint8_t> map_picture() { return {kMapPicture, kMapPictureSize}; }

namespace {
const pc::PageText kStartupTexts[] = {
#include "plots/pictures/startup_texts.inc"
};
const pc::PageText kMapTexts[] = {
#include "plots/pictures/map_texts.inc"
};
} // namespace

std::span<const pc::PageText> startup_picture_texts() { return kStartupTexts; }
std::span<const pc::PageText> map_picture_texts() { return kMapTexts; }

} // namespace tellux
