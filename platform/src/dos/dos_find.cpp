// Directory search: find first / next by DOS pattern and attributes.
#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <string>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

#include "dos_private.h"
#include "pc/dos.h"

namespace pc {

namespace {
// "*" any run of characters, "?" any one, without regard to case. Only the
// last "*" is ever tried again a character further on, so a pattern of many
// stars costs its length times the name's (trying every split of the name
// among the stars took years on one).
bool glob_match(const char* p, const char* n) {
    const char* after_star = nullptr;   // the pattern after the last "*" seen
    const char* star_took = nullptr;    // where in the name that "*" stopped
    while (*n) {
        if (*p == '*') {
            after_star = ++p;
            star_took = n;
        } else if (*p && (*p == '?' || std::toupper(uint8_t(*p)) == std::toupper(uint8_t(*n)))) {
            ++p;
            ++n;
        } else if (after_star) {
            p = after_star;
            n = ++star_took;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == 0;
}

// An 8.3 name as DOS keeps it in a directory: 8 + 3 characters, blank padded.
// A pattern's "*" fills the rest of its field with "?".
bool to_fields(const std::string& s, bool pattern, std::string& fields) {
    size_t dot = s.rfind('.');
    std::string base = dot == std::string::npos ? s : s.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : s.substr(dot + 1);
    if (base.size() > 8 && !pattern) return false;
    if (ext.size() > 3 && !pattern) return false;
    if (base.find('.') != std::string::npos) return false;
    auto field = [pattern](const std::string& part, size_t width) -> std::string {
        std::string f;
        for (char c : part) {
            if (f.size() == width) break;
            if (pattern && c == '*') {
                f.append(width - f.size(), '?');
                break;
            }
            f += char(std::toupper(uint8_t(c)));
        }
        f.append(width - f.size(), ' ');
        return f;
    };
    fields = field(base, 8) + field(ext, 3);
    return true;
}

} // namespace

// DOS wildcard match of a name against a pattern, without regard to case.
bool dos_wildcard_match(const std::string& pattern, const std::string& name) {
    std::string p, n;
    if (to_fields(name, false, n) && to_fields(pattern, true, p)) {
        for (size_t i = 0; i < p.size(); ++i)
            if (p[i] != '?' && p[i] != n[i]) return false;
        return true;
    }
    // A host name DOS could not hold: plain wildcard matching ("*.*" takes all).
    if (pattern == "*.*") return true;
    return glob_match(pattern.c_str(), name.c_str());
}

namespace {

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

std::string label_as_name(const std::string& label) {
    // DOS shows an 11-character label as a name with its last three after a dot.
    if (label.size() <= 8) return label;
    return label.substr(0, 8) + "." + label.substr(8, 3);
}

// Fills data from the next pending entry that still exists; false at the end.
bool next_entry(FindData& data) {
    if (data.disc) return next_disc_entry(data);
    while (!data.pending.empty()) {
        std::string name = data.pending.front();
        data.pending.erase(data.pending.begin());
        std::string host = data.dir_host + "/" + name;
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
        if (data.read_only_drive || access(host.c_str(), W_OK) != 0) attributes |= attr::read_only;
        data.name = name;
        data.attributes = attributes;
        data.size = S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
        return true;
    }
    return false;
}
} // namespace

int Dos::find_first(const std::string& pattern, uint8_t attributes, FindData& data) {
    data = FindData{};
    data.want = attributes;
    SplitPath split = split_dos_path(pattern, current_drive_);
    if (!split.letter || !drives_.count(split.letter)) return fail(DosError::invalid_drive);
    const DriveConfig& drive = drives_.at(split.letter);

    std::string name_pattern;
    if (!split.trailing_separator && !split.components.empty()) {
        name_pattern = split.components.back();
        split.components.pop_back();
    }
    if (name_pattern.empty()) return fail(DosError::no_more_files);

    if (attributes == attr::volume_label) {
        if (drive.label.empty() || !dos_wildcard_match(name_pattern, label_as_name(drive.label)))
            return fail(DosError::no_more_files);
        data.name = label_as_name(drive.label);
        data.attributes = attr::volume_label;
        return 0;
    }

    if (!drive.disc.empty()) return find_first_on_disc(split.letter, split.components, name_pattern, data);

    std::string dir_path = std::string(1, split.letter) + ":\\";
    for (const std::string& c : split.components) dir_path += c + "\\";
    std::string host_dir = resolve(dir_path);
    if (host_dir.empty()) return -1;
    struct stat st;
    if (stat(host_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail(DosError::path_not_found);

    data.dir_host = host_dir;
    data.read_only_drive = drive.media == Media::cdrom;
    for (const std::string& entry : entries_in_creation_order(host_dir))
        if (dos_wildcard_match(name_pattern, entry) && inside_drive(drive.host_dir, host_dir + "/" + entry))
            data.pending.push_back(entry);
    if (!next_entry(data)) return fail(DosError::file_not_found);
    return 0;
}

int Dos::find_next(FindData& data) {
    if ((data.dir_host.empty() && !data.disc) || !next_entry(data)) return fail(DosError::no_more_files);
    return 0;
}

} // namespace pc
