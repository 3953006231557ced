// DOS function 56h: renaming a file, or moving it to another directory of
// the same drive.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "pc/dos.h"

namespace pc {

int Dos::rename(const std::string& from, const std::string& to) {
    char from_letter = 0, to_letter = 0;
    // Another drive, or a CD, takes no rename: told before the host is asked.
    std::vector<std::string> from_names, to_names;
    if (!dos_names(from, from_letter, from_names) || !dos_names(to, to_letter, to_names)) return -1;
    if (from_letter != to_letter) {
        last_errno_ = EXDEV;
        return fail(DosError::other);
    }
    if (drives_.at(from_letter).media == Media::cdrom) return fail(DosError::access_denied);
    const std::string from_host = resolve(from, &from_letter);
    if (from_host.empty()) return -1;
    const std::string to_host = resolve(to, &to_letter);
    if (to_host.empty()) return -1;
    if (write_protected_host(from_host) || write_protected_host(to_host)) return fail(DosError::write_protected);

    struct stat st;
    if (lstat(from_host.c_str(), &st) != 0) return fail_errno(errno, from_host);
    if (!S_ISREG(st.st_mode)) return fail(DosError::access_denied);
    const int64_t size = int64_t(st.st_size);
    // resolve() found any case variant of the new name, so this is DOS's
    // refusal of a name in use (the old name itself included).
    if (lstat(to_host.c_str(), &st) == 0) return fail(DosError::access_denied);
    // A move between directories can leave one capped drive for another.
    const std::string from_capped = capped_drives_holding(from_host);
    const std::string to_capped = capped_drives_holding(to_host);
    if (std::rename(from_host.c_str(), to_host.c_str()) != 0) return fail_errno(errno, to_host);
    note_use(from_capped, -size);
    note_use(to_capped, size);
    return 0;
}

} // namespace pc
