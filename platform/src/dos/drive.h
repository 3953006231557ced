// What DOS asks of any drive, whatever holds its files (a host directory, a
// disc). Dos keeps a table of these and knows no kind: it applies the DOS
// rules (paths, 8.3 names, device names, text handles, the handle limit, a
// CD-ROM's refusal of every change) once, above them, and a drive sees only
// names already made DOS names (dos_names), matched by it without regard to
// case.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pc/dos.h"

namespace pc {

// Why a drive's call failed, as DOS reports it: the class, and the host's
// errno behind it where the host said no (0 when it did not).
struct Fault {
    DosError error = DosError::none;
    int host_errno = 0;
};

// Returns -1 after filling fault, so a back end says `return failed(...)`.
inline int failed(Fault& fault, DosError error, int host_errno = 0) {
    fault.error = error;
    if (host_errno) fault.host_errno = host_errno;
    return -1;
}

// The names of a path below the drive's root ({"MAG1989", "BOU", "BOU89JAN.BIN"}).
using DosNames = std::vector<std::string>;

// A file open on a drive; closed when it goes.
class DriveFile {
public:
    virtual ~DriveFile() = default;
    // Bytes read from the position on (short at the end), -1 on failure.
    virtual long read(void* buf, long n, Fault& fault) = 0;
    // What fits of n bytes at the position (at the file's end with at_end,
    // for a stream opened to append): short, with DosError::disk_full, when
    // the drive fills. Only a file opened for writing is asked.
    virtual long write(const void* buf, long n, bool at_end, Fault& fault) = 0;
    // The file ends at the position: cut back, or extended with zeros. 0 or -1.
    virtual long set_end(Fault& fault) = 0;
    // The new position, or -1; past the end is allowed, before the start not.
    virtual long seek(long offset, int whence, Fault& fault) = 0;
    // The file's drive (or one holding it) was write-protected since it was
    // opened: a file opened for writing then takes no more bytes.
    virtual void protection_changed() {}
};

class Drive {
public:
    explicit Drive(DriveConfig config) : config_(std::move(config)) {}
    virtual ~Drive() = default;
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;

    // The drive as set up: media (write protection of a CD-ROM), label.
    const DriveConfig& config() const { return config_; }
    bool read_only() const { return config_.media == Media::cdrom; }

    // Opens the file names name with open_flag flags (text is DOS's affair,
    // not the drive's). handle_free says whether DOS has a handle left: a
    // drive that finds the file answers too_many_open when it has not,
    // before anything on it changes. nullptr on failure.
    virtual std::unique_ptr<DriveFile> open(const DosNames& names, int flags, bool handle_free, Fault& fault) = 0;
    // Whether names is a file (not a directory) on the drive.
    virtual bool is_file(const DosNames& names) = 0;
    virtual int remove(const DosNames& names, Fault& fault) = 0;
    // Within the drive: a name in use (in any case) is refused.
    virtual int rename(const DosNames& from, const DosNames& to, Fault& fault) = 0;

    // A search: the entries of directory dir whose names match the DOS
    // pattern (dos_wildcard_match) go into data.pending, in the drive's own
    // order, and data.dir tells the directory as the drive knows it; then
    // next_entry fills data from the next of them that is still there and
    // that data.want lets through. find_first gives -1 when dir is no
    // directory.
    virtual int find_first(const DosNames& dir, const std::string& pattern, FindData& data, Fault& fault) = 0;
    virtual bool next_entry(FindData& data) = 0;

    virtual int disk_free(DiskFree& out, Fault& fault) = 0;

    // The host path of names, for a drive on a host directory; empty with
    // the fault where there is none.
    virtual std::string host_path(const DosNames& names, Fault& fault) = 0;

    // Every change to the drive is refused from now on (write_protected).
    virtual void write_protect() {}
    // What is kept of the drive's contents is forgotten (DOS function 0Dh).
    virtual void disk_reset() {}

protected:
    DriveConfig config_;
};

// The drive table of one DOS: each configuration made its kind of drive. A
// disc that cannot be read still makes a drive (an empty CD-ROM drive);
// what was wrong goes into problems, each line naming its drive's letter.
std::map<char, std::unique_ptr<Drive>> mount_drives(std::map<char, DriveConfig> configs,
                                                    std::vector<std::string>& problems);

} // namespace pc
