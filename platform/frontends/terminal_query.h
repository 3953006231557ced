// What a terminal can show besides characters, found by asking it: the
// kitty graphics query, XTVERSION, the cell and text-area sizes in pixels
// (CSI 16 t, CSI 14 t) and, last, the primary device attributes (CSI c),
// which every terminal answers. Terminals answer in order, so the device
// attributes end the wait; a terminal that answers nothing costs the
// time-out once, at the start. Answers that come later still (a slow
// link) are read out of the keys as they arrive, in pieces if need be.
#pragma once
#include <poll.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace pc::term {

enum class GraphicsKind { none, symbols, sixel, kitty, iterm };
const char* graphics_kind_name(GraphicsKind kind);
// "kitty", "sixel", "iterm", "symbols", "none"; false for anything else.
bool parse_graphics_kind(std::string_view name, GraphicsKind* kind);

struct TerminalAnswers {
    bool answered = false;          // the device attributes came back
    bool sixel = false;             // attribute 4 among them
    bool kitty = false;             // the kitty graphics query was answered OK
    std::string version;            // XTVERSION's text, e.g. "XTerm(379)"
    int cell_width = 0, cell_height = 0;   // CSI 16 t, pixels
    int area_width = 0, area_height = 0;   // CSI 14 t, pixels of the text area
    bool operator==(const TerminalAnswers&) const = default;
};

// The environment the choice depends on.
struct TerminalEnvironment {
    std::string term;           // $TERM
    std::string term_program;   // $TERM_PROGRAM
    bool in_tmux = false;       // $TMUX
    bool in_screen = false;     // $STY
};
TerminalEnvironment environment_now();

// Which questions go out. The Linux console and dumb terminals are not
// asked at all; tmux and GNU screen take an APC string for a title in
// their status line, so they get no kitty query.
enum class Questions { none, all_but_kitty, all };
Questions questions_for(const TerminalEnvironment& env);
std::string query_bytes(Questions questions);

// Reads the answers out of what the terminal sent; only the fields of
// the answers found are set. Bytes that are no answer (keys typed
// meanwhile) are kept in *typed, in their order. An answer cut short at
// the end (ESC _, ESC P >, ESC [ and its parameters, without their end
// yet) goes to *rest when rest is given, to wait for the rest of it;
// otherwise, and for a lone ESC or ESC P (the Esc key, ALT-P), to *typed.
// Returns true once the device attributes are in (nothing more will come).
bool parse_answers(std::string_view bytes, TerminalAnswers* answers, std::string* typed,
                   std::string* rest = nullptr);

// The answers as they come, read by read: take() is given each read and
// returns what was typed among it. A piece of an answer at the end of a
// read is held until the next read brings the rest.
class AnswerReader {
public:
    std::string take(std::string_view bytes);
    const TerminalAnswers& answers() const { return answers_; }
    bool holding() const { return !held_.empty(); }
    // The answers are no longer awaited: the piece held is dropped (it is
    // no key either).
    void drop_held() { held_.clear(); }

private:
    TerminalAnswers answers_;
    std::string held_;
};

// Time and waiting as the front end sees them: the monotonic clock and
// poll(2), or in tests a virtual time, in which a wait that nothing ends
// takes no time at all.
class Waits {
public:
    virtual ~Waits() = default;
    virtual int64_t now_ms() = 0;
    // As poll(2); timeout_ms -1 waits without limit.
    virtual int poll(pollfd* fds, nfds_t count, int timeout_ms) = 0;
};
Waits& real_waits();

// Sends the questions on out_fd and reads in_fd into the reader until the
// device attributes are in or wait_ms pass (0: only what is there
// already). What was typed meanwhile is added to *typed; a piece of an
// answer the time-out cut stays held in the reader, for its rest to come.
void ask_terminal(int in_fd, int out_fd, Questions questions, int wait_ms, AnswerReader& reader, std::string* typed,
                  Waits& waits = real_waits());

// The way graphics are shown when the setting leaves it to the terminal:
// kitty's protocol where the query was answered OK, iTerm2's inline images
// in iTerm2 (and WezTerm), sixel where the attributes offer it (a tmux
// built with sixel says so itself), else symbols.
GraphicsKind choose_graphics(const TerminalAnswers& answers, const TerminalEnvironment& env);

// Whether the terminal draws the sextants itself (kitty, WezTerm, foot,
// contour, Ghostty), whatever its font: seen from its answer to XTVERSION
// or, outside multiplexers, from $TERM and $TERM_PROGRAM.
bool draws_sextants(const TerminalAnswers& answers, const TerminalEnvironment& env);

} // namespace pc::term
