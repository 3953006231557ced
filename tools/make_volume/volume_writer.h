// Writes a sample data volume: year directories, one day-record file per
// observatory and month, one K-index file per observatory and year. Plain
// host files; knows nothing of TELLUX.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace volgen {

struct VolumeSpec {
    std::string dir;                           // host directory of the volume's root
    std::vector<int> years = {1988, 1989};     // 1900-2099
    std::vector<std::string> observatories;    // three-letter codes; empty = all thirteen
    std::vector<int> months;                   // 1-12; empty = all twelve
    uint64_t seed = 1;
};

// Writes DIR/MAG<year>/<OBS>/<OBS><yy><MON>.bin and <OBS><yy>K.dka. False
// with a message in *error on bad input or a failed write.
bool write_volume(const VolumeSpec& spec, std::string* error);

} // namespace volgen
