// PCX pictures of the EGA screen: header, run-length code, the page writer
// and the reader of the built-in pictures.
#include "plots/pcx.h"

#include <algorithm>
#include <cstring>

namespace tellux {

namespace {

constexpr uint8_t kRunFlag = 0xC0;
constexpr int kMaxRun = 63;
constexpr int kLines = pc::EgaSurface::kHeight;
constexpr int kBytesPerLine = pc::EgaSurface::kBytesPerLine;

// EGA registers the picture code sets.
constexpr uint8_t kMapMask = 2;                                   // sequencer
constexpr uint8_t kDataRotate = 3, kReadMapSelect = 4, kMode = 5, kBitMask = 8;   // graphics controller
constexpr uint8_t kFunctionOr = 0x10;

void put16(uint8_t* at, int value) {
    at[0] = uint8_t(value & 0xFF);
    at[1] = uint8_t(value >> 8 & 0xFF);
}

void set_register(pc::EgaSurface& ega, uint16_t index_port, uint8_t index, uint8_t value) {
    ega.port_out(index_port, index);
    ega.port_out(uint16_t(index_port + 1), value);
}

// As a picture leaves them: the data-rotate function back to replace, and
// drawing after it writes all four planes again.
void registers_after_picture(pc::EgaSurface& ega) {
    set_register(ega, pc::EgaSurface::kGraphicsIndex, kDataRotate, 0);
    set_register(ega, pc::EgaSurface::kGraphicsIndex, kBitMask, 0xFF);
    set_register(ega, pc::EgaSurface::kSequencerIndex, kMapMask, 0x0F);
}

uint32_t page_address(uint32_t address, int page) { return page == 1 ? address + pc::EgaSurface::kPageOffset : address; }

} // namespace

std::array<uint8_t, 3> pcx_rgb_of_ega(uint8_t ega) {
    auto level = [ega](int primary, int secondary) {
        return uint8_t(85 * (2 * (ega >> primary & 1) + (ega >> secondary & 1)));
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

uint8_t ega_of_pcx_rgb(uint8_t r, uint8_t g, uint8_t b) {
    const int red = r / 85, green = g / 85, blue = b / 85;
    return uint8_t((blue >> 1 & 1) | (green >> 1 & 1) << 1 | (red >> 1 & 1) << 2 | (blue & 1) << 3 |
                   (green & 1) << 4 | (red & 1) << 5);
}

std::array<uint8_t, kPcxHeaderBytes> pcx_header(int x1, int y1, int x2, int ymax,
                                                const std::array<uint8_t, 16>& palette, int screen_value) {
    std::array<uint8_t, kPcxHeaderBytes> h{};
    h[0] = 10;   // ZSoft
    h[1] = 5;    // version
    h[2] = 1;    // run-length encoding
    h[3] = 1;    // bits per pixel and plane
    put16(&h[4], x1);
    put16(&h[6], y1);
    put16(&h[8], x2);
    put16(&h[10], ymax);
    put16(&h[12], pc::EgaSurface::kWidth);
    put16(&h[14], pc::EgaSurface::kHeight);
    for (size_t i = 0; i < palette.size(); ++i) {
        const auto rgb = pcx_rgb_of_ega(palette[i]);
        std::copy(rgb.begin(), rgb.end(), h.begin() + 16 + 3 * ptrdiff_t(i));
    }
    h[65] = 4;   // planes
    put16(&h[66], kBytesPerLine);
    put16(&h[68], 9);
    put16(&h[70], screen_value);
    return h;
}

void encode_pcx_line(std::span<const uint8_t> line, std::vector<uint8_t>& out) {
    size_t i = 0;
    while (i < line.size()) {
        const uint8_t value = line[i];
        size_t run = 1;
        while (i + run < line.size() && run < kMaxRun && line[i + run] == value) ++run;
        if (run > 1 || (value & kRunFlag) == kRunFlag) out.push_back(uint8_t(kRunFlag + run));
        out.push_back(value);
        i += run;
    }
}

int pcx_source_line(int y, int y2) {
    if (y < 10) return 10;
    return std::min(y, y2 - 9);
}

void read_plane_bytes(pc::EgaSurface& ega, uint32_t address, int plane, int page, uint8_t* out, size_t n) {
    set_register(ega, pc::EgaSurface::kGraphicsIndex, kReadMapSelect, uint8_t(plane & 3));
    set_register(ega, pc::EgaSurface::kGraphicsIndex, kMode, 0);
    ega.memory_read_span(page_address(address, page), n, out);
}

void write_plane_byte(pc::EgaSurface& ega, uint32_t address, int plane, uint8_t value, int page) {
    const uint32_t at = page_address(address, page);
    ega.memory_read(at);   // loads the latches
    set_register(ega, pc::EgaSurface::kSequencerIndex, kMapMask, uint8_t(1 << (plane & 3)));
    ega.memory_write(at, value);
}

std::vector<uint8_t> encode_screen_pcx(Tellux& t, int x1, int y1, int x2, int y2, int page) {
    const auto header = pcx_header(x1, y1, x2, y2 - 1, t.pc.ega.palette, 485);
    std::vector<uint8_t> out(header.begin(), header.end());
    const int first_byte = x1 / 8, last_byte = x2 / 8;
    const int n = last_byte - first_byte + 1;
    std::vector<uint8_t> line(size_t(std::max(n, 0)) * 4);
    for (int y = y1; y < y2; ++y) {
        const uint32_t base = uint32_t(kBytesPerLine * pcx_source_line(y, y2));
        for (int plane = 0; plane < 4 && n > 0; ++plane)
            read_plane_bytes(t.pc.ega, base + uint32_t(first_byte), plane, page, &line[size_t(plane * n)], size_t(n));
        encode_pcx_line(line, out);
    }
    return out;
}

int write_screen_pcx(Tellux& t, int x1, int y1, int x2, int y2, const char* path, int page) {
    auto& dos = t.pc.dos;
    pc::File* file = dos.fopen(path, "wb");
    if (!file) return -1;
    const std::vector<uint8_t> bytes = encode_screen_pcx(t, x1, y1, x2, y2, page);
    const bool written = file->write(bytes.data(), 1, bytes.size()) == bytes.size();
    // A picture cut short by a full disk must not look saved.
    const bool closed = dos.fclose(file) == 0;
    if (written && closed) return 1;
    dos.remove(path);
    return -2;
}

std::vector<uint8_t> encode_pcx_picture(const pc::EgaSurface& ega, int page, const std::array<uint8_t, 16>& palette) {
    const auto header = pcx_header(0, 0, pc::EgaSurface::kWidth - 1, kLines - 1, palette, kLines);
    std::vector<uint8_t> out(header.begin(), header.end());
    std::array<uint8_t, kPcxLineBytes> line{};
    for (int y = 0; y < kLines; ++y) {
        for (int plane = 0; plane < 4; ++plane) {
            const uint8_t* from = ega.plane(page, plane) + kBytesPerLine * y;
            std::copy(from, from + kBytesPerLine, line.begin() + kBytesPerLine * plane);
        }
        encode_pcx_line(line, out);
    }
    return out;
}

bool show_pcx_image(pc::EgaSurface& ega, std::span<const uint8_t> image, int page) {
    if (image.size() < kPcxHeaderBytes || image[0] != 10 || image[3] != 1 || image[65] != 4) return false;

    for (size_t i = 0; i < 16; ++i) {
        const uint8_t* rgb = &image[16 + 3 * i];
        ega.palette[i] = ega_of_pcx_rgb(rgb[0], rgb[1], rgb[2]);
    }
    set_register(ega, pc::EgaSurface::kGraphicsIndex, kBitMask, 0xFF);
    set_register(ega, pc::EgaSurface::kGraphicsIndex, kDataRotate, kFunctionOr);

    size_t pos = kPcxHeaderBytes;
    for (int y = 0; y < kLines && pos < image.size(); ++y) {
        int filled = 0;
        while (filled < kPcxLineBytes && pos < image.size()) {
            uint8_t value = image[pos++];
            int count = 1;
            if ((value & kRunFlag) == kRunFlag) {
                if (pos == image.size()) break;
                count = value & kMaxRun;
                value = image[pos++];
            }
            // A run never reaches into the next line.
            for (; count > 0 && filled < kPcxLineBytes; --count, ++filled)
                write_plane_byte(ega, uint32_t(kBytesPerLine * y + filled % kBytesPerLine), filled / kBytesPerLine,
                                 value, page);
        }
    }

    registers_after_picture(ega);
    return true;
}

DecodedPcx::DecodedPcx(std::span<const uint8_t> image) {
    pc::EgaSurface blank;
    valid_ = show_pcx_image(blank, image, 0);
    palette_ = blank.palette;
    for (int plane = 0; plane < 4 && valid_; ++plane)
        planes_[size_t(plane)].assign(blank.plane(0, plane), blank.plane(0, plane) + pc::EgaSurface::kPlaneBytes);
}

bool DecodedPcx::show(pc::EgaSurface& ega, int page) const {
    if (!valid_) return false;
    ega.palette = palette_;
    // What the decoder's OR writes make of the page's bytes; eight at a time
    // (a plane is a whole number of words).
    static_assert(pc::EgaSurface::kPlaneBytes % 8 == 0);
    const int to_page = page == 1 ? 1 : 0;
    for (int plane = 0; plane < 4; ++plane) {
        uint8_t* to = ega.plane(to_page, plane);
        const uint8_t* from = planes_[size_t(plane)].data();
        for (size_t i = 0; i < size_t(pc::EgaSurface::kPlaneBytes); i += 8) {
            uint64_t a, b;
            std::memcpy(&a, to + i, 8);
            std::memcpy(&b, from + i, 8);
            a |= b;
            std::memcpy(to + i, &a, 8);
        }
    }
    ++ega.generation;
    registers_after_picture(ega);
    return true;
}

} // namespace tellux
