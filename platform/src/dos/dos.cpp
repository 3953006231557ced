// DOS handles over host files: open, create, read, write, seek, close,
// delete; the drives' media, free space and capacity; the error classes.
#include "pc/dos.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "cd_drive.h"
#include "dos_private.h"
#include "pc/printer.h"

namespace fs = std::filesystem;

namespace pc {

namespace {
constexpr int kPrinterHandle = 4;
constexpr uint8_t kEndOfText = 0x1A;  // Ctrl-Z ends a text file
} // namespace

int dos_error_code(DosError e) {
    switch (e) {
    case DosError::none: return 0;
    case DosError::file_not_found: return 2;
    case DosError::path_not_found: return 3;
    case DosError::too_many_open: return 4;
    case DosError::access_denied: return 5;
    case DosError::invalid_handle: return 6;
    case DosError::invalid_drive: return 15;
    case DosError::no_more_files: return 18;
    case DosError::write_protected: return 19;
    case DosError::disk_full: return 39;
    case DosError::exists: return 80;
    case DosError::other: return 31;
    }
    return 31;
}

Dos::Dos(std::map<char, DriveConfig> drives, Printer& printer)
    : drives_(std::move(drives)), printer_(printer) {
    mount_discs();
    prn_.dos_ = this;
    prn_.handle_ = kPrinterHandle;
    prn_.open_ = true;
    prn_.is_printer_ = true;
    prn_.can_write_ = true;
}

Dos::~Dos() { close_all_handles(); }

int Dos::fail(DosError e) {
    last_error_ = e;
    return -1;
}

int Dos::fail_errno(int err, const std::string& host_path) {
    last_errno_ = err;
    switch (err) {
    case ENOENT: {
        struct stat st;
        std::string parent = fs::path(host_path).parent_path().string();
        bool parent_there = stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        return fail(parent_there ? DosError::file_not_found : DosError::path_not_found);
    }
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return fail(DosError::path_not_found);
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return fail(DosError::access_denied);
    case EEXIST: return fail(DosError::exists);
    case EMFILE:
    case ENFILE: return fail(DosError::too_many_open);
    case ENOSPC:
    case EDQUOT: return fail(DosError::disk_full);
    case EBADF: return fail(DosError::invalid_handle);
    default: return fail(DosError::other);
    }
}

Dos::Handle* Dos::handle_of(int h) {
    auto it = handles_.find(h);
    return it == handles_.end() ? nullptr : it->second.get();
}

const DriveConfig* Dos::drive_of(int drive) const {
    if (drive == 0) drive = current_drive_;
    if (drive < 1 || drive > 26) return nullptr;
    auto it = drives_.find(char('@' + drive));
    return it == drives_.end() ? nullptr : &it->second;
}

const DriveConfig* Dos::drive_config(char letter) const {
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    auto it = drives_.find(letter);
    return it == drives_.end() ? nullptr : &it->second;
}

bool Dos::drive_valid(int drive) const { return drive_of(drive) != nullptr; }

int Dos::open(const std::string& path, int flags) {
    int access = flags & open_flag::read_write;
    if (access == 0) access = open_flag::read;
    // Files and devices alike get the lowest free handle from 5 up.
    auto new_handle = [&](char letter, int fd, DosDevice device) {
        auto handle = std::make_unique<Handle>();
        handle->fd = fd;
        handle->drive = letter;
        handle->text = (flags & open_flag::text) != 0;
        handle->can_read = (access & open_flag::read) != 0;
        handle->can_write = (access & open_flag::write) != 0;
        handle->device = device;
        return add_handle(std::move(handle));
    };

    // A device name reaches the device on any drive and in any directory,
    // as on DOS: "PRN" typed as an output file name prints, and no host file
    // of that name is ever made.
    if (const DosDevice device = dos_device(path); device != DosDevice::none) {
        const char letter = split_dos_path(path, current_drive_).letter;
        if (!letter || !drives_.count(letter)) return fail(DosError::invalid_drive);
        if (path.find('\0') != std::string::npos) return fail(DosError::path_not_found);
        if (device == DosDevice::refused) return fail(DosError::access_denied);
        if (handles_.size() + kFirstFileHandle >= size_t(kHandleLimit)) return fail(DosError::too_many_open);
        return new_handle(letter, -1, device);
    }

    char letter = 0;
    if (const SplitPath split = split_dos_path(path, current_drive_);
        split.letter && drives_.count(split.letter) && !drives_.at(split.letter).disc.empty())
        return open_on_disc(split.letter, path, flags);
    std::string host = resolve(path, &letter);
    if (host.empty()) return -1;
    const DriveConfig& drive = drives_.at(letter);

    const bool writes = (access & open_flag::write) || (flags & (open_flag::create | open_flag::truncate));
    if (writes && drive.media == Media::cdrom) return fail(DosError::access_denied);
    if (writes && write_protected_host(host)) return fail(DosError::write_protected);

    struct stat st;
    const bool present = stat(host.c_str(), &st) == 0;
    if (present && S_ISDIR(st.st_mode)) return fail(DosError::access_denied);
    // A FIFO, a device or a socket is nothing a DOS disk holds, and opening
    // one could wait for ever: to a reader there is no such file, and a
    // create must not reach it.
    const DosError not_a_file = writes ? DosError::access_denied : DosError::file_not_found;
    if (present && !S_ISREG(st.st_mode)) return fail(not_a_file);
    // resolve() found any case variant already, so this is DOS's own rule.
    if (present && (flags & open_flag::create) && (flags & open_flag::exclusive))
        return fail(DosError::exists);
    if (handles_.size() + kFirstFileHandle >= size_t(kHandleLimit)) return fail(DosError::too_many_open);

    int oflags = O_CLOEXEC;
    // resolve() let through only a link that stays inside the drive; a name
    // that was no link then must not become one that open() follows now.
    struct stat link_info;
    if (lstat(host.c_str(), &link_info) != 0 || !S_ISLNK(link_info.st_mode)) oflags |= O_NOFOLLOW;
    oflags |= access == open_flag::read ? O_RDONLY : access == open_flag::write ? O_WRONLY : O_RDWR;
    if (flags & open_flag::create) oflags |= O_CREAT;
    if (flags & open_flag::exclusive) oflags |= O_EXCL;
    if (flags & open_flag::truncate) oflags |= O_TRUNC;
    const std::string capped = writes ? capped_drives_holding(host) : std::string();
    // Not blocking, in case the name became a FIFO since it was looked at.
    int fd = ::open(host.c_str(), oflags | O_NONBLOCK, 0666);
    if (fd < 0) return fail_errno(errno, host);
    struct stat opened;
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return fail(not_a_file);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (present && (flags & open_flag::truncate)) note_use(capped, -int64_t(st.st_size));
    const int h = new_handle(letter, fd, DosDevice::none);
    if (writes) {
        handles_[h]->host = host;
        handles_[h]->capped = capped;
    }
    return h;
}

// Gives back bytes read too far (a text handle's look ahead).
void Dos::step_back(Handle& handle, long bytes) {
    if (handle.disc)
        handle.disc_pos = std::max<int64_t>(0, handle.disc_pos - bytes);
    else
        ::lseek(handle.fd, -bytes, SEEK_CUR);
}

// The lowest free handle from 5 up.
int Dos::add_handle(std::unique_ptr<Handle> handle) {
    int h = kFirstFileHandle;
    while (handles_.count(h)) ++h;
    handles_[h] = std::move(handle);
    return h;
}

int Dos::close(int h) {
    Handle* handle = handle_of(h);
    if (!handle) return fail(DosError::invalid_handle);
    // A stream still open on the handle writes what it holds and closes
    // with it, so that it cannot later close whatever file gets the number.
    for (auto& f : streams_)
        if (f->open_ && f->handle_ == h) {
            f->flush();
            f->open_ = false;
            f->wbuf_ = {};
            f->rbuf_ = {};
            f->rpos_ = 0;
        }
    if (handle->fd >= 0) ::close(handle->fd);
    if (handle->device == DosDevice::printer) printer_.flush(); // the job is out when its file closes
    handles_.erase(h);
    return 0;
}

long Dos::raw_read(int h, void* buf, long n) {
    Handle* handle = handle_of(h);
    if (!handle) return fail(DosError::invalid_handle);
    if (!handle->can_read) return fail(DosError::access_denied);
    if (handle->device != DosDevice::none) return 0; // PRN and NUL give nothing to read
    if (handle->disc) return read_on_disc(*handle, buf, n);
    long total = 0;
    auto* out = static_cast<uint8_t*>(buf);
    while (total < n) {
        ssize_t got = ::read(handle->fd, out + total, size_t(n - total));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail_errno(errno, "");
        if (got == 0) break;
        total += got;
    }
    return total;
}

namespace {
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
} // namespace

// What the capacity of a capped drive still allows: the capacity less the
// files under the drive's directory. They are counted the first time the
// drive is asked; every change through this DOS keeps the count (note_use).
int64_t Dos::room_under_cap(char letter) {
    const DriveConfig& drive = drives_.at(letter);
    auto it = used_bytes_.find(letter);
    if (it == used_bytes_.end()) it = used_bytes_.emplace(letter, bytes_in_tree(drive.host_dir)).first;
    return std::max<int64_t>(0, drive.size_bytes - it->second);
}

// The capped drives a host file counts on: its own and any other whose
// directory holds it.
std::string Dos::capped_drives_holding(const std::string& host_path) {
    std::string letters;
    for (const auto& [letter, drive] : drives_)
        if (drive.size_bytes >= 0 && drive.disc.empty() && inside_drive(drive.host_dir, host_path)) letters += letter;
    return letters;
}

void Dos::note_use(const std::string& drives, int64_t delta_bytes) {
    for (char letter : drives)
        if (auto it = used_bytes_.find(letter); it != used_bytes_.end())
            it->second = std::max<int64_t>(0, it->second + delta_bytes);
}

// The least room any of the file's capped drives still has. Before it says
// there is less than needed it counts those drives again: the host may have
// made room since they were counted.
int64_t Dos::room_for(const std::string& drives, int64_t needed) {
    auto least = [&] {
        int64_t room = std::numeric_limits<int64_t>::max();
        for (char letter : drives) room = std::min(room, room_under_cap(letter));
        return room;
    };
    int64_t room = least();
    if (room < needed) {
        for (char letter : drives) used_bytes_.erase(letter);
        room = least();
    }
    return room;
}

void Dos::disk_reset() { used_bytes_.clear(); }

void Dos::write_protect(char letter) {
    const DriveConfig* drive = drive_config(letter);
    if (!drive || !drive->disc.empty()) return; // a CD takes no change anyway
    std::error_code ec;
    fs::path root = fs::weakly_canonical(drive->host_dir, ec);
    if (ec) root = fs::absolute(drive->host_dir, ec);
    const std::string root_text = root.string();
    if (std::find(protected_roots_.begin(), protected_roots_.end(), root_text) == protected_roots_.end())
        protected_roots_.push_back(root_text);
    for (auto& [h, handle] : handles_)
        if (!handle->host.empty() && inside_drive(root_text, handle->host)) handle->write_protected = true;
}

bool Dos::write_protected_host(const std::string& host_path) const {
    for (const std::string& root : protected_roots_)
        if (inside_drive(root, host_path)) return true;
    return false;
}

// A write of no bytes sets the file's end at the current position, as DOS
// function 40h does with CX = 0: a file cut back loses what lay beyond, one
// that is extended (after a seek past its end) grows with zeros, which a
// drive with a capacity must have room for. 0, or -1 with the error class.
long Dos::cut_at_position(Handle& handle) {
    const DriveConfig& drive = drives_.at(handle.drive);
    if (drive.media == Media::cdrom) return fail(DosError::access_denied);
    if (handle.write_protected) return fail(DosError::write_protected);
    struct stat st;
    if (fstat(handle.fd, &st) != 0) return fail_errno(errno, "");
    const off_t pos = ::lseek(handle.fd, 0, SEEK_CUR);
    if (pos < 0) return fail_errno(errno, "");
    if (!handle.capped.empty() && pos > st.st_size) {
        const int64_t growth = int64_t(pos - st.st_size);
        if (growth > room_for(handle.capped, growth)) return fail(DosError::disk_full);
    }
    if (::ftruncate(handle.fd, pos) != 0) return fail_errno(errno, "");
    note_use(handle.capped, int64_t(pos) - int64_t(st.st_size));
    return 0;
}

// Writes what fits: a drive with a capacity takes bytes only up to it, the
// host's own disk up to its end. A short count with DosError::disk_full.
long Dos::raw_write(int h, const void* buf, long n) {
    if (h == kPrinterHandle) {
        printer_.write(buf, size_t(n));
        return n;
    }
    Handle* handle = handle_of(h);
    if (!handle) return fail(DosError::invalid_handle);
    if (!handle->can_write) return fail(DosError::access_denied);
    if (handle->device == DosDevice::printer) {
        printer_.write(buf, size_t(n));
        return n;
    }
    if (handle->device == DosDevice::null) return n;
    if (handle->write_protected) return fail(DosError::write_protected);
    if (n == 0) return cut_at_position(*handle);
    if (handle->append) ::lseek(handle->fd, 0, SEEK_END);

    long allowed = n;
    int64_t size_before = 0, pos = 0;
    const bool capped = !handle->capped.empty();
    if (capped && n > 0) {
        struct stat st;
        if (fstat(handle->fd, &st) != 0) return fail_errno(errno, "");
        size_before = int64_t(st.st_size);
        pos = ::lseek(handle->fd, 0, SEEK_CUR);
        const int64_t growth = std::max<int64_t>(0, pos + n - size_before);
        const int64_t room = room_for(handle->capped, growth);
        if (growth > room) allowed = long(std::max<int64_t>(0, size_before + room - pos));
    }
    long total = 0;
    const auto* in = static_cast<const uint8_t*>(buf);
    while (total < allowed) {
        ssize_t put = ::write(handle->fd, in + total, size_t(allowed - total));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno == ENOSPC) break;
        if (put < 0) return fail_errno(errno, "");
        total += put;
    }
    if (capped) note_use(handle->capped, std::max<int64_t>(0, pos + total - size_before));
    if (total < n) fail(DosError::disk_full);
    return total;
}

// Text handles: "\r\n" on the disk reads as "\n"; Ctrl-Z ends the text.
long Dos::read(int h, void* buf, long n) {
    Handle* handle = handle_of(h);
    if (!handle) return fail(DosError::invalid_handle);
    if (!handle->text) return raw_read(h, buf, n);
    auto* out = static_cast<uint8_t*>(buf);
    long total = 0;
    std::vector<uint8_t> chunk;
    while (total < n) {
        chunk.resize(size_t(n - total));
        long got = raw_read(h, chunk.data(), long(chunk.size()));
        if (got < 0) return total > 0 ? total : -1;
        if (got == 0) break;
        for (long i = 0; i < got; ++i) {
            uint8_t c = chunk[size_t(i)];
            if (c == kEndOfText) {
                step_back(*handle, got - i); // stay on the Ctrl-Z
                return total;
            }
            if (c == '\r') {
                if (i + 1 < got) {
                    if (chunk[size_t(i + 1)] == '\n') continue;
                } else {
                    uint8_t next = 0;
                    long more = raw_read(h, &next, 1);
                    if (more == 1) {
                        if (next == '\n') c = '\n';
                        else step_back(*handle, 1);
                    }
                }
            }
            out[total++] = c;
        }
    }
    return total;
}

// Text handles: every "\n" reaches the disk as "\r\n".
long Dos::write(int h, const void* buf, long n) {
    Handle* handle = handle_of(h);
    if (h != kPrinterHandle && !handle) return fail(DosError::invalid_handle);
    if (!handle || !handle->text) return raw_write(h, buf, n);
    const auto* in = static_cast<const uint8_t*>(buf);
    std::vector<uint8_t> disk;
    disk.reserve(size_t(n) + size_t(n) / 8);
    for (long i = 0; i < n; ++i) {
        if (in[i] == '\n') disk.push_back('\r');
        disk.push_back(in[i]);
    }
    long put = raw_write(h, disk.data(), long(disk.size()));
    if (put < 0 || put == long(disk.size())) return put < 0 ? -1 : n;
    long consumed = 0, cost = 0;
    for (long i = 0; i < n; ++i) {
        cost += in[i] == '\n' ? 2 : 1;
        if (cost > put) break;
        ++consumed;
    }
    return consumed;
}

long Dos::seek(int h, long offset, int whence) {
    Handle* handle = handle_of(h);
    if (!handle) return fail(DosError::invalid_handle);
    if (handle->device != DosDevice::none) return 0;
    if (handle->disc) return seek_on_disc(*handle, offset, whence);
    off_t pos = ::lseek(handle->fd, offset, whence);
    if (pos < 0) return fail_errno(errno, "");
    return long(pos);
}

int Dos::remove(const std::string& path) {
    if (dos_device(path) != DosDevice::none) {
        const char letter = split_dos_path(path, current_drive_).letter;
        return fail(letter && drives_.count(letter) ? DosError::access_denied : DosError::invalid_drive);
    }
    char letter = 0;
    std::vector<std::string> names;
    if (!dos_names(path, letter, names)) return -1;
    if (drives_.at(letter).media == Media::cdrom) return fail(DosError::access_denied);
    std::string host = resolve(path, &letter);
    if (host.empty()) return -1;
    if (write_protected_host(host)) return fail(DosError::write_protected);
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) return fail_errno(errno, host);
    if (S_ISDIR(st.st_mode)) return fail(DosError::access_denied);
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return fail(DosError::file_not_found); // no DOS file
    const std::string capped = capped_drives_holding(host);
    if (::unlink(host.c_str()) != 0) return fail_errno(errno, host);
    if (S_ISREG(st.st_mode)) note_use(capped, -int64_t(st.st_size));
    return 0;
}

bool Dos::exists(const std::string& path) {
    if (dos_device(path) != DosDevice::none) return false; // a device, not a file
    DosError before = last_error_;
    char letter = 0;
    std::vector<std::string> names;
    const bool named = dos_names(path, letter, names);
    if (named && !drives_.at(letter).disc.empty()) {
        last_error_ = before;
        return exists_on_disc(letter, names);
    }
    std::string host = named ? resolve(path) : std::string();
    last_error_ = before;
    struct stat st;
    return !host.empty() && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int Dos::disk_free(int drive, DiskFree& out) {
    const DriveConfig* cfg = drive_of(drive);
    if (!cfg) return fail(DosError::invalid_drive);
    if (!cfg->disc.empty()) return disk_free_on_disc(char('@' + (drive == 0 ? current_drive_ : drive)), out);
    struct statvfs vfs;
    if (statvfs(cfg->host_dir.c_str(), &vfs) != 0) return fail(DosError::invalid_drive);
    int64_t free_bytes = int64_t(vfs.f_bavail) * int64_t(vfs.f_frsize);
    int64_t total_bytes = int64_t(vfs.f_blocks) * int64_t(vfs.f_frsize);
    if (cfg->size_bytes >= 0) {
        char letter = char('@' + (drive == 0 ? current_drive_ : drive));
        free_bytes = std::min(free_bytes, room_under_cap(letter));
        total_bytes = cfg->size_bytes;
    }
    constexpr int64_t kMax = std::numeric_limits<uint32_t>::max();
    out.bytes_per_sector = 1;
    out.sectors_per_cluster = 1;
    out.free_clusters = uint32_t(std::min(free_bytes, kMax));
    out.total_clusters = uint32_t(std::min(total_bytes, kMax));
    return 0;
}

int Dos::media_descriptor(int drive) {
    const DriveConfig* cfg = drive_of(drive);
    if (!cfg) return fail(DosError::invalid_drive);
    return cfg->media == Media::removable ? 0xF0 : 0xF8;
}

// Streams.

File* Dos::new_stream(int handle, bool text, bool reading, bool writing) {
    streams_.push_back(std::make_unique<File>());
    File* f = streams_.back().get();
    f->dos_ = this;
    f->handle_ = handle;
    f->open_ = true;
    f->text_ = text;
    f->can_read_ = reading;
    f->can_write_ = writing;
    return f;
}

namespace {
struct StreamMode {
    bool valid = false, text = true, append = false;
    int flags = 0;
};

StreamMode parse_mode(const char* mode) {
    StreamMode m;
    if (!mode || !*mode) return m;
    const std::string s = mode;
    const bool plus = s.find('+') != std::string::npos;
    switch (s[0]) {
    case 'r': m.flags = plus ? open_flag::read_write : open_flag::read; break;
    case 'w': m.flags = (plus ? open_flag::read_write : open_flag::write) | open_flag::create | open_flag::truncate; break;
    case 'a': m.flags = (plus ? open_flag::read_write : open_flag::write) | open_flag::create; m.append = true; break;
    default: return m;
    }
    if (s.find('b') != std::string::npos) m.text = false;
    m.valid = true;
    return m;
}
} // namespace

File* Dos::fopen(const std::string& path, const char* mode) {
    StreamMode m = parse_mode(mode);
    if (!m.valid) {
        fail(DosError::other);
        return nullptr;
    }
    int h = open(path, m.flags);
    if (h < 0) return nullptr;
    handles_[h]->append = m.append;
    return new_stream(h, m.text, m.flags & open_flag::read, m.flags & open_flag::write);
}

File* Dos::fdopen(int h, const char* mode) {
    Handle* handle = handle_of(h);
    if (!handle) {
        fail(DosError::invalid_handle);
        return nullptr;
    }
    StreamMode m = parse_mode(mode);
    if (!m.valid) {
        fail(DosError::other);
        return nullptr;
    }
    if (m.append) handle->append = true;
    return new_stream(h, m.text, handle->can_read, handle->can_write);
}

int Dos::fclose(File* f) {
    if (!f) return EOF;
    if (f == &prn_) {
        printer_.flush();
        return 0;
    }
    if (!f->open_) {
        fail(DosError::invalid_handle);
        return EOF;
    }
    int result = f->flush();
    if (close(f->handle_) != 0) result = EOF; // closes f as well
    return result == 0 ? 0 : EOF;
}

int Dos::fcloseall() {
    int closed = 0;
    for (auto& f : streams_)
        if (f->open_) {
            fclose(f.get());
            ++closed;
        }
    return closed;
}

void Dos::close_all_handles() {
    fcloseall();
    for (auto& [h, handle] : handles_)
        if (handle->fd >= 0) ::close(handle->fd);
    handles_.clear();
    printer_.flush();
}

} // namespace pc
