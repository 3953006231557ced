// One emulated PC per run: it owns every device. Nothing is a true global;
// a test builds a fresh machine.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/frontend.h"
#include "pc/graphics.h"
#include "pc/keyboard.h"
#include "pc/printer.h"
#include "pc/video.h"

namespace pc {

// The PC's settings (the drives it has, where the printer is, which display).
struct Config {
    std::map<char, DriveConfig> drives;   // 'C' is always present
    std::string printer = "printer.out";  // host file, or "|command"
    std::string display = "terminal";     // terminal | window | headless
    // How graphics reach the display: "" finds out (the terminal is asked
    // what it can show), or kitty | sixel | iterm | symbols | none; none is
    // the text-only PC, without a graphics adapter.
    std::string graphics;
    std::string screenshot;               // headless: a PNG of the last screen, written at the end
    // TELLUX_DRIVE_<X>, TELLUX_DRIVE_<X>_MEDIA, _SIZE, _LABEL, TELLUX_PRINTER,
    // TELLUX_DISPLAY, TELLUX_GRAPHICS, TELLUX_SCREENSHOT. Errors (a bad media word, a size that is no number or
    // too large, a setting's name in lower case) are reported in *error and
    // the setting is ignored.
    static Config from_environment(std::string* error = nullptr);
};

// Thrown to end a program: unwinds to the entry helper, so destructors run,
// streams are closed and the display is restored before the exit line shows.
struct ProgramEnd {
    enum class Why { exit, break_key, script_done, signal } why = Why::exit;
};

class Machine {
public:
    // The machine keeps references to the front end, the clock and the sink.
    Machine(const Config& config, FrontEnd& front, Clock& clock, PrinterSink& printer_sink);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    TextScreen text;
    EgaSurface ega;
    Console console;
    Graphics graphics;   // the graphics library, drawing on ega
    Keyboard keyboard;
    Printer printer;
    Dos dos;   // after the printer: it goes first, closing the files left open, PRN ones included
    Clock& clock;
    FrontEnd& front;

    int video_mode() const { return video_mode_; }
    void set_video_mode(int mode);        // the BIOS mode set: 3, 64 or 0x10

    // Seconds of the system clock (whole), milliseconds delay, UTC time.
    int64_t time_seconds() { return clock.now_ms() / 1000; }
    void delay_ms(int64_t ms);
    std::time_t wall_time() { return clock.wall_time(); }
    std::string utc_time_text() { return pc::utc_time_text(wall_time()); }

    // The command processor, for the one command the programs give it:
    // "mode co80" (80x25 colour text, cleared). 0 done, -1 a command this
    // PC does not have.
    int run_command(const std::string& command_line);

    void bell() { front.bell(); }
    void present() { front.present(*this); }

    // The process's standard output; shown on the shell after the display is
    // restored.
    std::string standard_output;
    void write_stdout(const std::string& s) { standard_output += s; }
    // The process's standard error: shown after the standard output, so a
    // line left here stands below the exit line.
    std::string standard_error;
    void write_stderr(const std::string& s) { standard_error += s; }

    // Ends the program (never returns): throws ProgramEnd.
    [[noreturn]] void end_program(ProgramEnd::Why why = ProgramEnd::Why::exit);

private:
    int video_mode_ = kModeText80;
};

} // namespace pc
