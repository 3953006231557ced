// The datasets varno serve offers, found once when the server starts from
// what the volume holds: for each observatory its one-minute values, hourly
// means and daily means (one dataset per orientation its records give,
// HDZF or XYZF) and its K-indices with the daily Ak. Their ids follow the
// observatory network's own service: "bou/definitive/PT1M/hdzf" is code,
// publication state (the volume's values are final), cadence, elements.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "varno/dates.h"
#include "varno/iaga2002.h"
#include "varno/volume.h"

namespace varno::hapi {

using Json = nlohmann::ordered_json;

enum class Kind { minute, hour, day, kindex };

struct Parameter {
    std::string name;          // "H", "D", ... "K", "Ak"
    std::string units;         // "nT", "arcmin"; empty for none
    std::string label, description;
    bool integer = false;      // Ak; everything else is a double
};

// The fill of every double parameter and of the integer one (Ak).
extern const char* const kDoubleFill;   // "-1e31"
constexpr double kDoubleFillValue = -1e31;
extern const char* const kIntegerFill;  // "-1"
constexpr int32_t kIntegerFillValue = -1;

struct Dataset {
    std::string id, title;
    std::string obs;             // the observatory's directory, "BOU"
    std::string place;           // "Boulder, Colorado  USA", or empty
    Kind kind = Kind::minute;
    std::string orientation;     // "HDZF" or "XYZF"; empty for K-indices
    Date first, last;            // the days it covers, both included
    std::vector<Parameter> parameters;   // after the time column
    std::optional<std::array<double, 3>> geo;   // longitude, latitude (degrees), elevation (m)

    int slots_per_day() const;
    int cadence_seconds() const;
    int64_t slot_offset(int slot) const;        // seconds after midnight
    Interval interval() const;                  // minute, hour, day (K: day)
    int64_t start_seconds() const;              // startDate
    int64_t stop_seconds() const;               // stopDate: the midnight after the last day
};

struct Catalog {
    std::string label;                          // the volume's
    std::vector<Dataset> datasets;              // by observatory, then kind
    const Dataset* find(std::string_view id) const;
};

// Reads the volume's tree and the first words of each month file (not the
// files themselves). Directories that are no observatory code (letters and
// digits) are passed over and named in *notes.
Catalog scan_catalog(Volume& volume, std::vector<std::string>* notes = nullptr);

// The info of a dataset for the columns asked for (indexes into its
// parameters, ascending); without "HAPI" and "status", which the caller puts
// in front.
Json info_json(const Dataset& d, const std::vector<int>& columns);
std::vector<int> all_columns(const Dataset& d);

// "bou" from "BOU": ids and file names are in lower case.
std::string lower(std::string_view s);

} // namespace varno::hapi
