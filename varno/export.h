// varno export: days of the volume in the formats of today's tools.
#pragma once
#include <string>
#include <vector>

#include "varno/dates.h"
#include "varno/iaga2002.h"
#include "varno/io.h"
#include "varno/volume.h"

namespace varno {

// wdc: the records of TELLUX's output mode 6 (the 1993 exchange layout);
// wdc_current: the layout the data centres use today; dka: the network's
// K-index file.
enum class Format { iaga2002, csv, wdc, wdc_current, dka };

struct ExportRequest {
    std::vector<std::string> observatories;   // upper-case codes
    Date from, to;
    Format format = Format::iaga2002;
    Interval interval = Interval::minute;
    std::string out = ".";                    // a directory, or "-" for standard output
    bool force = false;
    bool kindex = false;                      // csv: the K-indices table too
};

// "bou19890301-19890331.wdc": the WDC records of one observatory's range,
// in either layout.
std::string wdc_file_name(const std::string& obs, const Date& from, const Date& to);

// 0 written (days the volume lacks are named on standard error and
// skipped); 1 the volume has none of the days; 2 an output file could not
// be written or would replace one without --force.
int run_export(Volume& volume, const ExportRequest& request, Io& io);

} // namespace varno
