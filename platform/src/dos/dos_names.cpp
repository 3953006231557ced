// The DOS rules for paths and names, for every kind of drive: drive
// letters, both separators, 8.3 names, names matched without regard to
// case, device names.
#include "dos_names.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "drive.h"
#include "pc/dos.h"

namespace pc {

bool same_name_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(uint8_t(a[i])) != std::toupper(uint8_t(b[i]))) return false;
    return true;
}

namespace {

// Characters DOS never accepts in a file name (the wildcards only in a search).
bool valid_dos_name(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        uint8_t b = uint8_t(c);
        if (b < 0x20 || c == '<' || c == '>' || c == '|' || c == '"' || c == '*' || c == '?' ||
            c == ':')
            return false;
    }
    return true;
}
} // namespace

std::string dos_short_name(const std::string& given) {
    // DOS drops the dots that end a name ("DATA." is DATA).
    std::string name = given;
    while (name.size() > 1 && name.back() == '.') name.pop_back();
    // and keeps eight characters of a name and three of its extension; a
    // second dot is no name.
    if (const size_t dot = name.find('.'); dot != 0) {
        std::string base = name.substr(0, std::min<size_t>(dot, 8));
        if (dot != std::string::npos) {
            const std::string ext = name.substr(dot + 1);
            if (ext.find('.') != std::string::npos) return {};
            base += "." + ext.substr(0, 3);
        }
        name = base;
    }
    if (!valid_dos_name(name) || name == ".") return {};
    return name;
}

DosDevice dos_device(const std::string& dos_path) {
    size_t start = dos_path.find_last_of("\\/");
    start = start == std::string::npos ? (dos_path.size() >= 2 && dos_path[1] == ':' ? 2 : 0) : start + 1;
    std::string name = dos_path.substr(start);
    if (!name.empty() && name.back() == ':') name.pop_back(); // "PRN:"
    name = name.substr(0, name.find('.'));
    for (char& c : name) c = char(std::toupper(uint8_t(c)));
    if (name == "PRN" || name == "LPT1") return DosDevice::printer;
    if (name == "NUL") return DosDevice::null;
    // The console, the serial ports, the other printer ports and the clock
    // are not this PC's to give: refused rather than made into files.
    static const char* const kRefused[] = {"CON", "AUX", "COM1", "COM2", "COM3", "COM4", "LPT2", "LPT3", "CLOCK$"};
    for (const char* r : kRefused)
        if (name == r) return DosDevice::refused;
    return DosDevice::none;
}

SplitPath split_dos_path(const std::string& dos_path, int current_drive) {
    SplitPath out;
    std::string rest = dos_path;
    out.letter = char('@' + current_drive);
    if (rest.size() >= 2 && rest[1] == ':') {
        out.letter = char(std::toupper(uint8_t(rest[0])));
        rest = rest.substr(2);
        if (out.letter < 'A' || out.letter > 'Z') out.letter = 0;
    }
    std::string part;
    for (size_t i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || rest[i] == '\\' || rest[i] == '/') {
            if (!part.empty()) out.components.push_back(part);
            part.clear();
        } else {
            part += rest[i];
        }
    }
    out.trailing_separator = !rest.empty() && (rest.back() == '\\' || rest.back() == '/');
    return out;
}

// The DOS rules for a path, on whatever the drive holds: its drive, and its
// names as DOS keeps them ("." and ".." taken away, dots that end a name
// dropped, 8 + 3 characters). False, with the error class, on a refused path.
bool Dos::dos_names(const std::string& dos_path, char& letter, std::vector<std::string>& names) {
    if (dos_path.find('\0') != std::string::npos) {
        fail(DosError::path_not_found);
        return false;
    }
    SplitPath split = split_dos_path(dos_path, current_drive_);
    if (!split.letter || !drives_.count(split.letter)) {
        fail(DosError::invalid_drive);
        return false;
    }
    letter = split.letter;
    names.clear();
    for (const std::string& c : split.components) {
        if (c == ".") continue;
        if (c == "..") {
            if (names.empty()) { // above the drive's root
                fail(DosError::path_not_found);
                return false;
            }
            names.pop_back();
            continue;
        }
        const std::string name = dos_short_name(c);
        if (name.empty()) {
            fail(DosError::path_not_found);
            return false;
        }
        names.push_back(name);
    }
    return true;
}

std::string Dos::resolve(const std::string& dos_path, char* drive_letter) {
    char letter = 0;
    std::vector<std::string> names;
    if (!dos_names(dos_path, letter, names)) return {};
    if (drive_letter) *drive_letter = letter;
    Fault fault;
    std::string host = drives_.at(letter)->host_path(names, fault);
    if (host.empty()) fail(fault);
    return host;
}

} // namespace pc
