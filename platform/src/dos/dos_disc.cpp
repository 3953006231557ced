// The DOS services on a disc's drive: the same rules as on a host
// directory (names by dos_names, matched without regard to case, DOS
// wildcards, text handles), over the disc's tree and extents (CdDrive).
// Nothing on a disc changes: every write is refused as on a CD.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cd_drive.h"
#include "dos_private.h"
#include "pc/dos.h"

namespace pc {

// Each disc is mounted once: its tree read, its damage told. A drive whose
// disc cannot be read stays a CD-ROM drive, empty, as one with no disc in it.
void Dos::mount_discs() {
    for (auto& [letter, drive] : drives_) {
        if (drive.disc.empty()) continue;
        drive.media = Media::cdrom;
        drive.host_dir.clear();
        std::vector<std::string> problems;
        std::unique_ptr<CdDrive> disc = CdDrive::mount(drive.disc, problems);
        for (const std::string& p : problems) drive_problems_.push_back(std::string(1, letter) + ": " + p);
        if (!disc) continue;
        if (drive.label.empty()) drive.label = disc->volume_id();
        discs_[letter] = std::move(disc);
    }
}

CdDrive* Dos::disc_of(char letter) const {
    auto it = discs_.find(letter);
    return it == discs_.end() ? nullptr : it->second.get();
}

// The node a path names on a disc, matched as on a host directory; -1 when
// there is none.
int Dos::disc_lookup(const CdDrive& disc, const std::vector<std::string>& names) const {
    int node = CdDrive::kRoot;
    for (const std::string& name : names) {
        const CdDrive::Node& dir = disc.node(node);
        if (!dir.directory) return -1;
        int match = -1;
        for (int child : dir.children)
            if (same_name_ignoring_case(disc.node(child).name, name)) {
                match = child;
                break;
            }
        if (match < 0) return -1;
        node = match;
    }
    return node;
}

int Dos::open_on_disc(char letter, const std::string& path, int flags) {
    std::vector<std::string> names;
    if (!dos_names(path, letter, names)) return -1;
    int access = flags & open_flag::read_write;
    if (access == 0) access = open_flag::read;
    if ((access & open_flag::write) || (flags & (open_flag::create | open_flag::truncate)))
        return fail(DosError::access_denied);
    CdDrive* disc = disc_of(letter);
    if (names.empty()) return fail(DosError::access_denied); // the root itself
    const std::vector<std::string> dir_names(names.begin(), names.end() - 1);
    const int dir = disc ? disc_lookup(*disc, dir_names) : -1;
    if (dir < 0 || !disc->node(dir).directory) return fail(DosError::path_not_found);
    const int node = disc_lookup(*disc, names);
    if (node < 0) return fail(DosError::file_not_found);
    if (disc->node(node).directory) return fail(DosError::access_denied);
    if (handles_.size() + kFirstFileHandle >= size_t(kHandleLimit)) return fail(DosError::too_many_open);
    auto handle = std::make_unique<Handle>();
    handle->drive = letter;
    handle->text = (flags & open_flag::text) != 0;
    handle->can_read = true;
    handle->disc = disc;
    handle->disc_file = node;
    return add_handle(std::move(handle));
}

// Straight from the file's extent at the handle's position.
long Dos::read_on_disc(Handle& handle, void* buf, long n) {
    const long got = handle.disc->read(handle.disc_file, uint64_t(handle.disc_pos), buf, n);
    if (got < 0) {
        last_errno_ = EIO;
        return fail(DosError::other);
    }
    handle.disc_pos += got;
    return got;
}

// As on a host file: anywhere from the start on, past the end too (where
// nothing is read).
long Dos::seek_on_disc(Handle& handle, long offset, int whence) {
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) {
        last_errno_ = EINVAL;
        return fail(DosError::other);
    }
    const int64_t size = handle.disc->node(handle.disc_file).size;
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? handle.disc_pos : size;
    const int64_t pos = base + offset;
    if (pos < 0) {
        last_errno_ = EINVAL;
        return fail(DosError::other);
    }
    handle.disc_pos = pos;
    return long(pos);
}

bool Dos::exists_on_disc(char letter, const std::vector<std::string>& names) const {
    const CdDrive* disc = disc_of(letter);
    const int node = disc ? disc_lookup(*disc, names) : -1;
    return node >= 0 && !disc->node(node).directory;
}

// A CD is full, whatever it holds.
int Dos::disk_free_on_disc(char letter, DiskFree& out) const {
    const CdDrive* disc = disc_of(letter);
    out.bytes_per_sector = CdDrive::kSectorBytes;
    out.sectors_per_cluster = 1;
    out.free_clusters = 0;
    out.total_clusters = disc ? uint32_t(disc->disc_bytes() / CdDrive::kSectorBytes) : 0;
    return 0;
}

// The directory by the DOS rules for its path, then its entries in the
// order the disc lists them; everything on a disc is read-only.
int Dos::find_first_on_disc(char letter, const std::vector<std::string>& dir_names, const std::string& name_pattern,
                            FindData& data) {
    std::string dir_path = std::string(1, letter) + ":\\";
    for (const std::string& c : dir_names) dir_path += c + "\\";
    char checked = 0;
    std::vector<std::string> names;
    if (!dos_names(dir_path, checked, names)) return -1;
    const CdDrive* disc = disc_of(letter);
    const int dir = disc ? disc_lookup(*disc, names) : -1;
    if (dir < 0 || !disc->node(dir).directory) return fail(DosError::path_not_found);
    data.disc = disc;
    data.disc_dir = dir;
    for (int child : disc->node(dir).children)
        if (dos_wildcard_match(name_pattern, disc->node(child).name)) data.pending.push_back(disc->node(child).name);
    if (!next_disc_entry(data)) return fail(DosError::file_not_found);
    return 0;
}

bool next_disc_entry(FindData& data) {
    const CdDrive& disc = *data.disc;
    while (!data.pending.empty()) {
        const std::string name = data.pending.front();
        data.pending.erase(data.pending.begin());
        const CdDrive::Node* found = nullptr;
        for (int child : disc.node(data.disc_dir).children)
            if (disc.node(child).name == name) found = &disc.node(child);
        if (!found) continue;
        if (found->directory && !(data.want & attr::directory)) continue;
        if (found->hidden && !(data.want & attr::hidden)) continue;
        data.name = name;
        data.attributes = uint8_t(attr::read_only | (found->directory ? attr::directory : attr::archive) |
                                  (found->hidden ? attr::hidden : 0));
        data.size = found->directory ? 0 : int64_t(found->size);
        return true;
    }
    return false;
}

} // namespace pc
