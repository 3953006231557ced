// Helpers the DOS file services share between their files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/dos.h"

namespace pc {

struct SplitPath {
    char letter = 0;                      // upper case; 0 when the drive letter is no letter
    std::vector<std::string> components;  // without empty ones
    bool trailing_separator = false;
};
SplitPath split_dos_path(const std::string& dos_path, int current_drive);

// Names in a host directory in the order the file system returns them,
// without "." and "..".
std::vector<std::string> directory_entries(const std::string& host_dir);
// Whether host_path, with its links followed, lies inside host_root.
bool inside_drive(const std::string& host_root, const std::string& host_path);
// The devices DOS knows by name in every directory, whatever the
// extension ("PRN", "prn.txt", "C:\\OUT\\NUL", "LPT1:").
enum class DosDevice { none, printer, null, refused };
DosDevice dos_device(const std::string& dos_path);
// DOS wildcard match of a name against a pattern ("BOU89*.BIN"), without
// regard to case.
bool dos_wildcard_match(const std::string& pattern, const std::string& name);
// The next entry of a search on a disc (Dos::find_first_on_disc); false at the end.
bool next_disc_entry(FindData& data);
// Whether two names are one to DOS, whatever their case.
bool same_name_ignoring_case(const std::string& a, const std::string& b);

constexpr int kFirstFileHandle = 5;   // 0-4: stdin, stdout, stderr, stdaux, stdprn
constexpr int kHandleLimit = 20;      // per process, as DOS gave a program

struct Dos::Handle {
    int fd = -1;
    char drive = 0;
    bool text = false;
    bool can_read = false, can_write = false;
    bool append = false;
    DosDevice device = DosDevice::none;   // a device name was opened, not a file
    std::string host;                     // the host file, for a handle that may write
    std::string capped;                   // letters of the capped drives the file counts on
    bool write_protected = false;         // its drive was write-protected since it was opened
    CdDrive* disc = nullptr;              // a file on a disc: no fd, read by its extent
    int disc_file = -1;
    int64_t disc_pos = 0;
};


} // namespace pc
