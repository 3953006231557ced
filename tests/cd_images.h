// CD images for tests: an ISO 9660 image of a host tree (made as
// make_volume --iso makes it), the same disc as a cue sheet with raw
// 2352-byte sectors, and the bytes of an image to damage.
#pragma once
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "make_volume/iso_image.h"

namespace cdtest {

namespace fs = std::filesystem;
constexpr size_t kSector = 2048;
constexpr size_t kRawSector = 2352;

inline std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline fs::path make_iso(const fs::path& tree, const fs::path& iso, const std::string& label = "VOROVI1",
                         bool version_numbers = true) {
    std::string error;
    if (!volgen::write_iso_image(tree.string(), iso.string(), label, &error, version_numbers))
        throw std::runtime_error(error);
    return iso;
}

// A track of Mode 1 sectors as a CD holds them: sync, address, mode, the
// 2048 bytes, then error codes (left zero: a reader of the data does not
// look at them).
inline std::string raw_sectors(const std::string& data) {
    std::string raw;
    raw.reserve(data.size() / kSector * kRawSector);
    auto bcd = [](int v) { return char(((v / 10) << 4) | (v % 10)); };
    for (size_t s = 0; s * kSector < data.size(); ++s) {
        std::string sector(kRawSector, '\0');
        std::memset(&sector[1], 0xFF, 10);
        const size_t frame = s + 150;   // the first sector is at 00:02:00
        sector[12] = bcd(int(frame / (60 * 75)));
        sector[13] = bcd(int(frame / 75 % 60));
        sector[14] = bcd(int(frame % 75));
        sector[15] = 1;
        data.copy(&sector[16], kSector, s * kSector);
        raw += sector;
    }
    return raw;
}

// The image as a cue sheet and its .bin beside it.
inline fs::path make_cue(const fs::path& iso, const fs::path& cue) {
    fs::path bin = cue;
    bin.replace_extension(".bin");
    write_bytes(bin, raw_sectors(read_bytes(iso)));
    write_bytes(cue, "FILE \"" + bin.filename().string() + "\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
    return cue;
}

// The directory record of a name in an image ("SUB" or "B.TXT;1"): where
// it starts in the bytes. Only for images made here, whose names are unique.
inline size_t record_of(const std::string& image, const std::string& name) {
    for (size_t at = image.find(name); at != std::string::npos; at = image.find(name, at + 1)) {
        if (at < 33) continue;
        const size_t record = at - 33;
        if (uint8_t(image[record + 32]) == name.size() && uint8_t(image[record]) >= 33 + name.size())
            return record;
    }
    throw std::runtime_error("no directory record for " + name);
}

// Gives the record of name another name of any length, as a disc may carry
// one (names longer than 8.3, names DOS cannot hold): the records of its
// directory sector are laid out again, each of even length.
inline void rename_record(std::string& image, const std::string& name, const std::string& new_name) {
    const size_t target = record_of(image, name);
    const size_t sector = target / kSector * kSector;
    std::string records;
    for (size_t at = sector; at < sector + kSector && image[at] != 0; at += uint8_t(image[at])) {
        std::string record = image.substr(at, uint8_t(image[at]));
        if (at == target) {
            record = record.substr(0, 33) + new_name;
            if (record.size() % 2) record += '\0';
            record[0] = char(record.size());
            record[32] = char(new_name.size());
        }
        records += record;
    }
    if (records.size() > kSector) throw std::runtime_error("the directory's records do not fit its sector");
    records.resize(kSector, '\0');
    image.replace(sector, kSector, records);
}

inline uint32_t le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// Both-endian 32-bit field (extent or size) of a record.
inline void set_both(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + size_t(i)] = char(v >> (8 * i));
        b[at + 7 - size_t(i)] = char(v >> (8 * i));
    }
}
inline void set_extent(std::string& b, size_t record, uint32_t sector) { set_both(b, record + 2, sector); }
inline void set_size(std::string& b, size_t record, uint32_t bytes) { set_both(b, record + 10, bytes); }
inline uint32_t extent_of(const std::string& b, size_t record) { return le32(b, record + 2); }

} // namespace cdtest
