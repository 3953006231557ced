// The format sheet, line by line. From line 3 on every line is a 13-character
// left field (a group bracket with the first or last word number of the
// group, the group's bar, or a label), a 5-character word cell and, when
// the line has one, the text after a separating blank.
#include "sheet.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace laysheet {

namespace {

// Word cells: top, middle, bottom, and the dotted cell for words left out.
const std::string kT = "\xDA\xC2\xC2\xC2\xBF";
const std::string kM = "\xC3\xC5\xC5\xC5\xB4";
const std::string kB = "\xC0\xC1\xC1\xC1\xD9";
const std::string kE = "\xF9\xF9\xF9\xF9\xF9";

// Brackets of a reserved range, right of the cells.
const std::string kROpen = "\xC4\xC4\xC2\xC4\xC4";
const std::string kRClose = "\xC4\xC4\xC1\xC4\xC4";
const std::string kRBar = "  \xB3";

// Left fields.
std::string bracket(const char* glyphs, int word) {
    char field[16];
    std::snprintf(field, sizeof field, "%s%5d ", glyphs, word);
    return field;
}
std::string open(int word) { return bracket("\xC4\xC4\xC4\xC2\xC4\xC4\xC4", word); }
std::string close(int word) { return bracket("\xC4\xC4\xC4\xC1\xC4\xC4\xC4", word); }
const std::string kBar = "   \xB3         ";
std::string label(const std::string& text) { return text + std::string(13 - text.size(), ' '); }

enum class Gap { blank, none };   // what stands between the cell and the text

struct Line {
    std::string left;
    std::string cell;
    std::optional<std::string> text = std::nullopt;   // none: the line ends with the cell
    Gap gap = Gap::blank;
};

std::vector<Line> sheet_lines() {
    const std::string minute = "-1440 mean minute values - element ";
    const std::string hourly = "-24 hourly mean values - element ";
    // The four minute-value lines join their text to the cell without the
    // separating blank: that is how the sheet comes to its 2306 bytes.
    return {
        /*  3 */ {open(1), kT, "_Station ID\t\teg. BOU"},
        /*  4 */ {kBar, kM, "_Year\xBA" "Day Number\teg. 1989001; year 1989, day January 01"},
        /*  5 */ {kBar, kM, "_Co-Latitude\t\t(90\xF8" "-Latitude) * 1000"},
        /*  6 */ {kBar, kM, "_Longitude\t\t(East Longitude) * 1000"},
        /*  7 */ {kBar, kM, "_Elevation    \televation in meter above  sea level"},
        /*  8 */ {kBar, kM, "_Orientation\t\teg. H, D, Z, F or X, Y, Z, F"},
        /*  9 */ {kBar, kM, "_Origination\t\teg. QUENDRA, VDC, QGR, MRW"},
        /* 10 */ {kBar, kM, "_D conversion\tfactor to change 0.1 minutes to 0.1 nT"},
        /* 11 */ {kBar, kM, "_Data Quality\tunused at present"},
        /* 12 */ {label("HEADER"), kM, "_Instrumentation\teg. RC(Ring Core), LC(Linear Core), etc."},
        /* 13 */ {kBar, kM, kROpen},
        /* 14 */ {kBar, kM, kRBar},
        /* 15 */ {kBar, kM, kRBar},
        /* 16 */ {kBar, kM, kRBar},
        /* 17 */ {kBar, kM, kRBar + "    RESERVED FOR FUTURE USE"},
        /* 18 */ {kBar, kM, kRBar},
        /* 19 */ {kBar, kM, kRBar},
        /* 20 */ {close(16), kB, kRClose},
        /* 21 */ {open(17), kT},
        /* 22 */ {kBar, kM, minute + "1", Gap::none},
        /* 23 */ {kBar, kM},
        /* 24 */ {kBar, kE},
        /* 25 */ {kBar, kM, minute + "2", Gap::none},
        /* 26 */ {label("  ONE"), kM},
        /* 27 */ {label(" MINUTE"), kE},
        /* 28 */ {label("  DATA"), kM, minute + "3", Gap::none},
        /* 29 */ {kBar, kM},
        /* 30 */ {kBar, kE},
        /* 31 */ {kBar, kM, minute + "4", Gap::none},
        /* 32 */ {kBar, kM},
        /* 33 */ {close(5776), kB},
        /* 34 */ {open(5777), kT},
        /* 35 */ {kBar, kM, hourly + "1"},
        /* 36 */ {kBar, kM},
        /* 37 */ {kBar, kE},
        /* 38 */ {kBar, kM, hourly + "2"},
        /* 39 */ {label(" HOURLY"), kM},
        /* 40 */ {label("  MEAN"), kE},
        /* 41 */ {label("  DATA"), kM, hourly + "3"},
        /* 42 */ {kBar, kM},
        /* 43 */ {kBar, kE},
        /* 44 */ {kBar, kM, hourly + "4"},
        /* 45 */ {kBar, kM},
        /* 46 */ {close(5872), kB},
        /* 47 */ {open(5873), kT, "_Daily mean value element 1"},
        /* 48 */ {label(" DAILY"), kM, "_Daily mean value element 2"},
        /* 49 */ {label(""), kM, "_Daily mean value element 3"},
        /* 50 */ {label(" MEANS"), kM, "_Daily mean value element 4"},
        /* 51 */ {close(5876), kB},
        /* 52 */ {open(5877), kT, "_8 digitally derived K-values"},
        /* 53 */ {kBar, kM, "_"},
        /* 54 */ {kBar, kM, "_"},
        /* 55 */ {kBar, kM, "_"},
        /* 56 */ {label("   K"), kM, "_"},
        /* 57 */ {label("INDICES"), kM, "_"},
        /* 58 */ {kBar, kM, "_"},
        /* 59 */ {kBar, kM, "_"},
        /* 60 */ {kBar, kM, "_AK Equivalent Daily Amplitude"},
        /* 61 */ {close(5884), kM, kROpen},
        /* 62 */ {"        5885 ", kM, "- \xB3"},
        /* 63 */ {label(""), kM, "- \xB3  RESERVED SPACE"},
        /* 64 */ {"        5888 ", kB, kRClose},
    };
}

std::string build_sheet() {
    const char* kLineEnd = "\n\r";
    std::string out;
    out += "\t     VARNO CD-ROM BINARY DATA STRUCTURE FORMAT-32 BIT WORDS";
    out += kLineEnd;
    out += "\tWORD";
    out += kLineEnd;
    for (const Line& line : sheet_lines()) {
        out += line.left;
        out += line.cell;
        if (line.text) {
            if (line.gap == Gap::blank) out += ' ';
            out += *line.text;
        }
        out += kLineEnd;
    }
    return out;
}

} // namespace

const std::string& sheet_bytes() {
    static const std::string sheet = build_sheet();
    return sheet;
}

} // namespace laysheet
