// The texts of the exit codes, as the user sees them after the program ends
// (blanks and spellings are part of the texts).
#include "core/exit_codes.h"

#include <cstdio>

namespace tellux {

namespace {

// Turns a numeric exit code into the single line the user reads when the program ends. exit_line
// asks exit_prefix for the wording of the code's range and exit_text for the entry in one of two
// tables, then joins both. The tables are constant and the functions keep no state between calls,
// so they can be called in any order. The pointers handed out refer to static storage: callers
// must not free them.
const char kUserPrefix[30] = "USER SELECTED EXIT from - ";
// The size has to cover the text and its terminating zero, so at most 29 characters fit; this one
// uses 27. The trailing blank is followed by the blank in exit_line's format, which puts two
// blanks between the dash and the text.
const char kSystemPrefix[30] = "FORCED EXIT SYSTEM ERROR - ";

// Codes 0-29: where ALT-E was pressed (slots 27-29 are never used).
const char* const kUserExit[30] = {
    "STARTUP - Unable to find year directories",  // 0
    "HOME SCREEN MENU ",                          // 1
    "K - index module",                           // 2
    "SAVE (FILE ERRROR",                          // 3
    "FILE OUTPUT NOT DESIRED",                    // 4
    "SAVE (FILENAME CONFLICT)",                   // 5
    "MHV plot module",                            // 6
    "PLOT module (SCALING)",                      // 7
    "VIEW MAP module",                            // 8
    "Mean Hourly Values ASCII text module",       // 9
    "YEAR SELECTION",                             // 10
    "Month Selection Menu",                       // 11
    "Month/DAY selection menu",                   // 12
    "HELP",                                       // 13
    "OBSERVATORY HELP",                           // 14
    "FLOW DIAGRAM",                               // 15
    "Observatory Selection menu",                 // 16
    "ONE MINUTE PLOT module",                     // 17
    "SYSTEM MODE selection",                      // 18
    "DISK FULL",                                  // 19
    "ONE-MINUTE DATA SAVE",                       // 20
    "AT STARTUP",                                 // 21
    "SYSTEM PARAMETER MENU",                      // 22
    "ONE MINUTE Values ASCII text module",        // 23
    "VARNO to WDC conversion module",             // 24
    "START/END OF RANGE message",                 // 25
    "VIEW MAP",                                   // 26
    "",                                           // 27
    "",                                           // 28
    "",                                           // 29
};

// Codes 100-131, indexed by code - 100 (slot 131 is never used).
const char* const kSystemError[32] = {
    "K-Index memory allocation failed ",                  // 100
    "setting to start of K - index file",                 // 101
    "allocating screen buffer for HOME SCREEN",           // 102
    "setting to file offset",                             // 103
    "reading file",                                       // 104
    "setting to start of second file",                    // 105
    "unable to open input file #1",                       // 106
    "unable to open input file #2",                       // 107
    "setting to start of first file",                     // 108
    "unable to open K-index file",                        // 109
    "allocating screen buffer for output file",           // 110
    "Unable to Register Graphics board",                  // 111
    "Unable to Initialize Graphics board",                // 112
    "MHV Plot memory allocation error",                   // 113
    "setting file offset for Mean Hourly Values",         // 114
    "reading Mean Hourly Values",                         // 115
    "allocating screen buffer",                           // 116
    "MEMORY ERROR WHILE SAVING DATE RANGE DEFAULTS",      // 117
    "setting Date",                                       // 118
    "MEMORY ERROR WHILE SAVING DEFAULTS - Help window",   // 119
    "OBSERVATORY - IMAGE MEMORY ALLOCATION ERROR",        // 120
    "COMPONENT SELECTION IMAGE MEMORY ERROR",             // 121
    "memory allocation error - OneMinute file output",    // 122
    "memory allocation error - OneMinute PLOT",           // 123
    "allocating screen buffer for disk storage",          // 124
    "allocating screen buffer for SHOW PARAMETERS",       // 125
    "File creation error during write of parameter file", // 126
    "index fault - ONE MINUTE ASCII module",              // 127
    "VARNO to WDC data buffer allocation error",          // 128
    "allocating screen buffer for VIEW MAP",              // 129
    "computing D compression ratio",                      // 130
    "",                                                   // 131
};

// A code that no table holds (below 0, 30-99, above 131) still gets the
// prefix of its range and a text that says so, never a read past a table.
const char kUnknown[] = "UNKNOWN";

} // namespace

// Looks only at the boundary 100 and does not ask whether a table holds the code. Code 45
// therefore gets the user prefix and code 140 the system prefix, each followed by the unknown text
// from exit_text.
const char* exit_prefix(int code) { return code < 100 ? kUserPrefix : kSystemPrefix; }

const char* exit_text(int code) {
    // The bound 30 must stay equal to the size of kUserExit, and the test for negative codes must
    // come before the indexing.
    if (code >= 0 && code < 30) return kUserExit[code];
    // Subtracting 100 maps the code to its slot: 106 reads slot 6, "unable to open input file #1".
    // The bound 132 is 100 plus the table's 32 slots, so a longer table needs a new bound here.
    if (code >= 100 && code < 132) return kSystemError[code - 100];
    return kUnknown;
}

// Returns the line by value, so the caller owns it; fatal_exit sends the same string to the
// console and to standard output.
std::string exit_line(int code) {
    // The longest line now is code 126: 27 characters of prefix, a blank, 50 of text and the CR LF
    // make 80. A text too long for the buffer would be cut by snprintf and lose its line end.
    char line[128];
    std::snprintf(line, sizeof line, "%s %s\r\n", exit_prefix(code), exit_text(code));
    return line;
}

} // namespace tellux
