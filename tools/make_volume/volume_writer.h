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

// The volume as a CD image as well (or only), see iso_image.h.
struct ImageSpec {
    std::string iso;                           // the image file; empty = none
    std::string label = "DEMO_VOL";            // its volume identifier (kCdLabel only for the five years)
    bool label_given = false;                  // --label named it
};

// The CD's own label, with which TELLUX lists the years 1985-1989 whatever
// the disc holds.
constexpr const char* kCdLabel = "VOROVI1";
// The year directories of a volume's root as TELLUX finds them (MAG2* when
// there are any, else MAG1*), upper case, sorted; and whether they are the
// CD's five years, 1985-1989, no more and no fewer.
std::vector<std::string> year_directories(const std::string& dir);
bool holds_the_cd_years(const std::string& dir);

// The notice every volume made holds at its root: generated, not observed.
constexpr const char* kDemoNoticeName = "DEMO.TXT";
std::string demo_notice(const VolumeSpec& spec);

// Writes DIR/MAG<year>/<OBS>/<OBS><yy><MON>.bin for each month and
// <OBS><yy>K.dka for the whole year (yy = last two digits of the year).
// A station without data in a year (BSL before 1986) gets no directory; BSL
// in 1986 starts with April. The same seed gives the same bytes, whatever
// subset of observatories or months is asked for. False with a message in
// *error on bad input or a failed write.
bool write_volume(const VolumeSpec& spec, std::string* error);

// File names and paths below the volume's root, as written.
std::string day_file_name(const std::string& obs, int year, int month);   // "BOU89JAN.bin"
std::string kindex_file_name(const std::string& obs, int year);           // "BOU89K.dka"
std::string station_dir(const std::string& obs, int year);                // "MAG1989/BOU"

// The command line: --out DIR and/or --iso FILE [--label NAME]
// [--years 1988,1989] [--observatories BOU,FRD] [--months 1-12 | 1,2,7]
// [--seed N]. False with a message on bad input.
bool parse_arguments(const std::vector<std::string>& args, VolumeSpec& spec, ImageSpec& image, std::string* error);
bool parse_arguments(const std::vector<std::string>& args, VolumeSpec& spec, std::string* error);
extern const char* const kUsage;

} // namespace volgen
