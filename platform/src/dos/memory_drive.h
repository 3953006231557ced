// A drive on a disk in memory (pc::MemoryDisk): the same answers as a drive
// on a host directory, without a host file system below it. A capacity
// caps what its files may hold; write protection is the drive's own.
#pragma once
#include <memory>
#include <string>

#include "drive.h"
#include "pc/memory_disk.h"

namespace pc {

class MemoryDrive final : public Drive {
public:
    using Node = MemoryDisk::Node;

    explicit MemoryDrive(DriveConfig config);

    std::unique_ptr<DriveFile> open(const DosNames& names, int flags, bool handle_free, Fault& fault) override;
    bool is_file(const DosNames& names) override;
    int remove(const DosNames& names, Fault& fault) override;
    int rename(const DosNames& from, const DosNames& to, Fault& fault) override;
    int find_first(const DosNames& dir, const std::string& pattern, FindData& data, Fault& fault) override;
    bool next_entry(FindData& data) override;
    int disk_free(DiskFree& out, Fault& fault) override;
    std::string host_path(const DosNames& names, Fault& fault) override;
    void write_protect() override { protected_ = true; }

    bool write_protected() const { return protected_; }
    // What a file may still grow by under the capacity (no cap: no limit).
    int64_t room() const;

private:
    // The node the names lead to (matched without regard to case), or nullptr.
    std::shared_ptr<Node> lookup(const DosNames& names) const;

    std::shared_ptr<MemoryDisk> disk_;
    bool protected_ = false;
};

} // namespace pc
