// varno import: today's observatory files (IAGA-2002, WDC one-minute
// records) into the volume's directory tree: year and observatory
// directories, month files of day records with their hourly and daily
// means, K-indices and Ak, and yearly K-index files, under the names TELLUX
// and varno look up.
#pragma once
#include <string>
#include <vector>

#include "varno/io.h"

namespace varno {

struct ImportRequest {
    std::string out_dir;
    std::vector<std::string> files;
    int k9_nt = 0;        // --k9: the K9 lower limit of observatories outside the table; 0 not given
    bool force = false;   // replace month files that exist
};

// Hourly means need 54 of their 60 minutes, daily means 1296 of 1440: the
// observatory network's rule that a mean needs 90 % of its values.
constexpr int kHourMinutesNeeded = 54;
constexpr int kDayMinutesNeeded = 1296;

// 0 written; 2 a file that is not what it claims, an observatory without a
// K9 limit, a month file that exists without --force, or an output that
// cannot be written: then nothing is written.
int run_import(const ImportRequest& request, Io& io);

} // namespace varno
