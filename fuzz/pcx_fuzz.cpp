// PCX pictures: show_pcx_image over any bytes, on either page. The other page
// stays untouched, a refused picture changes nothing, and afterwards the
// registers are as drawing expects them (replace, all planes, full mask).
#include <algorithm>
#include <vector>

#include "fuzz_pc.h"
#include "plots/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int page = in.ConsumeBool() ? 1 : 0;
    const std::vector<uint8_t> image = in.ConsumeRemainingBytes<uint8_t>();
    pc::EgaSurface ega;
    const auto palette_before = ega.palette;
    const bool shown = tellux::show_pcx_image(ega, image, page);
    for (int plane = 0; plane < 4; ++plane) {
        const uint8_t* other = ega.plane(page ^ 1, plane);
        if (std::any_of(other, other + pc::EgaSurface::kPlaneBytes, [](uint8_t b) { return b != 0; }))
            __builtin_trap();
        const uint8_t* drawn = ega.plane(page, plane);
        if (!shown && std::any_of(drawn, drawn + pc::EgaSurface::kPlaneBytes, [](uint8_t b) { return b != 0; }))
            __builtin_trap();
    }
    if (!shown && ega.palette != palette_before) __builtin_trap();
    const uint32_t last = (page ? pc::EgaSurface::kPageOffset : 0) + pc::EgaSurface::kPlaneBytes - 1;
    ega.memory_read(last);
    ega.memory_write(last, 0xA5);
    for (int plane = 0; plane < 4; ++plane)
        if (ega.plane(page, plane)[pc::EgaSurface::kPlaneBytes - 1] != 0xA5) __builtin_trap();
    return 0;
}
