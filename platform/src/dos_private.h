// Helpers the DOS file services share between their files.
#pragma once
#include <string>
#include <vector>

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

} // namespace pc
