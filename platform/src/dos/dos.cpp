// DOS handles over the drive table: open, create, read, write, seek, close,
// delete, rename; the drives' media and free space; the error classes. What
// DOS itself does (device names, the handle limit, text handles, a CD-ROM's
// refusal of every change) is here; what a file is, is the drive's.
#include "pc/dos.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "dos_names.h"
#include "drive.h"
#include "pc/printer.h"

namespace pc {

namespace {
constexpr int kPrinterHandle = 4;
constexpr int kFirstFileHandle = 5;   // 0-4: stdin, stdout, stderr, stdaux, stdprn
constexpr int kHandleLimit = 20;      // per process, as DOS gave a program
constexpr uint8_t kEndOfText = 0x1A;  // Ctrl-Z ends a text file
} // namespace

struct Dos::Handle {
    char drive = 0;
    bool text = false;
    bool can_read = false, can_write = false;
    bool append = false;
    DosDevice device = DosDevice::none;   // a device name was opened, not a file
    std::unique_ptr<DriveFile> file;      // the file on its drive, for a file
};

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
    : printer_(printer) {
    drives_ = mount_drives(std::move(drives), drive_problems_);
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

int Dos::fail(const Fault& fault) {
    if (fault.host_errno) last_errno_ = fault.host_errno;
    return fail(fault.error);
}

bool Dos::handle_free() const { return handles_.size() + kFirstFileHandle < size_t(kHandleLimit); }

Dos::Handle* Dos::handle_of(int h) {
    auto it = handles_.find(h);
    return it == handles_.end() ? nullptr : it->second.get();
}

Drive* Dos::drive_of(int drive) const {
    if (drive == 0) drive = current_drive_;
    if (drive < 1 || drive > 26) return nullptr;
    auto it = drives_.find(char('@' + drive));
    return it == drives_.end() ? nullptr : it->second.get();
}

const DriveConfig* Dos::drive_config(char letter) const {
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    auto it = drives_.find(letter);
    return it == drives_.end() ? nullptr : &it->second->config();
}

bool Dos::drive_valid(int drive) const { return drive_of(drive) != nullptr; }

int Dos::open(const std::string& path, int flags) {
    int access = flags & open_flag::read_write;
    if (access == 0) access = open_flag::read;
    // Files and devices alike get the lowest free handle from 5 up.
    auto new_handle = [&](char letter, std::unique_ptr<DriveFile> file, DosDevice device) {
        auto handle = std::make_unique<Handle>();
        handle->drive = letter;
        handle->text = (flags & open_flag::text) != 0;
        handle->can_read = (access & open_flag::read) != 0;
        handle->can_write = (access & open_flag::write) != 0;
        handle->device = device;
        handle->file = std::move(file);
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
        if (!handle_free()) return fail(DosError::too_many_open);
        return new_handle(letter, nullptr, device);
    }

    char letter = 0;
    std::vector<std::string> names;
    if (!dos_names(path, letter, names)) return -1;
    Drive& drive = *drives_.at(letter);
    const bool writes = (access & open_flag::write) || (flags & (open_flag::create | open_flag::truncate));
    if (writes && drive.read_only()) return fail(DosError::access_denied);
    Fault fault;
    std::unique_ptr<DriveFile> file = drive.open(names, flags, handle_free(), fault);
    if (!file) return fail(fault);
    return new_handle(letter, std::move(file), DosDevice::none);
}

// Gives back bytes read too far (a text handle's look ahead).
void Dos::step_back(Handle& handle, long bytes) {
    Fault ignored;
    handle.file->seek(-bytes, SEEK_CUR, ignored);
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
    if (handle->device == DosDevice::printer) printer_.flush(); // the job is out when its file closes
    handles_.erase(h);
    return 0;
}

long Dos::raw_read(int h, void* buf, long n) {
    Handle* handle = handle_of(h);
    if (!handle) return fail(DosError::invalid_handle);
    if (!handle->can_read) return fail(DosError::access_denied);
    if (handle->device != DosDevice::none) return 0; // PRN and NUL give nothing to read
    Fault fault;
    const long got = handle->file->read(buf, n, fault);
    return got < 0 ? fail(fault) : got;
}

// Writes what fits on the drive: a short count with DosError::disk_full.
// A write of no bytes sets the file's end at the current position, as DOS
// function 40h does with CX = 0.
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
    Fault fault;
    const long put = n == 0 ? handle->file->set_end(fault) : handle->file->write(buf, n, handle->append, fault);
    if (put < 0) return fail(fault);
    if (fault.error != DosError::none) fail(fault);
    return put;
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
    Fault fault;
    const long pos = handle->file->seek(offset, whence, fault);
    return pos < 0 ? fail(fault) : pos;
}

int Dos::remove(const std::string& path) {
    if (dos_device(path) != DosDevice::none) {
        const char letter = split_dos_path(path, current_drive_).letter;
        return fail(letter && drives_.count(letter) ? DosError::access_denied : DosError::invalid_drive);
    }
    char letter = 0;
    std::vector<std::string> names;
    if (!dos_names(path, letter, names)) return -1;
    Drive& drive = *drives_.at(letter);
    if (drive.read_only()) return fail(DosError::access_denied);
    Fault fault;
    return drive.remove(names, fault) == 0 ? 0 : fail(fault);
}

int Dos::rename(const std::string& from, const std::string& to) {
    char from_letter = 0, to_letter = 0;
    // Another drive, or a CD, takes no rename: told before the drive is asked.
    std::vector<std::string> from_names, to_names;
    if (!dos_names(from, from_letter, from_names) || !dos_names(to, to_letter, to_names)) return -1;
    if (from_letter != to_letter) {
        last_errno_ = EXDEV;
        return fail(DosError::other);
    }
    Drive& drive = *drives_.at(from_letter);
    if (drive.read_only()) return fail(DosError::access_denied);
    Fault fault;
    return drive.rename(from_names, to_names, fault) == 0 ? 0 : fail(fault);
}

bool Dos::exists(const std::string& path) {
    if (dos_device(path) != DosDevice::none) return false; // a device, not a file
    DosError before = last_error_;
    char letter = 0;
    std::vector<std::string> names;
    const bool found = dos_names(path, letter, names) && drives_.at(letter)->is_file(names);
    last_error_ = before;
    return found;
}

int Dos::disk_free(int drive, DiskFree& out) {
    Drive* d = drive_of(drive);
    if (!d) return fail(DosError::invalid_drive);
    Fault fault;
    return d->disk_free(out, fault) == 0 ? 0 : fail(fault);
}

// What each drive keeps of its contents (a capacity in use) is counted again when next asked.
void Dos::disk_reset() {
    for (auto& [letter, drive] : drives_) drive->disk_reset();
}

void Dos::write_protect(char letter) {
    const auto drive = drives_.find(letter >= 'a' && letter <= 'z' ? char(letter - 'a' + 'A') : letter);
    if (drive == drives_.end()) return;
    drive->second->write_protect();
    for (auto& [h, handle] : handles_)
        if (handle->file) handle->file->protection_changed();
}

int Dos::media_descriptor(int drive) {
    const Drive* d = drive_of(drive);
    if (!d) return fail(DosError::invalid_drive);
    return d->config().media == Media::removable ? 0xF0 : 0xF8;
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
    handles_.clear();
    printer_.flush();
}

} // namespace pc
