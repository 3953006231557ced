// An independent PCX reader for the tests: Debian's Pillow (python3-pil),
// run as a separate process, hands back the size, palette and pixel indices.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pillow {

// Pixels carries the outcome of one read(), which writes a small Python script beside the picture,
// runs it and unpacks the raw bytes it leaves in a second file. Callers test ok first: after a
// failure error holds the reason, and the accessors do no bounds checks of their own.
struct Pixels {
    bool ok = false;
    std::string error;
    int width = 0, height = 0;
    std::vector<uint8_t> palette;   // 48 bytes R, G, B
    std::vector<uint8_t> index;     // width * height colour indices
    // Rows are stored one after another without padding, so at width 640 the pixel (3, 2) is
    // index[1283].
    int at(int x, int y) const { return index[size_t(y) * size_t(width) + size_t(x)]; }
    // Packs an entry as 0xRRGGBB; i must be 0 to 15, and entry 2 comes from bytes 6, 7 and 8.
    uint32_t palette_rgb(int i) const {
        return uint32_t(palette[size_t(3 * i)]) << 16 | uint32_t(palette[size_t(3 * i + 1)]) << 8 |
               palette[size_t(3 * i + 2)];
    }
};

// Debian's own interpreter, which has python3-pil.
constexpr const char* kPython = "/usr/bin/python3";

inline Pixels read(const std::filesystem::path& pcx) {
    Pixels p;
    const std::filesystem::path out = pcx.string() + ".pillow";
    const std::filesystem::path script = pcx.string() + ".py";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the interpreter starts. Its assert turns a picture without a palette into a non-zero
    // exit status.
    std::ofstream(script) << "import sys\n"
                             "from PIL import Image\n"
                             "im = Image.open(sys.argv[1])\n"
                             "assert im.mode == 'P', im.mode\n"
                             "pal = im.getpalette()[:48]\n"
                             "pal += [0] * (48 - len(pal))\n"
                             "with open(sys.argv[2], 'wb') as f:\n"
                             "    f.write(im.size[0].to_bytes(2, 'little') + im.size[1].to_bytes(2, 'little'))\n"
                             "    f.write(bytes(pal))\n"
                             "    f.write(im.tobytes())\n";
    const std::string command = std::string(kPython) + " '" + script.string() + "' '" + pcx.string() + "' '" +
                                out.string() + "'";
    if (std::system(command.c_str()) != 0) {
        p.error = "Pillow could not read " + pcx.string() + " (is python3-pil installed?)";
        return p;
    }
    std::ifstream in(out, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(out);
    std::filesystem::remove(script);
    // The fixed part is 52 bytes: two for the width, two for the height and 48 of palette.
    if (bytes.size() < 52) {
        p.error = "short answer from Pillow";
        return p;
    }
    // Low byte first, as the script writes it: 128 and 2 give 128 + 512 = 640.
    p.width = bytes[0] | bytes[1] << 8;
    p.height = bytes[2] | bytes[3] << 8;
    p.palette.assign(bytes.begin() + 4, bytes.begin() + 52);
    p.index.assign(bytes.begin() + 52, bytes.end());
    p.ok = p.index.size() == size_t(p.width) * size_t(p.height);
    if (!p.ok) p.error = "pixel count does not match the size";
    return p;
}

} // namespace pillow
