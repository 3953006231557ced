// DOS file services over host directories and CDs. Drive letters map to
// host directories, to a disc (an ISO 9660 image, a cue sheet, a CD device)
// or to a disk in memory (pc/memory_disk.h); DOS paths
// ("L:\mag1989\BOU\BOU89JAN.bin", "c:myfile.txt", "NAME.TXT") resolve
// inside the drive, matching names without regard to case. Nothing outside
// a mapped directory or disc is ever touched.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pc {

enum class Media { fixed, removable, cdrom };

class MemoryDisk;

struct DriveConfig {
    std::string host_dir;     // absolute or relative host directory
    Media media = Media::fixed;
    int64_t size_bytes = -1;  // capacity cap; -1 = the host file system's free space
    std::string label;        // volume label, empty = none
    // A disc instead of a directory: an ISO 9660 image file, a .cue sheet
    // (with its track file of 2352-byte sectors) or a CD device. Such a
    // drive is a CD-ROM drive, whatever media says; its label is the disc's
    // volume identifier unless label is set.
    std::string disc;
    // A disk in memory instead of a directory (tests, fuzzing harnesses):
    // every machine made with this configuration shares it.
    std::shared_ptr<MemoryDisk> memory = {};
};

// The drive a host path makes (TELLUX_DRIVE_<X>=<path>, or a tool's
// argument): a directory, or a disc when the path is an image file, a cue
// sheet or a device (or a name ending in .iso or .cue, not there yet).
DriveConfig drive_at(const std::string& host_path);

// Error classes of a failed call, as DOS reported them.
enum class DosError {
    none,
    file_not_found,   // 2
    path_not_found,   // 3
    too_many_open,    // 4
    access_denied,    // 5
    invalid_handle,   // 6
    invalid_drive,    // 15
    disk_full,        // writes that could not be completed
    exists,           // 80
    no_more_files,    // 18: find_first/find_next found nothing (more)
    write_protected,  // 19: the disk refuses every change (write_protect)
    other,            // any other host failure (DOS error 31); last_errno() tells which
};
int dos_error_code(DosError e);   // the DOS error number (2, 3, 4, 5, 6, 15, 39, 80 ...)

// Open flags, combinable.
namespace open_flag {
constexpr int read = 0x0001, write = 0x0002, read_write = 0x0003;
constexpr int create = 0x0100, truncate = 0x0200, exclusive = 0x0400;
constexpr int text = 0x4000;   // without it a handle is binary
} // namespace open_flag

// Attributes for find_first.
namespace attr {
constexpr uint8_t read_only = 0x01, hidden = 0x02, system = 0x04, volume_label = 0x08,
                  directory = 0x10, archive = 0x20;
}

struct FindData {
    std::string name;         // as stored on the host, e.g. "MAG1989"
    uint8_t attributes = 0;
    int64_t size = 0;
    // search state, kept by the drive searched
    std::vector<std::string> pending;   // names still to be looked at
    std::string dir;                    // the directory searched, as its drive knows it
    char drive = 0;                     // the drive searched; 0 when no search goes on
    uint8_t want = 0;
};

struct DiskFree {
    uint32_t bytes_per_sector = 1;
    uint32_t sectors_per_cluster = 1;
    uint32_t free_clusters = 0;
    uint32_t total_clusters = 0;
};

class Dos;

// A buffered C-style stream on a DOS handle. Text mode: "\n" written reaches
// the disk as "\r\n", "\r\n" read comes back as "\n".
class File {
public:
    size_t read(void* buf, size_t size, size_t count);
    size_t write(const void* buf, size_t size, size_t count);
    int puts(const char* s);                      // no newline added; EOF on error
    int putc(int c);
    int getc();                                   // EOF at end
    char* gets(char* buf, int n);                 // like fgets
    int printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    int vprintf(const char* fmt, va_list ap);
    int seek(long offset, int whence);            // 0 ok, -1 error; SEEK_SET/CUR/END
    long tell();
    int flush();                                  // 0 ok, EOF when a write failed
    // Drops what the stream holds without writing it (bytes waiting for the
    // disk, bytes read ahead) and clears its error and end marks, so that a
    // file whose write failed can be cut back on handle() afterwards.
    void discard_buffer();
    bool eof() const { return eof_; }
    bool error() const { return error_; }
    bool is_open() const { return open_; }
    int handle() const { return handle_; }

private:
    friend class Dos;
    Dos* dos_ = nullptr;
    int handle_ = -1;
    bool open_ = false, text_ = false, writing_ = false, reading_ = false;
    bool eof_ = false, error_ = false, is_printer_ = false;
    std::vector<uint8_t> wbuf_;
    std::vector<uint8_t> rbuf_;
    size_t rpos_ = 0;
    bool can_read_ = false, can_write_ = false;
    int fill();
    int raw_getc();
    bool put_byte(uint8_t b);
    void drop_read_buffer();
};

class Printer;
class Drive;
struct Fault;

class Dos {
public:
    Dos(std::map<char, DriveConfig> drives, Printer& printer);
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    // Handle level. Handles 0-4 are the standard ones (4 is PRN, which
    // write() reaches); files get the lowest free from 5 up, at most 15 open.
    // -1 on failure, with last_error() telling why. open_flag::text makes a
    // text handle ("\n" <-> "\r\n", Ctrl-Z ends the text); a cdrom drive
    // refuses every write, create and delete (access_denied).
    int open(const std::string& path, int flags);
    int close(int handle);                            // 0 or -1
    long read(int handle, void* buf, long n);         // bytes read, -1 on error
    long write(int handle, const void* buf, long n);  // bytes written (short when the disk fills), -1 on error
                                                      // n = 0: the file ends at the current position (cut or extended)
    long seek(int handle, long offset, int whence);   // new position or -1
    int remove(const std::string& path);              // 0 or -1
    // Renames (or moves) a file within one drive, as DOS function 56h does:
    // a name that already exists, in any case, is refused (access_denied),
    // so replacing a file is remove() then rename(); another drive gives
    // DosError::other with last_errno() EXDEV. 0 or -1.
    int rename(const std::string& from, const std::string& to);
    bool exists(const std::string& path);             // a file of that name, any case
    DosError last_error() const { return last_error_; }
    int last_errno() const { return last_errno_; }      // host errno behind DosError::other
    void clear_error() { last_error_ = DosError::none; }

    // Streams; nullptr on failure. Modes as fopen: "r", "rb", "w", "wb", "a",
    // "r+b" ...; text unless the mode has "b", as DOS's C library had it. A
    // closed stream stays allocated until the machine goes, so a stale
    // pointer fails (EOF, nullptr) instead of crashing.
    File* fopen(const std::string& path, const char* mode);
    File* fdopen(int handle, const char* mode);
    int fclose(File* f);                              // also closes the handle
    int fcloseall();                                  // every stream but the standard ones; count closed
    void close_all_handles();                         // every file handle and stream (program end)
    File* stdprn() { return &prn_; }                  // PRN, binary, never closed

    // Directory search on a DOS pattern ("L:\MAG1*", "C:\BOU8603?.oma"),
    // wildcards in the last component, matched as DOS does (8.3 fields,
    // without regard to case). Entries come in the order they were created,
    // as in a FAT directory. With attr::directory set, files match too (the
    // caller looks at FindData::attributes); attr::volume_label alone looks
    // only at the drive's label. 0 found (data filled), -1 none.
    int find_first(const std::string& pattern, uint8_t attributes, FindData& data);
    int find_next(FindData& data);

    // Write-protects a drive for the rest of the run, as a floppy's tab does:
    // every create, write, cut, delete and rename of a file on it fails with
    // DosError::write_protected, and nothing on it changes. The mark holds
    // for the drive's directory whatever letter reaches it (another drive on
    // the same directory, or on one above it). Files open for writing there
    // take no more bytes. Reading goes on as before.
    void write_protect(char letter);

    // DOS function 0Dh, which a program calls after asking the user to
    // change disks: what DOS knows of the drives' contents is forgotten, so
    // the capped drives are counted again when next asked (a capacity is
    // counted once and then kept by every change made through this DOS).
    void disk_reset();

    // DOS's Ctrl-Break checking switch. Ctrl-Break (Ctrl-C on the terminal)
    // ends the program at the next keyboard look whichever way it is set;
    // the switch is kept so that the program can set and ask it as on DOS.
    void set_break_checking(bool on) { break_checking_ = on; }
    bool break_checking() const { return break_checking_; }

    // Drive queries; drive 0 = current, 1 = A, ...
    int current_drive() const { return current_drive_; }     // 1-based
    bool drive_valid(int drive) const;
    int disk_free(int drive, DiskFree& out);                 // 0 or -1
    int media_descriptor(int drive);                         // 0xF8 fixed/cdrom, 0xF0 removable, -1 invalid
    const DriveConfig* drive_config(char letter) const;
    // What was wrong with the drives' discs when they were mounted (a disc
    // that cannot be read, files or directories left out as damaged), one
    // line each naming the image.
    const std::vector<std::string>& drive_problems() const { return drive_problems_; }

    // Resolves a DOS path to a host path inside its drive, matching existing
    // components without regard to case. Empty on a refused path, and on a
    // disc's drive, which has no host path.
    std::string resolve(const std::string& dos_path, char* drive_letter = nullptr);

private:
    friend class File;
    struct Handle;
    Handle* handle_of(int h);
    long raw_read(int handle, void* buf, long n);
    long raw_write(int handle, const void* buf, long n);
    int fail(DosError e);                         // sets last_error_, returns -1
    int fail(const Fault& fault);                 // a drive's failure, the same way
    Drive* drive_of(int drive) const;             // 0 = current
    File* new_stream(int handle, bool text, bool reading, bool writing);
    int add_handle(std::unique_ptr<Handle> handle);
    bool handle_free() const;
    bool dos_names(const std::string& dos_path, char& letter, std::vector<std::string>& names);
    void step_back(Handle& handle, long bytes);
    // The drive table; no service here knows which kind a drive is.
    std::map<char, std::unique_ptr<Drive>> drives_;
    std::vector<std::string> drive_problems_;
    Printer& printer_;
    int current_drive_ = 3; // C:
    DosError last_error_ = DosError::none;
    int last_errno_ = 0;
    bool break_checking_ = false;
    std::map<int, std::unique_ptr<Handle>> handles_;
    std::vector<std::unique_ptr<File>> streams_;
    File prn_;
};

} // namespace pc
