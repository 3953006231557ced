// The thirteen observatories and the names of the four field elements: built
// into the program, read-only, except BSL's menu label, which depends on the
// selected year (Bay St. Louis has no data for 1985).
#pragma once
#include <string>

namespace tellux {

struct Selection;
struct Tellux;

constexpr int kObservatoryCount = 13;
constexpr int kBslIndex = 2;

// One row of the observatory table; every text is shown as it stands.
struct Observatory {
    const char* menu_label;   // OBSERVATORY menu entry, blanks included
    const char* station_id;   // after "  STATION ID:  " on the information screen
    const char* location;
    const char* colatitude;   // degrees, display text only
    const char* longitude;    // degrees east, display text only
    const char* elevation;
    const char* comment;      // " " for all but BSL
};

// Row by observatory index 0-12 (the order of every list). The menu label of
// this row is the year-independent one; menus show observatory_label(t, index).
const Observatory& observatory(int index);

// The eight labels of the information screen, rows 1-8 in order. Rows 6 and
// 7 carry their own value; rows 1-5 take station id to elevation, row 8 the
// comment.
constexpr int kInfoLabelCount = 8;
const char* info_label(int row);   // row 0-7

// BSL's label for a year: " BSL NO DATA AVAILABLE " in 1985, else its name.
const char* bsl_label_for_year(int year);
// Sets row 2's label for the selected year; the OBSERVATORY menu calls it each
// time it opens.
void set_bsl_label(Tellux& t, int year);
// The menu label of a row as the menus show it now (row 2 as last set).
const char* observatory_label(const Tellux& t, int index);

// Derived from a menu label: characters 1-3 (the three-letter code) and
// characters 5-23, at most 19 characters with trailing blanks kept.
std::string obs_id_of(const char* label);
std::string obs_name_of(const char* label);
// Stores obs_index, obs_id and obs_name of a row in the selection, as the
// OBSERVATORY menu does on ENTER.
void store_observatory(Selection& sel, int index);

// Element names by the orientation code of a day record: "X..." gives the
// X, Y, Z, F set, anything else H, D, Z, F.
enum class ComponentSet { hdzf, xyzf };
ComponentSet component_set_of(const char* orientation);
ComponentSet component_set_of_letter(char orientation_first_letter);
// The five COMPONENT menu entries (key letter at position 1; entry 4 = all).
constexpr int kComponentEntries = 5;
const char* component_entry(ComponentSet set, int entry);
// The one-letter name of element 0-3 in a set ('H', 'D', 'Z', 'F' / 'X', 'Y', ...).
char element_letter(ComponentSet set, int element);

// The lower limit of K = 9 in nT for an observatory's three-letter code, as
// the observatory network publishes it for K-indices by its code; 0 for a
// code outside the thirteen.
int k9_limit_nt(const std::string& obs_code);

// Headings of the text reports. Mean hourly text: entries 0-3 are the
// elements, entry 4 the hourly title. One-minute sets: entry 0 is the hourly
// title, element k is entry k + 1.
enum class HeadingSet { mean_hourly_text, minute_screen, minute_output };
constexpr int kHeadingEntries = 5;
const char* report_heading(HeadingSet set, int entry);

} // namespace tellux
