#include "data/observatories.h"

#include <cstdio>
#include <cstring>

#include "core/tellux.h"

namespace tellux {
namespace {

const Observatory kObservatories[kObservatoryCount] = {
    // menu label                  station id                     location                               co-lat   long.    elevation      comment
    {" BOU Boulder, CO       ",  "BOU",                         "Boulder, Colorado  USA",              "49.9",  "254.8", "1650 meters", " "},
    {" BRW Barrow, AK        ",  "BRW",                         "Barrow, Alaska USA",                  "18.7",  "203.4", "0 meters",    " "},
    {" BSL Bay St. Louis, MS ",  "BSL (formerly called NORDA)", "Bay St. Louis, Mississippi USA",      "59.6",  "270.4", "0 meters",    "Installed April 18, 1986"},
    {" CMO College, AK       ",  "CMO",                         "College, Alaska USA",                 "25.1",  "212.2", "90 meters",   " "},
    {" DLR Del Rio, TX       ",  "DLR",                         "Del Rio, Texas USA",                  "60.7",  "259.2", "357 meters",  " "},
    {" FRD Fredericksburg, VA ", "FRD",                         "Fredericksburg, Virginia USA",        " 51.8", "282.6", "69 meters",   " "},
    {" FRN Fresno, CA        ",  "FRN",                         "Fresno, California USA",              "52.9",  "240.3", "336 meters",  " "},
    {" GUA Agana, GU         ",  "GUA",                         "Agana, Guam USA (Marianna Islands)",  "76.46", "144.9", "150 meters",  " "},
    {" HON Honolulu, HI      ",  "HON",                         "Honolulu, Hawaii USA",                "68.7",  "202.0", " 3 meters",   " "},
    {" NEW Newport, WA       ",  "NEW",                         "Newport, Washington USA",             "41.7",  "242.9", "780 meters",  " "},
    {" SIT Sitka, AK         ",  "SIT",                         "Sitka, Alaska USA",                   "32.9",  "224.7", "22 meters",   " "},
    {" SJG San Juan, PR      ",  "SJG",                         "San Juan, Puerto Rico (USA)",         "71.9",  "293.8", "400 meters",  " "},
    {" TUC Tucson, AZ        ",  "TUC",                         "Tucson, Arizona USA",                 "57.8",  "249.2", "770 meters",  " "},
};

// K9 lower limits (nT) of the thirteen, in the order of the table above.
const int kK9LimitsNt[kObservatoryCount] = {
    500,   // BOU
    1800,  // BRW
    350,   // BSL
    2500,  // CMO
    300,   // DLR
    500,   // FRD
    350,   // FRN
    300,   // GUA
    300,   // HON
    550,   // NEW
    1000,  // SIT
    300,   // SJG
    300,   // TUC
};

const char* const kInfoLabels[kInfoLabelCount] = {
    "  STATION ID:  ",
    "  LOCATION:    ",
    "  CO-LATITUDE: ",
    "  LONGITUDE:   ",
    "  ELEVATION:   ",
    "  INSTRUMENT:  Fluxgate, Proton Magnetometer",
    "  ORIENTATION: HDZ",
    "  COMMENT:     ",
};

const char kBslNoData[] = " BSL NO DATA AVAILABLE ";

const char* const kComponentMenus[2][kComponentEntries] = {
    {" H Horizontal Intensity     ",
     " D Declination              ",
     " Z Vertical Field Intensity ",
     " F Total Field Intensity    ",
     " All:   H, D, Z, F          "},
    {" X North / South Intensity  ",
     " Y East / West Intensity    ",
     " Z Vertical Field Intensity ",
     " F Total Field Intensity    ",
     " All:   X, Y, Z, F          "},
};

const char* const kHeadings[3][kHeadingEntries] = {
    // mean hourly values text
    {"  (H) Horizontal Intensity in 0.1 nT",
     "  (D) Declination in 0.1 minutes",
     "  (Z) Vertical Intensity in 0.1 nT",
     "  (F) Total Intensity in 0.1 nT",
     "  Mean Hourly Values     "},
    // one-minute values on screen
    {"  Mean Hourly Values     ",
     " Horizontal Intensity in 0.1 nT",
     "   Declination  in  0.1 minutes",
     "   Vertical Intensity in 0.1 nT",
     "   Total Intensity   in  0.1 nT"},
    // one-minute values to printer and disk
    {"  Mean Hourly Values     ",
     "  Horizontal Intensity in 0.1 nT",
     "  Declination in 0.1 minutes",
     "  Vertical Intensity in 0.1 nT",
     "  Total Intensity in 0.1 nT"},
};

int clamp_index(int i, int n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); }

// Characters from..to (0-based, inclusive) of a label, as far as it reaches.
std::string label_part(const char* label, size_t from, size_t to) {
    if (!label) return {};
    size_t len = std::strlen(label);
    if (from >= len) return {};
    size_t end = to + 1 < len ? to + 1 : len;
    return std::string(label + from, end - from);
}

} // namespace

const Observatory& observatory(int index) { return kObservatories[clamp_index(index, kObservatoryCount)]; }

const char* info_label(int row) { return kInfoLabels[clamp_index(row, kInfoLabelCount)]; }

const char* bsl_label_for_year(int year) {
    return year == 1985 ? kBslNoData : kObservatories[kBslIndex].menu_label;
}

void set_bsl_label(Tellux& t, int year) { t.data.bsl_label = bsl_label_for_year(year); }

const char* observatory_label(const Tellux& t, int index) {
    if (index == kBslIndex && t.data.bsl_label) return t.data.bsl_label;
    return observatory(index).menu_label;
}

std::string obs_id_of(const char* label) { return label_part(label, 1, 3); }
std::string obs_name_of(const char* label) { return label_part(label, 5, 23); }

void store_observatory(Selection& sel, int index) {
    index = clamp_index(index, kObservatoryCount);
    const char* label = kObservatories[index].menu_label;
    sel.obs_index = static_cast<int16_t>(index);
    std::snprintf(sel.obs_id, sizeof sel.obs_id, "%s", obs_id_of(label).c_str());
    std::snprintf(sel.obs_name, sizeof sel.obs_name, "%s", obs_name_of(label).c_str());
}

int k9_limit_nt(const std::string& obs_code) {
    for (int i = 0; i < kObservatoryCount; ++i)
        if (obs_code == kObservatories[i].station_id ||
            obs_code == obs_id_of(kObservatories[i].menu_label))
            return kK9LimitsNt[i];
    return 0;
}

ComponentSet component_set_of_letter(char c) { return c == 'X' ? ComponentSet::xyzf : ComponentSet::hdzf; }

ComponentSet component_set_of(const char* orientation) {
    return component_set_of_letter(orientation ? orientation[0] : '\0');
}

const char* component_entry(ComponentSet set, int entry) {
    return kComponentMenus[set == ComponentSet::xyzf ? 1 : 0][clamp_index(entry, kComponentEntries)];
}

char element_letter(ComponentSet set, int element) {
    static const char hdzf[] = "HDZF", xyzf[] = "XYZF";
    return (set == ComponentSet::xyzf ? xyzf : hdzf)[clamp_index(element, 4)];
}

const char* report_heading(HeadingSet set, int entry) {
    return kHeadings[static_cast<int>(set)][clamp_index(entry, kHeadingEntries)];
}

} // namespace tellux
