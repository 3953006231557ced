// A CD as a drive: an ISO 9660 image file, a cue sheet with the track file
// it names (raw 2352-byte sectors, or 2048 or 2336), or a CD device. The
// disc's directory tree is read once when the drive is mounted (libiso9660
// reads the file system of an image, libcdio the sectors of a device, the
// track file is read here); what is damaged is left out and told in the
// problems. A name longer than 8.3 is known by the 8.3 name DOS makes of it,
// unless another entry of its directory has that name (then it is left out
// and told). File data is read straight from the files' extents, so any
// position costs the same. Nothing on a disc changes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drive.h"

struct iso9660_dir_s;   // libiso9660's directory record

namespace pc {

class DiscDrive final : public Drive {
public:
    struct Node {
        std::string name;          // as DOS knows it: no ";1" version, cut to 8.3
        bool directory = false;
        bool hidden = false;       // the disc does not make it known
        uint32_t first_sector = 0; // the extent's first 2048-byte sector
        uint32_t size = 0;         // bytes
        std::vector<int> children; // nodes, in the order of the directory
    };
    static constexpr int kRoot = 0;
    static constexpr uint32_t kSectorBytes = 2048;

    // The drive of config.disc: a CD-ROM drive labelled with the disc's
    // volume identifier unless config has a label. A disc that holds no
    // readable ISO 9660 file system makes an empty drive, as one with no
    // disc in it. Every problem names the disc.
    static std::unique_ptr<DiscDrive> mount(DriveConfig config, std::vector<std::string>& problems);
    ~DiscDrive() override;

    std::unique_ptr<DriveFile> open(const DosNames& names, int flags, bool handle_free, Fault& fault) override;
    bool is_file(const DosNames& names) override;
    int remove(const DosNames& names, Fault& fault) override;
    int rename(const DosNames& from, const DosNames& to, Fault& fault) override;
    int find_first(const DosNames& dir, const std::string& pattern, FindData& data, Fault& fault) override;
    bool next_entry(FindData& data) override;
    int disk_free(DiskFree& out, Fault& fault) override;
    std::string host_path(const DosNames& names, Fault& fault) override;

    // Bytes of a file from offset on: what was read (short at the file's
    // end), or -1 when the disc could not be read.
    long read(int file, uint64_t offset, void* buf, long n);
    const Node& node(int index) const { return nodes_[size_t(index)]; }

private:
    explicit DiscDrive(DriveConfig config);
    struct Source;
    bool load(std::vector<std::string>& problems);
    // The data track a cue sheet names; false with why.
    bool open_cue_sheet(const std::string& sheet, uint64_t sheet_bytes, std::string& why);
    bool read_sectors(uint32_t first, uint32_t count, uint8_t* out);
    void scan(const ::iso9660_dir_s& root_record, std::vector<std::string>& problems);
    // The node the names lead to, matched without regard to case; -1 when
    // there is none (and always on an empty drive).
    int lookup(const DosNames& names) const;

    std::string source_;
    std::string volume_id_;
    uint32_t sectors_ = 0;
    std::vector<Node> nodes_;   // empty: no readable disc
    std::unique_ptr<Source> src_;
    // The sectors read last: a stream reading on in small pieces stays in them.
    uint32_t cached_first_ = 0;
    std::vector<uint8_t> cache_;
};

} // namespace pc
