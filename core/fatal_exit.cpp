// The one way TELLUX ends, and the keyboard poll that lets a long run be
// stopped.
#include "core/fatal_exit.h"

#include "core/exit_codes.h"
#include "ui/toolkit.h"

namespace tellux {

void close_all_streams(Tellux& t) {
    t.pc.dos.fcloseall();
    // An output file written through its handle alone has no stream to close.
    if (t.reports.out_handle >= 0 && t.reports.out_stream == nullptr) t.pc.dos.close(t.reports.out_handle);
    t.reports.out_handle = -1;
    t.reports.out_stream = nullptr;
    t.data.data_stream[0] = t.data.data_stream[1] = nullptr;
    t.data.current_stream = nullptr;
    t.data.kindex_stream = nullptr;
}

void fatal_exit(Tellux& t, int code) {
    auto& con = t.pc.console;
    cursor_visible(t, 1);
    close_all_streams(t);
    // Graphics off: back to the text mode the program started in.
    if (t.pc.video_mode() == pc::kModeEga640x350) con.bios_set_video_mode(pc::kModeText80);
    con.set_window(1, 1, 80, 25);
    t.pc.run_command("mode co80");   // 80x25 colour text; its result does not matter
    con.set_window(1, 1, 80, 25);
    con.set_attribute(7);
    con.clear();
    // The line goes to standard output, which on the PC is this screen and
    // on the host the shell the program was started from.
    const std::string line = exit_line(code);
    con.print(line);
    t.pc.write_stdout(line);
    t.pc.end_program();
}

namespace {

const char kMainMenu[] = " Main Menu (HOME)         ";
const char kObservatoryMenu[] = " Obsevatory Selection Menu";
const char kMonthDayMenu[] = " Month/Day Selection Menu ";

} // namespace

int check_interrupt(Tellux& t) {
    if (!key_waiting(t)) return 0;

    const uint16_t first = read_key(t);
    const char* destination = kMainMenu;
    int result = 1;
    if (first == keys::ESC || first == keys::HOME) {
        result = -1;
    } else if (first == keys::ALT_E) {
        fatal_exit(t, 24);
    } else {
        const char c = char(first & 0xFF);
        if (c == 'O' || c == 'o') {
            destination = kObservatoryMenu;
            result = -2;
        } else if (c == 'D' || c == 'd') {
            destination = kMonthDayMenu;
            result = -3;
        }
    }

    cursor_visible(t, 1);
    t.wind.left = 23;
    t.wind.top = 14;
    t.wind.width = 33;
    t.wind.height = 5;
    frame_window(t, " Process Interupt ", "", t.wind.left, t.wind.top, t.wind.width, t.wind.height);
    t.pc.console.printf("%s\r\n%s\r\n Press ESC to continue current \r\n processing. >",
                        " Press Enter to return to the", destination);

    const uint16_t second = read_key(t);
    if (second == keys::ALT_E) {
        fatal_exit(t, 24);
    } else if (second == keys::ENTER) {
        close_all_streams(t);
        if (result > 0) result = -1;   // the dialog named the Main Menu
    } else if (second == keys::ESC) {
        result = 1;
    }

    cursor_visible(t, 0);
    t.pc.console.set_window(1, 14, 80, 24);
    t.pc.console.clear();
    t.wind.top = 2;
    return result;
}

} // namespace tellux
