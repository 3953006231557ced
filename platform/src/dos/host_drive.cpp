// A drive on a host directory: its names, files, search, capacity and
// write protection.
#include "host_drive.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <tuple>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "dos_names.h"

namespace fs = std::filesystem;

namespace pc {

int host_failure(Fault& fault, int err, const std::string& host_path) {
    fault.host_errno = err;
    switch (err) {
    case ENOENT: {
        struct stat st;
        std::string parent = fs::path(host_path).parent_path().string();
        bool parent_there = stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        return failed(fault, parent_there ? DosError::file_not_found : DosError::path_not_found);
    }
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return failed(fault, DosError::path_not_found);
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return failed(fault, DosError::access_denied);
    case EEXIST: return failed(fault, DosError::exists);
    case EMFILE:
    case ENFILE: return failed(fault, DosError::too_many_open);
    case ENOSPC:
    case EDQUOT: return failed(fault, DosError::disk_full);
    case EBADF: return failed(fault, DosError::invalid_handle);
    default: return failed(fault, DosError::other);
    }
}

namespace {

// Names in a host directory in the order the file system returns them,
// without "." and "..".
std::vector<std::string> directory_entries(const std::string& host_dir) {
    std::vector<std::string> names;
    DIR* d = opendir(host_dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    return names;
}

// Whether host_path, with its links followed, lies inside host_root.
bool inside_drive(const std::string& host_root, const std::string& host_path) {
    // A dangling link would look like a name not yet there, and creating
    // it would write wherever it points.
    struct stat link_info, target_info;
    if (lstat(host_path.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode) &&
        stat(host_path.c_str(), &target_info) != 0)
        return false;
    std::error_code ec;
    fs::path root = fs::weakly_canonical(host_root, ec);
    if (ec) return false;
    fs::path target = fs::weakly_canonical(host_path, ec);
    if (ec) return false;
    auto r = root.begin(), t = target.begin();
    for (; r != root.end(); ++r, ++t) {
        if (r->empty()) continue; // trailing separator of the root
        if (t == target.end() || *r != *t) return false;
    }
    return true;
}

// The bytes of the files under a directory (taking the descriptor), as they
// are now; one look at each entry, links not followed.
int64_t bytes_in_tree(int dir_fd) {
    DIR* dir = fdopendir(dir_fd);
    if (!dir) {
        ::close(dir_fd);
        return 0;
    }
    int64_t used = 0;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        struct stat st;
        if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode)) {
            used += int64_t(st.st_size);
        } else if (S_ISDIR(st.st_mode)) {
            const int sub = openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) used += bytes_in_tree(sub);
        }
    }
    closedir(dir);
    return used;
}

int64_t bytes_in_tree(const std::string& host_dir) {
    const int fd = ::open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? 0 : bytes_in_tree(fd);
}

// A FAT directory lists its entries in the order they were made; the host's
// own order (a hash on most file systems) would make every listing a lottery.
// Birth time where the file system keeps it, then the inode number.
std::vector<std::string> entries_in_creation_order(const std::string& host_dir) {
    struct Entry {
        int64_t born_ns;
        uint64_t inode;
        std::string name;
    };
    std::vector<Entry> entries;
    for (std::string& name : directory_entries(host_dir)) {
        struct statx sx{};
        Entry e{0, 0, name};
        if (statx(AT_FDCWD, (host_dir + "/" + name).c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_INO,
                  &sx) == 0) {
            if (sx.stx_mask & STATX_BTIME) e.born_ns = int64_t(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
            e.inode = sx.stx_ino;
        }
        entries.push_back(std::move(e));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.born_ns, a.inode) < std::tie(b.born_ns, b.inode);
    });
    std::vector<std::string> names;
    for (Entry& e : entries) names.push_back(std::move(e.name));
    return names;
}

// A host file open through DOS.
class HostFile final : public DriveFile {
public:
    HostFile(HostDrive& drive, int fd, std::string host, std::vector<HostDrive*> capped)
        : drive_(drive), fd_(fd), host_(std::move(host)), capped_(std::move(capped)) {}
    ~HostFile() override { ::close(fd_); }

    long read(void* buf, long n, Fault& fault) override {
        long total = 0;
        auto* out = static_cast<uint8_t*>(buf);
        while (total < n) {
            ssize_t got = ::read(fd_, out + total, size_t(n - total));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                pos_ = -1;
                return host_failure(fault, errno, "");
            }
            if (got == 0) break;
            total += got;
        }
        if (pos_ >= 0) pos_ += total;
        return total;
    }

    // Writes what fits: a drive with a capacity takes bytes only up to it,
    // the host's own disk up to its end.
    long write(const void* buf, long n, bool at_end, Fault& fault) override {
        if (write_protected_) return failed(fault, DosError::write_protected);
        if (at_end) pos_ = ::lseek(fd_, 0, SEEK_END);
        long allowed = n;
        int64_t size_before = 0, pos = 0;
        const bool capped = !capped_.empty();
        if (capped && n > 0) {
            struct stat st;
            if (fstat(fd_, &st) != 0) return host_failure(fault, errno, "");
            size_before = int64_t(st.st_size);
            pos = position();
            const int64_t growth = std::max<int64_t>(0, pos + n - size_before);
            const int64_t room = HostDrive::room_for(capped_, growth);
            if (growth > room) allowed = long(std::max<int64_t>(0, size_before + room - pos));
        }
        long total = 0;
        const auto* in = static_cast<const uint8_t*>(buf);
        while (total < allowed) {
            ssize_t put = ::write(fd_, in + total, size_t(allowed - total));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0 && errno == ENOSPC) break;
            if (put < 0) {
                pos_ = -1;
                return host_failure(fault, errno, "");
            }
            total += put;
        }
        if (pos_ >= 0) pos_ += total;
        if (capped) HostDrive::note_use(capped_, std::max<int64_t>(0, pos + total - size_before));
        if (total < n) failed(fault, DosError::disk_full);
        return total;
    }

    // A file extended (after a seek past its end) grows with zeros, which a
    // drive with a capacity must have room for.
    long set_end(Fault& fault) override {
        if (drive_.read_only()) return failed(fault, DosError::access_denied);
        if (write_protected_) return failed(fault, DosError::write_protected);
        struct stat st;
        if (fstat(fd_, &st) != 0) return host_failure(fault, errno, "");
        const off_t pos = off_t(position());
        if (pos < 0) return host_failure(fault, errno, "");
        if (!capped_.empty() && pos > st.st_size) {
            const int64_t growth = int64_t(pos - st.st_size);
            if (growth > HostDrive::room_for(capped_, growth)) return failed(fault, DosError::disk_full);
        }
        if (::ftruncate(fd_, pos) != 0) return host_failure(fault, errno, "");
        HostDrive::note_use(capped_, int64_t(pos) - int64_t(st.st_size));
        return 0;
    }

    // Where the file stands is kept, so that asking it (a stream's tell, a
    // seek from the current position) costs no call of the host.
    long seek(long offset, int whence, Fault& fault) override {
        if (whence == SEEK_CUR && offset == 0 && pos_ >= 0) return long(pos_);
        const off_t pos = ::lseek(fd_, offset, whence);
        if (pos < 0) return host_failure(fault, errno, "");
        pos_ = pos;
        return long(pos);
    }

    void protection_changed() override {
        if (!host_.empty() && drive_.share().write_protected(host_)) write_protected_ = true;
    }

private:
    // The position, from the host when it is not known (-1, after a failure).
    int64_t position() {
        if (pos_ < 0) pos_ = ::lseek(fd_, 0, SEEK_CUR);
        return pos_;
    }

    HostDrive& drive_;
    int fd_;
    int64_t pos_ = 0;                // where the descriptor stands; -1 unknown
    std::string host_;               // the host file, for a file that may write
    std::vector<HostDrive*> capped_; // the capped drives the file counts on
    bool write_protected_ = false;   // its directory was write-protected since it was opened
};

} // namespace

bool HostDrive::Share::write_protected(const std::string& host_path) const {
    for (const std::string& root : protected_roots)
        if (inside_drive(root, host_path)) return true;
    return false;
}

// Its own drive and any other whose directory holds it.
std::vector<HostDrive*> HostDrive::Share::capped_holding(const std::string& host_path) const {
    std::vector<HostDrive*> capped;
    for (HostDrive* drive : drives)
        if (drive->config().size_bytes >= 0 && inside_drive(drive->config().host_dir, host_path))
            capped.push_back(drive);
    return capped;
}

HostDrive::HostDrive(DriveConfig config, std::shared_ptr<Share> share) : Drive(std::move(config)), share_(std::move(share)) {
    share_->drives.push_back(this);
}

HostDrive::~HostDrive() { std::erase(share_->drives, this); }

// The host path of the names, matching each existing directory's names
// without regard to case; the names that are not there yet as given.
std::string HostDrive::host_path(const DosNames& dos_names, Fault& fault) {
    DosNames names = dos_names;
    const std::string& root = config_.host_dir;
    std::string host = root;
    bool present = true; // the path so far exists on the host
    for (std::string& name : names) {
        if (present) {
            std::vector<std::string> entries = directory_entries(host);
            std::string match;
            for (const std::string& e : entries)
                if (same_name_ignoring_case(e, name) && (match.empty() || e < match)) match = e;
            if (match.empty())
                present = false;
            else
                name = match;
        }
        host += "/" + name;
    }
    // A symbolic link may point anywhere; only what stays inside counts.
    if (!inside_drive(root, host)) {
        failed(fault, DosError::path_not_found);
        return {};
    }
    return host;
}

std::unique_ptr<DriveFile> HostDrive::open(const DosNames& names, int flags, bool handle_free, Fault& fault) {
    int access = flags & open_flag::read_write;
    if (access == 0) access = open_flag::read;
    const std::string host = host_path(names, fault);
    if (host.empty()) return nullptr;

    const bool writes = (access & open_flag::write) || (flags & (open_flag::create | open_flag::truncate));
    if (writes && share_->write_protected(host)) {
        failed(fault, DosError::write_protected);
        return nullptr;
    }

    struct stat st;
    const bool present = stat(host.c_str(), &st) == 0;
    if (present && S_ISDIR(st.st_mode)) {
        failed(fault, DosError::access_denied);
        return nullptr;
    }
    // A FIFO, a device or a socket is nothing a DOS disk holds, and opening
    // one could wait for ever: to a reader there is no such file, and a
    // create must not reach it.
    const DosError not_a_file = writes ? DosError::access_denied : DosError::file_not_found;
    if (present && !S_ISREG(st.st_mode)) {
        failed(fault, not_a_file);
        return nullptr;
    }
    // host_path() found any case variant already, so this is DOS's own rule.
    if (present && (flags & open_flag::create) && (flags & open_flag::exclusive)) {
        failed(fault, DosError::exists);
        return nullptr;
    }
    if (!handle_free) {
        failed(fault, DosError::too_many_open);
        return nullptr;
    }

    int oflags = O_CLOEXEC;
    // host_path() let through only a link that stays inside the drive; a
    // name that was no link then must not become one that open() follows now.
    struct stat link_info;
    if (lstat(host.c_str(), &link_info) != 0 || !S_ISLNK(link_info.st_mode)) oflags |= O_NOFOLLOW;
    oflags |= access == open_flag::read ? O_RDONLY : access == open_flag::write ? O_WRONLY : O_RDWR;
    if (flags & open_flag::create) oflags |= O_CREAT;
    if (flags & open_flag::exclusive) oflags |= O_EXCL;
    if (flags & open_flag::truncate) oflags |= O_TRUNC;
    std::vector<HostDrive*> capped = writes ? share_->capped_holding(host) : std::vector<HostDrive*>();
    // Not blocking, in case the name became a FIFO since it was looked at.
    int fd = ::open(host.c_str(), oflags | O_NONBLOCK, 0666);
    if (fd < 0) {
        host_failure(fault, errno, host);
        return nullptr;
    }
    struct stat opened;
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        failed(fault, not_a_file);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (present && (flags & open_flag::truncate)) note_use(capped, -int64_t(st.st_size));
    return std::make_unique<HostFile>(*this, fd, writes ? host : std::string(), std::move(capped));
}

bool HostDrive::is_file(const DosNames& names) {
    Fault ignored;
    const std::string host = host_path(names, ignored);
    struct stat st;
    return !host.empty() && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int HostDrive::remove(const DosNames& names, Fault& fault) {
    const std::string host = host_path(names, fault);
    if (host.empty()) return -1;
    if (share_->write_protected(host)) return failed(fault, DosError::write_protected);
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) return host_failure(fault, errno, host);
    if (S_ISDIR(st.st_mode)) return failed(fault, DosError::access_denied);
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return failed(fault, DosError::file_not_found); // no DOS file
    const std::vector<HostDrive*> capped = share_->capped_holding(host);
    if (::unlink(host.c_str()) != 0) return host_failure(fault, errno, host);
    if (S_ISREG(st.st_mode)) note_use(capped, -int64_t(st.st_size));
    return 0;
}

// DOS function 56h: renaming a file, or moving it to another directory of
// the drive.
int HostDrive::rename(const DosNames& from, const DosNames& to, Fault& fault) {
    const std::string from_host = host_path(from, fault);
    if (from_host.empty()) return -1;
    const std::string to_host = host_path(to, fault);
    if (to_host.empty()) return -1;
    if (share_->write_protected(from_host) || share_->write_protected(to_host))
        return failed(fault, DosError::write_protected);

    struct stat st;
    if (lstat(from_host.c_str(), &st) != 0) return host_failure(fault, errno, from_host);
    if (!S_ISREG(st.st_mode)) return failed(fault, DosError::access_denied);
    const int64_t size = int64_t(st.st_size);
    // host_path() found any case variant of the new name, so this is DOS's
    // refusal of a name in use (the old name itself included).
    if (lstat(to_host.c_str(), &st) == 0) return failed(fault, DosError::access_denied);
    // A move between directories can leave one capped drive for another.
    const std::vector<HostDrive*> from_capped = share_->capped_holding(from_host);
    const std::vector<HostDrive*> to_capped = share_->capped_holding(to_host);
    if (std::rename(from_host.c_str(), to_host.c_str()) != 0) return host_failure(fault, errno, to_host);
    note_use(from_capped, -size);
    note_use(to_capped, size);
    return 0;
}

int HostDrive::find_first(const DosNames& dir, const std::string& pattern, FindData& data, Fault& fault) {
    const std::string host_dir = host_path(dir, fault);
    if (host_dir.empty()) return -1;
    struct stat st;
    if (stat(host_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return failed(fault, DosError::path_not_found);
    data.dir = host_dir;
    for (const std::string& entry : entries_in_creation_order(host_dir))
        if (dos_wildcard_match(pattern, entry) && inside_drive(config_.host_dir, host_dir + "/" + entry))
            data.pending.push_back(entry);
    return 0;
}

// Each entry is looked at when its turn comes: one removed since the search
// began is passed over.
bool HostDrive::next_entry(FindData& data) {
    while (!data.pending.empty()) {
        std::string name = data.pending.front();
        data.pending.erase(data.pending.begin());
        std::string host = data.dir + "/" + name;
        struct stat st;
        if (stat(host.c_str(), &st) != 0) continue;
        uint8_t attributes = 0;
        if (S_ISDIR(st.st_mode)) {
            if (!(data.want & attr::directory)) continue;
            attributes |= attr::directory;
        } else if (S_ISREG(st.st_mode)) {
            attributes |= attr::archive;
        } else {
            continue; // devices, sockets: nothing DOS would list
        }
        if (name[0] == '.') {
            if (!(data.want & attr::hidden)) continue;
            attributes |= attr::hidden;
        }
        if (read_only() || access(host.c_str(), W_OK) != 0) attributes |= attr::read_only;
        data.name = name;
        data.attributes = attributes;
        data.size = S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
        return true;
    }
    return false;
}

// What the capacity still allows: the capacity less the files under the
// drive's directory. They are counted the first time the drive is asked;
// every change through this DOS keeps the count (note_use).
int64_t HostDrive::room_under_cap() {
    if (!used_bytes_) used_bytes_ = bytes_in_tree(config_.host_dir);
    return std::max<int64_t>(0, config_.size_bytes - *used_bytes_);
}

void HostDrive::note_use(const std::vector<HostDrive*>& drives, int64_t delta_bytes) {
    for (HostDrive* drive : drives)
        if (drive->used_bytes_) drive->used_bytes_ = std::max<int64_t>(0, *drive->used_bytes_ + delta_bytes);
}

// The least room any of the file's capped drives still has. Before it says
// there is less than needed it counts those drives again: the host may have
// made room since they were counted.
int64_t HostDrive::room_for(const std::vector<HostDrive*>& drives, int64_t needed) {
    auto least = [&] {
        int64_t room = std::numeric_limits<int64_t>::max();
        for (HostDrive* drive : drives) room = std::min(room, drive->room_under_cap());
        return room;
    };
    int64_t room = least();
    if (room < needed) {
        for (HostDrive* drive : drives) drive->used_bytes_.reset();
        room = least();
    }
    return room;
}

int HostDrive::disk_free(DiskFree& out, Fault& fault) {
    struct statvfs vfs;
    if (statvfs(config_.host_dir.c_str(), &vfs) != 0) return failed(fault, DosError::invalid_drive);
    int64_t free_bytes = int64_t(vfs.f_bavail) * int64_t(vfs.f_frsize);
    int64_t total_bytes = int64_t(vfs.f_blocks) * int64_t(vfs.f_frsize);
    if (config_.size_bytes >= 0) {
        free_bytes = std::min(free_bytes, room_under_cap());
        total_bytes = config_.size_bytes;
    }
    constexpr int64_t kMax = std::numeric_limits<uint32_t>::max();
    out.bytes_per_sector = 1;
    out.sectors_per_cluster = 1;
    out.free_clusters = uint32_t(std::min(free_bytes, kMax));
    out.total_clusters = uint32_t(std::min(total_bytes, kMax));
    return 0;
}

// The mark is on the directory, so every drive reaching it (this letter,
// another on the same directory or on one above it) refuses changes there.
void HostDrive::write_protect() {
    std::error_code ec;
    fs::path root = fs::weakly_canonical(config_.host_dir, ec);
    if (ec) root = fs::absolute(config_.host_dir, ec);
    const std::string root_text = root.string();
    std::vector<std::string>& roots = share_->protected_roots;
    if (std::find(roots.begin(), roots.end(), root_text) == roots.end()) roots.push_back(root_text);
}

} // namespace pc
