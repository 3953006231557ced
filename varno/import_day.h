// What the readers of today's exchange files give varno import: day records
// of one observatory with their header words and one-minute values (the
// rest is computed later), where each value came from, and what was done to
// the elements the file reports to make them the volume's HDZF or XYZF.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/day_record.h"
#include "varno/dates.h"

namespace varno {

struct ImportedDay {
    std::string obs;                  // upper case
    Date date;
    // Words 1-10 and the minutes; hourly, daily means, K and Ak are not set.
    tellux::DayRecord record;
    // Line (or record) of the file each minute value of element e came
    // from: line[e * 1440 + minute], 0 where the file gave none.
    std::vector<uint32_t> line = std::vector<uint32_t>(4 * 1440, 0);
    std::string reported;             // the elements as the file reports them ("XYZF", "HDZG")
    std::string conversion;           // what was done to them, empty when nothing
    int k9_nt = 0;                    // the K9 lower limit the file's header gives, 0 none
    std::string station_name, source_of_data;   // for the K-index file's heading, when the file names them
};

// Where a file is not what it claims: the line (or record) and why.
struct ImportError {
    long line = 0;         // 1-based line, or record when byte >= 0
    long byte = -1;        // records without line ends: the record's first byte
    std::string what;
    std::string where() const;   // "line 12" or "record 12 (byte 4400)"
};

// A value in the volume's tenths from the text of a decimal number, halves
// rounded away from zero; false when the text is no number.
bool parse_tenths(std::string_view text, int64_t& tenths);

// The volume's elements from those a file reports: HDZF and XYZF as they
// are; G (vector F minus scalar F) gives F; E (nT east of H's direction)
// gives D and H; I gives Z; a variation file's D (or E) is taken from its
// baseline declination decbas_tenths (tenths of minutes, 0 when the file
// gives none). letters is the reported order; values[4] in tenths of nT or
// tenths of minutes, kMissing where missing; out in HDZF or XYZF order.
struct ElementSet {
    std::string letters;              // as reported, e.g. "HEZF"
    std::string orientation;          // "HDZF" or "XYZF"
    std::string conversion;           // what is done, empty when nothing
    int index[4] = {-1, -1, -1, -1};  // reported column of H/X, D/Y, Z, F; -1 derived
};
// false with *why when the letters are no set the volume can hold.
bool element_set(const std::string& letters, ElementSet& set, std::string* why);
void convert_minute(const ElementSet& set, const int32_t* reported, int32_t decbas_tenths, int32_t* out);

// A text word of up to four characters, filled out with blanks.
int32_t text_word(std::string_view text);

// Header words of a day: the station word (a blank, then the code), the day
// code, co-latitude and east longitude in thousandths of a degree (the
// longitude brought into 0-360), elevation, orientation, origination and
// instrumentation.
struct StationHeader {
    std::string obs;
    int32_t colatitude = 0, longitude = 0, elevation = 0;
    std::string orientation, origination, instrument;
};
void set_header_words(const StationHeader& h, const Date& date, tellux::DayRecord& r);

// The origination word's code from a "Source of Data" text: the letters in
// parentheses ("British Geological Survey (BGS)"), the text itself when it
// is short, else the capitals of its words; at most four characters.
std::string origination_code(const std::string& source);

} // namespace varno
