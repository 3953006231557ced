// A CD as a drive: an ISO 9660 image file, a cue sheet with its raw
// 2352-byte sectors, or a CD device. The disc's directory tree is read once
// when the drive is mounted (libiso9660 reads the file system, libcdio the
// sectors); what is damaged is left out and told in problems(). File data is
// read straight from the files' extents, so any position costs the same.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct iso9660_dir_s;   // libiso9660's directory record

namespace pc {

class CdDrive {
public:
    struct Node {
        std::string name;          // without the ";1" version, as on DOS
        bool directory = false;
        bool hidden = false;       // the disc does not make it known
        uint32_t first_sector = 0; // the extent's first 2048-byte sector
        uint32_t size = 0;         // bytes
        std::vector<int> children; // nodes, in the order of the directory
    };
    static constexpr int kRoot = 0;
    static constexpr uint32_t kSectorBytes = 2048;

    // The disc at source, or nullptr when it holds no readable ISO 9660 file
    // system (what went wrong is then in problems). Every problem names the
    // source.
    static std::unique_ptr<CdDrive> mount(const std::string& source, std::vector<std::string>& problems);
    ~CdDrive();
    CdDrive(const CdDrive&) = delete;
    CdDrive& operator=(const CdDrive&) = delete;

    const std::string& source() const { return source_; }
    const std::string& volume_id() const { return volume_id_; }
    uint64_t disc_bytes() const { return uint64_t(sectors_) * kSectorBytes; }
    const Node& node(int index) const { return nodes_[size_t(index)]; }

    // Bytes of a file from offset on: what was read (short at the file's
    // end), or -1 when the disc could not be read.
    long read(int file, uint64_t offset, void* buf, long n);

private:
    CdDrive() = default;
    struct Source;
    bool read_sectors(uint32_t first, uint32_t count, uint8_t* out);
    void scan(const ::iso9660_dir_s& root_record, std::vector<std::string>& problems);

    std::string source_;
    std::string volume_id_;
    uint32_t sectors_ = 0;
    std::vector<Node> nodes_;
    std::unique_ptr<Source> src_;
    // The sectors read last: a stream reading on in small pieces stays in them.
    uint32_t cached_first_ = 0;
    std::vector<uint8_t> cache_;
};

} // namespace pc
