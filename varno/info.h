// varno info: what the volume holds.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "varno/io.h"
#include "varno/volume.h"

namespace varno {

struct ObservatoryYear {
    std::string obs;
    std::vector<int> months;                  // 1-12, present on the volume
    long days = 0;                            // whole day records in them
    std::vector<std::string> orientations;    // as the records say, e.g. "HDZF"
    std::array<long, 4> missing_minutes{};    // element 1-4 of the records
    std::string kindex_file;                  // empty when there is none
    int kindex_days = 0;                      // days of the year that have their line
};

struct YearSummary {
    int year = 0;
    std::vector<ObservatoryYear> observatories;
};

struct VolumeSummary {
    std::string source, label;
    bool generated_demo = false;   // made by make_volume: its DEMO.TXT says so
    std::vector<YearSummary> years;
};

VolumeSummary summarize(Volume& volume, Io& io);
std::string info_text(const VolumeSummary& s);
std::string info_json(const VolumeSummary& s);

int run_info(Volume& volume, bool json, Io& io);

// The lines of a K-index file without their CR LF.
std::vector<std::string> text_lines(const std::vector<uint8_t>& bytes);

// A K-index file's bytes; nullopt with *error saying why when it cannot be
// read, or is far larger than a year of lines (*damaged set; it is not read).
std::optional<std::vector<uint8_t>> read_kindex_file(Volume& volume, int year, const std::string& obs,
                                                     const std::string& name, std::string* error,
                                                     bool* damaged = nullptr);

// For each day of the year (index 1-366), the index of its line in a
// K-index file's lines, -1 when it has none: as tellux::find_kindex_line
// finds them, in one pass.
std::vector<int> kindex_line_of_days(const std::vector<std::string>& lines, int year);

} // namespace varno
