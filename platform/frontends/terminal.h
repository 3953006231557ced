// The terminal front end: shows the PC's text screen in a terminal through
// ncursesw and brings the terminal's keys as BIOS key words.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pc/frontend.h"
#include "terminal_query.h"

namespace pc {

struct TerminalOptions {
    std::FILE* out = stdout;
    std::FILE* in = stdin;
    std::string term_type;        // empty: $TERM
    int rows = 0, columns = 0;    // a fixed size instead of the terminal's (benchmarks, tests)
    bool handle_signals = true;   // restore the terminal on signals, follow SIGWINCH
    std::string program_name = "TELLUX";   // named in the size notice
    // A terminal of the xterm family too small for the screen is asked to
    // grow its window (the window operation CSI 8 ; rows ; columns t) and
    // gets its old size back at the end. make_terminal_front_end leaves it
    // off inside tmux and screen, whose windows are not the terminal's.
    bool ask_to_grow = false;
    int grow_wait_ms = 250;       // how long the answer (SIGWINCH) is waited for, once a size
    // How the graphics page is shown: "" asks the terminal what it can
    // show (at most query_wait_ms), or kitty | sixel | iterm | symbols |
    // none (no graphics: the program says it has none). Answers that come
    // later, within late_answers_ms after the wait, are taken as if they
    // had come in time: the next picture shows as they say (the one on
    // the screen then too, at the next present). Answers are never keys,
    // however late.
    std::string graphics;
    int query_wait_ms = 200;
    int late_answers_ms = 10000;
    // The clock and the waits for input; unset: the real ones.
    term::Waits* waits = nullptr;
    // What the choice depends on besides the answers; unset: this
    // process's environment, with term_type for $TERM when given.
    bool environment_given = false;
    term::TerminalEnvironment environment;
};

class TerminalFrontEnd : public FrontEnd {
public:
    // Throws std::runtime_error when the terminal cannot be set up.
    explicit TerminalFrontEnd(TerminalOptions options = {});
    ~TerminalFrontEnd() override;
    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

    void present(const Machine& m) override;
    void pump_input(Machine& m, bool wait) override;
    void bell() override;
    void restore() override;
    bool has_graphics() const override;

    // How graphics are shown, what the terminal answered, the pixel size
    // of a cell the images are made for.
    term::GraphicsKind graphics_kind() const;
    const term::TerminalAnswers& terminal_answers() const;
    int cell_width() const;
    int cell_height() const;
    // Whether a graphics page is on the terminal now.
    bool showing_graphics() const;

    // The key words of everything the terminal has sent so far, read without
    // waiting (Ctrl-C shows as term::kBreakWord). For tests and pump_input.
    std::vector<uint16_t> read_keys();
    // Whether the last present showed the size notice instead of the screen.
    bool showing_notice() const { return notice_shown_; }
    // Gives the terminal a new size (what SIGWINCH does); redraws everything.
    void resize(int rows, int columns);
    // The size the terminal was asked to take (0 x 0: never asked).
    int asked_rows() const;
    int asked_columns() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool notice_shown_ = false;
    bool restored_ = false;
};

// The front end run_program uses for TELLUX_DISPLAY=terminal.
// graphics: the TELLUX_GRAPHICS setting ("" finds out).
std::unique_ptr<FrontEnd> make_terminal_front_end(const std::string& program_name, const std::string& graphics);

} // namespace pc
