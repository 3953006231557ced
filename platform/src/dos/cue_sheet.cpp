// Cue sheets as CD rippers write them: one command a line, keywords in any
// case, a file name in double quotes or without them, times as mm:ss:ff
// (75 frames a second).
#include "cue_sheet.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace pc {

namespace {

struct Mode {
    const char* name;
    uint32_t sector_bytes, data_offset;
};
// The data tracks of a CD-ROM as a rip holds their sectors: Mode 1 raw
// (sync and header before the data), Mode 1 cooked, Mode 2 Form 1 raw
// (sync, header, subheader) and without the sync and header.
constexpr Mode kDataModes[] = {
    {"MODE1/2352", 2352, 16},
    {"MODE1/2048", 2048, 0},
    {"MODE2/2352", 2352, 24},
    {"MODE2/2336", 2336, 8},
};

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(uint8_t(c)));
    return s;
}

// A word of the sheet as a message may show it.
std::string printable(const std::string& word) {
    std::string out;
    for (char c : word.substr(0, 40)) out += (uint8_t(c) < 0x20 || uint8_t(c) >= 0x7F) ? '?' : c;
    return out;
}

std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && std::isspace(uint8_t(line[at]))) ++at;
        const size_t start = at;
        while (at < line.size() && !std::isspace(uint8_t(line[at]))) ++at;
        if (at > start) words.push_back(line.substr(start, at - start));
    }
    return words;
}

// "mm:ss:ff" as frames (sectors), or -1.
int64_t frames_of(const std::string& time) {
    int parts[3] = {0, 0, 0};
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t start = at;
        while (at < time.size() && std::isdigit(uint8_t(time[at]))) ++at;
        if (at == start || at - start > 4) return -1;
        parts[i] = std::atoi(time.c_str() + start);
        if (i < 2) {
            if (at >= time.size() || time[at] != ':') return -1;
            ++at;
        }
    }
    if (at != time.size() || parts[1] >= 60 || parts[2] >= 75) return -1;
    return (int64_t(parts[0]) * 60 + parts[1]) * 75 + parts[2];
}

// The name of a FILE line and its type: FILE "a name.bin" BINARY, or
// FILE name.bin BINARY. False when the quotes are not closed.
bool file_line(const std::string& rest, std::string& name, std::string& type) {
    size_t at = 0;
    while (at < rest.size() && std::isspace(uint8_t(rest[at]))) ++at;
    if (at < rest.size() && rest[at] == '"') {
        const size_t close = rest.find('"', at + 1);
        if (close == std::string::npos) return false;
        name = rest.substr(at + 1, close - at - 1);
        const std::vector<std::string> after = words_of(rest.substr(close + 1));
        type = after.empty() ? "" : upper(after[0]);
        return true;
    }
    std::vector<std::string> words = words_of(rest);
    type.clear();
    if (words.size() >= 2) {
        type = upper(words.back());
        words.pop_back();
    }
    name.clear();
    // An unquoted name with blanks in it, as some programs write them.
    for (size_t i = 0; i < words.size(); ++i) name += (i ? " " : "") + words[i];
    return true;
}

} // namespace

bool read_cue_sheet(const std::string& text, CueTrack& track, std::string& why) {
    track = CueTrack{};
    bool have_file = false, in_first = false, first_done = false, first_started = false;
    int64_t first_index = -1;   // INDEX 01 of the first track, in frames
    std::string type;
    size_t at = 0;
    while (at < text.size() && !first_done) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        line.erase(0, start);
        const size_t keyword_end = line.find_first_of(" \t");
        const std::string keyword = upper(line.substr(0, keyword_end));
        const std::string rest = keyword_end == std::string::npos ? "" : line.substr(keyword_end);
        const std::vector<std::string> args = words_of(rest);
        if (keyword == "FILE") {
            if (first_started) {   // the next file: the first track ended with its own
                first_done = true;
                break;
            }
            std::string name;
            if (!file_line(rest, name, type)) {
                why = "a FILE line whose name has no closing quote";
                return false;
            }
            if (name.empty()) {
                why = "a FILE line without a name";
                return false;
            }
            track.file = name;
            have_file = true;
        } else if (keyword == "TRACK") {
            if (!have_file) {
                why = "a TRACK line before any FILE line";
                return false;
            }
            if (first_started) {
                in_first = false;   // its INDEX lines end the first track
                continue;
            }
            first_started = in_first = true;
            if (args.size() < 2) {
                why = "a TRACK line without its number and mode";
                return false;
            }
            const std::string mode = upper(args[1]);
            if (mode == "AUDIO") {
                why = "its first track is an audio track, which holds no ISO 9660 file system";
                return false;
            }
            const Mode* found = nullptr;
            for (const Mode& m : kDataModes)
                if (mode == m.name) found = &m;
            if (!found) {
                why = "its first track has the mode " + printable(args[1]) + ", which is no data track this drive reads";
                return false;
            }
            track.sector_bytes = found->sector_bytes;
            track.data_offset = found->data_offset;
        } else if (keyword == "INDEX" && first_started) {
            const int64_t frames = args.size() >= 2 ? frames_of(args[1]) : -1;
            if (args.size() < 2 || frames < 0) {
                why = "an INDEX line without a time mm:ss:ff";
                return false;
            }
            if (in_first) {
                if (std::atoi(args[0].c_str()) == 1 && first_index < 0) first_index = frames;
            } else {
                // The next track in the same file: the first one ends where it begins.
                if (first_index >= 0 && frames > first_index) track.max_sectors = uint64_t(frames - first_index);
                first_done = true;
            }
        }
    }
    if (!have_file) {
        why = "no FILE line naming its track file";
        return false;
    }
    if (!first_started) {
        why = "no TRACK line";
        return false;
    }
    if (first_index < 0) {
        why = "its first track has no INDEX 01 line";
        return false;
    }
    if (!type.empty() && type != "BINARY") {
        why = "its track file is of the type " + printable(type) + ", not BINARY";
        return false;
    }
    track.start_byte = uint64_t(first_index) * track.sector_bytes;
    return true;
}

} // namespace pc
