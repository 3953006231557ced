// The headless front end, for tests and scripted runs: scripted keys, a
// virtual clock, the screen, the graphics pages, the printer bytes and the
// drives all readable.
#pragma once
#include <csignal>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace pc {

class HeadlessFrontEnd : public FrontEnd {
public:
    struct ScriptKey {
        uint16_t word;
        int after_polls;   // deliver only after the keyboard was tested/read this many more times
    };
    // Queue a key; after_polls holds it back (e.g. ESC in the middle of a printout).
    // key::kCtrlBreak is Ctrl-C: the program ends there, as on the terminal.
    void press(uint16_t word, int after_polls = 0) { script.push_back({word, after_polls}); }
    // Queue the characters of a text as their key words.
    void type(const std::string& text);
    // Queue the keys of bytes typed as on a terminal (term::decode_script:
    // "\033[B" Down, "\033e" ALT-E, "\033\0" a lone Esc ...).
    void type_script(std::string_view bytes);

    void present(const Machine& m) override;
    // The script used up while the program waits for a key ends the run
    // (ProgramEnd{script_done}); a look at the keyboard never does, however
    // many a long printout or save makes.
    void pump_input(Machine& m, bool wait) override;
    void bell() override { ++bells; }
    bool has_graphics() const override { return graphics; }
    int tall_mode_rows() const override { return tall_rows; }

    // Called on every present (each keyboard look and delay), so a test can
    // look at a screen that is gone again by the end of the run.
    std::function<void(const Machine&)> on_present;

    std::deque<ScriptKey> script;
    // Set (by a signal handler, or a test) when the program must end: it
    // ends at its next look at the keyboard or the screen, as on the terminal.
    const volatile std::sig_atomic_t* end_signal = nullptr;
    bool graphics = false;
    int tall_rows = 43;
    int bells = 0;
    int presents = 0;
    bool script_done = false;   // the run ended because the script ran out
    // For fuzzing harnesses, which must stop a program that only looks at
    // the keyboard: after this many looks in a row at an empty script the
    // run ends as if it had waited. 0 (scripted runs and tests): never.
    int64_t idle_poll_limit = 0;
    int64_t idle_polls = 0;
};

// Reading the screen in tests.
std::string screen_row(const Machine& m, int row);                 // 80 CP437 bytes, 1-based row
std::string screen_text(const Machine& m, int col, int row, int n); // n bytes from (col,row)
uint8_t screen_attr(const Machine& m, int col, int row);
std::string screen_dump(const Machine& m);                          // all rows as UTF-8, one per line, trailing blanks dropped
// The visual graphics page's texts (what the graphics library drew as
// characters), each character in the cell of an 80 x 44 grid of 8 x 8
// cells nearest its own, as screen_dump gives a text screen.
std::string page_text_dump(const Machine& m);
// A graphics page as a PNG (libpng) that says its pixels' shape, so a
// viewer shows it 4:3 as the monitor did. false on failure.
bool write_png(const Machine& m, int page, const std::string& path);

// A complete test machine: headless front end, virtual clock, memory printer,
// drive C: on a fresh temporary directory (removed at destruction). More
// drives can be added before machine() is first called.
class TestPc {
public:
    TestPc();
    ~TestPc();
    std::filesystem::path dir(char drive) const;       // host directory of a drive
    void add_drive(char letter, DriveConfig cfg);      // before machine()
    std::filesystem::path make_drive(char letter, Media media = Media::fixed, int64_t size = -1);
    Machine& machine();
    // Runs a program on the machine as the entry helper would, up to its end
    // (ProgramEnd, or returning: Why::exit); says how it ended.
    ProgramEnd::Why run(const std::function<void(Machine&)>& program);
    HeadlessFrontEnd front;
    VirtualClock clock;
    MemoryPrinterSink printer;
    std::unique_ptr<PrinterSink> printer_sink;   // another printer instead (a host file), before machine()
    Config config;
    std::string printer_text() const { return std::string(printer.bytes.begin(), printer.bytes.end()); }

private:
    std::filesystem::path root_;
    std::unique_ptr<Machine> machine_;
};

} // namespace pc
