// The DOS rules for names, the same on every kind of drive: paths and their
// drive letters, 8.3 names, case-blind matching, wildcards, device names.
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

// The devices DOS knows by name in every directory, whatever the
// extension ("PRN", "prn.txt", "C:\\OUT\\NUL", "LPT1:").
enum class DosDevice { none, printer, null, refused };
DosDevice dos_device(const std::string& dos_path);
// DOS wildcard match of a name against a pattern ("BOU89*.BIN"), without
// regard to case.
bool dos_wildcard_match(const std::string& pattern, const std::string& name);
// Whether two names are one to DOS, whatever their case.
bool same_name_ignoring_case(const std::string& a, const std::string& b);
// The name DOS keeps of a name given to it: the dots that end it dropped,
// 8 characters of the name and 3 of its extension ("REPORTFORJAN.TEXT" is
// REPORTFO.TEX). Empty when DOS refuses it (a second dot, a character no
// DOS name holds). Keeping it again changes nothing.
std::string dos_short_name(const std::string& name);

} // namespace pc
