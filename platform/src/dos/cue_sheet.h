// A cue sheet read for its data track: the track file its FILE line names
// and where the track's sectors lie in it. Only the first track is read (a
// data CD's file system is on it); the lines a sheet may carry besides
// (REM, TITLE, PERFORMER, FLAGS, PREGAP ...) are passed over.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

struct CueTrack {
    std::string file;             // as the sheet names it (relative to the sheet's directory)
    uint64_t start_byte = 0;      // where INDEX 01 of the track begins in the file
    uint32_t sector_bytes = 2352; // a sector in the file: 2352, 2336 or 2048 as the mode says
    uint32_t data_offset = 16;    // where a sector's 2048 bytes of data begin
    uint64_t max_sectors = 0;     // up to the next track in the same file; 0: to the file's end
};

// The sheet's text; false with `why` ("no TRACK line") when it names no
// data track that can be read.
bool read_cue_sheet(const std::string& text, CueTrack& track, std::string& why);

} // namespace pc
