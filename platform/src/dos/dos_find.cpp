// Directory search: find first / next by DOS pattern and attributes, the
// volume label, and the DOS wildcard rules every drive matches by.
#include <cctype>
#include <string>

#include "dos_names.h"
#include "drive.h"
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
std::string label_as_name(const std::string& label) {
    // DOS shows an 11-character label as a name with its last three after a dot.
    if (label.size() <= 8) return label;
    return label.substr(0, 8) + "." + label.substr(8, 3);
}
} // namespace

int Dos::find_first(const std::string& pattern, uint8_t attributes, FindData& data) {
    data = FindData{};
    data.want = attributes;
    SplitPath split = split_dos_path(pattern, current_drive_);
    if (!split.letter || !drives_.count(split.letter)) return fail(DosError::invalid_drive);
    Drive& drive = *drives_.at(split.letter);

    std::string name_pattern;
    if (!split.trailing_separator && !split.components.empty()) {
        name_pattern = split.components.back();
        split.components.pop_back();
    }
    if (name_pattern.empty()) return fail(DosError::no_more_files);

    if (attributes == attr::volume_label) {
        const std::string& label = drive.config().label;
        if (label.empty() || !dos_wildcard_match(name_pattern, label_as_name(label)))
            return fail(DosError::no_more_files);
        data.name = label_as_name(label);
        data.attributes = attr::volume_label;
        return 0;
    }

    // The directory by the DOS rules for its path, whatever the drive.
    std::string dir_path = std::string(1, split.letter) + ":\\";
    for (const std::string& c : split.components) dir_path += c + "\\";
    char letter = 0;
    std::vector<std::string> dir_names;
    if (!dos_names(dir_path, letter, dir_names)) return -1;
    Fault fault;
    if (drive.find_first(dir_names, name_pattern, data, fault) != 0) return fail(fault);
    data.drive = split.letter;
    if (!drive.next_entry(data)) return fail(DosError::file_not_found);
    return 0;
}

int Dos::find_next(FindData& data) {
    const auto drive = drives_.find(data.drive);
    if (drive == drives_.end() || !drive->second->next_entry(data)) return fail(DosError::no_more_files);
    return 0;
}

} // namespace pc
