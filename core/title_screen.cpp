// The title bar and key line every text screen starts from.
#include <cstring>

#include "core/fatal_exit.h"
#include "core/preferences.h"
#include "ui/toolkit.h"

namespace tellux {

namespace {

// The about text of the full form.
constexpr const char* kAboutHead[] = {
    "",
    "TELLUX Presentation Software, Version 1.61",
    "",
    "QUENDRA - National Agency for Geophysical Records",
    "VARNO Geomagnetic Data Centre",
    "",
    "Geomagnetic Records Division, Mail Stop 47",
    "1200 Lodestone Way, Marrowby, QD 00417-0000",
    "Telephone (555) 555-0142          Fax (555) 555-0187",
    "",
};
constexpr const char* kAboutCredits[] = {
    "Program design and development: the VARNO data centre software group",
    "Observatory data and quality control: the QUENDRA observatory network staff",
    "Observatory map: Digital Chart of the World for GMT (gmt-dcw) and GSHHG lakes,",
    "both under the GNU LGPL 3 or later",
    "",
};
// These lines carry their own indentation and are printed as they stand, not centred.
constexpr const char* kDisclaimer[] = {
    "   Although this software has been used by QUENDRA, neither QUENDRA nor the",
    "   government gives any warranty, expressed or implied, as to the accuracy and",
    "   the functioning of the program and the related material.  Its distribution",
    "   does not constitute any such warranty or endorsement, and QUENDRA assumes",
    "   no responsibility in connection with the program or its use.",
};

void print_centred(pc::Console& con, const char* line) {
    // A line of 29 characters gets (80 - 29) / 2 = 25 blanks. The test for a positive pad below
    // matters for lines over 80 characters, as printf takes a negative width as left-justified and
    // would still pad.
    const int pad = (80 - int(std::strlen(line))) / 2;
    con.printf("%*s%s\r\n", pad > 0 ? pad : 0, "", line);
}

void print_about(Tellux& t, int full) {
    auto& con = t.pc.console;
    for (const char* line : kAboutHead) print_centred(con, line);
    // The credits need a positive value, whereas any nonzero one shows the rest of the about text.
    if (full > 0)
        for (const char* line : kAboutCredits) print_centred(con, line);
    for (const char* line : kDisclaimer) con.printf("%s\r\n", line);
    con.print("\r\n                           PRESS ANY KEY TO CONTINUE");
    con.set_foreground(t.wind.textcolor + 128);
    con.print("!");
    con.set_attribute(text_attr(t));
}

} // namespace

void title_screen(Tellux& t, int full) {
    auto& con = t.pc.console;
    cursor_visible(t, 0);
    // Drops keys typed earlier, so that they cannot answer the prompt of the full form.
    flush_keys(t);

    con.set_window(1, 1, 80, 25);
    con.set_attribute(112);
    // Paints all 25 rows in the bar colours. The body is then repainted in rows 2 to 24 only,
    // which leaves rows 1 and 25 as bars without another clear.
    con.clear();
    con.move_to(15, 1);
    con.print("QUENDRA - VARNO");

    con.set_window(1, 2, 80, 24);
    con.set_attribute(text_attr(t));
    con.clear();
    if (full != 0) print_about(t, full);

    con.set_window(1, 25, 66, 25);
    con.set_attribute(112);
    con.set_foreground(t.wind.errorcolor);
    con.print(" ALT E ");
    con.set_foreground(0);
    con.print(" -exit to DOS");

    // With full equal to 0 the function does not wait for a key. Otherwise ALT-E ends the program
    // with code 21 and any other key continues.
    if (full != 0) {
        if (read_key(t) == keys::ALT_E) fatal_exit(t, 21);
    }

    clear_body(t);
}

} // namespace tellux
