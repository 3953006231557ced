// A drive on a host directory: DOS names found without regard to case among
// the host's names, nothing reached outside the directory (links that lead
// out are no names), a capacity that can be capped below the host disk's,
// and write protection by directory, whatever letter reaches it.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drive.h"

namespace pc {

class HostDrive final : public Drive {
public:
    // What the host drives of one DOS share: the write-protected directories
    // and each other's capacities (a file counts on every capped drive whose
    // directory holds it).
    struct Share {
        std::vector<HostDrive*> drives;
        std::vector<std::string> protected_roots;   // canonical host directories
        bool write_protected(const std::string& host_path) const;
        std::vector<HostDrive*> capped_holding(const std::string& host_path) const;
    };

    HostDrive(DriveConfig config, std::shared_ptr<Share> share);
    ~HostDrive() override;

    std::unique_ptr<DriveFile> open(const DosNames& names, int flags, bool handle_free, Fault& fault) override;
    bool is_file(const DosNames& names) override;
    int remove(const DosNames& names, Fault& fault) override;
    int rename(const DosNames& from, const DosNames& to, Fault& fault) override;
    int find_first(const DosNames& dir, const std::string& pattern, FindData& data, Fault& fault) override;
    bool next_entry(FindData& data) override;
    int disk_free(DiskFree& out, Fault& fault) override;
    std::string host_path(const DosNames& names, Fault& fault) override;
    void write_protect() override;
    void disk_reset() override { used_bytes_.reset(); }

    // The capped drives' bookkeeping, also for the files open on them.
    const Share& share() const { return *share_; }
    static void note_use(const std::vector<HostDrive*>& drives, int64_t delta_bytes);
    static int64_t room_for(const std::vector<HostDrive*>& drives, int64_t needed);

private:
    int64_t room_under_cap();

    std::shared_ptr<Share> share_;
    // Bytes in use under a capacity: counted once, when first asked, then
    // kept up to date by every change made through this DOS.
    std::optional<int64_t> used_bytes_;
};

// The DOS error class of a host errno (ENOENT is a file or a path not found
// as host_path's directory is there or not).
int host_failure(Fault& fault, int err, const std::string& host_path);

} // namespace pc
