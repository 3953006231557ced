// The title bar and key line every text screen starts from.
#include "core/fatal_exit.h"
#include "core/preferences.h"
#include "ui/toolkit.h"

namespace tellux {

void title_screen(Tellux& t, int full) {
    auto& con = t.pc.console;
    cursor_visible(t, 0);
    flush_keys(t);

    con.set_window(1, 1, 80, 25);
    con.set_attribute(112);
    con.clear();
    con.move_to(15, 1);
    con.print("QUENDRA - VARNO");

    con.set_window(1, 2, 80, 24);
    con.set_attribute(text_attr(t));
    con.clear();
    // The full form prints the about text into the body here.

    con.set_window(1, 25, 66, 25);
    con.set_attribute(112);
    con.set_foreground(t.wind.errorcolor);
    con.print(" ALT E ");
    con.set_foreground(0);
    con.print(" -exit to DOS");

    if (full != 0) {
        if (read_key(t) == keys::ALT_E) fatal_exit(t, 21);
    }

    body_window(t);
    con.clear();
}

} // namespace tellux
