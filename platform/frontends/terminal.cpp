// The terminal front end. Curses keeps what the terminal shows; we keep a
// shadow of the cells last handed to curses and touch only the cells that
// changed, so a moved highlight costs a few bytes, not a screen.
#include "terminal.h"

// The PC's headers come before curses: term.h defines macros named like
// terminfo capabilities (bell, insert_line ...) that would clash.
#include "pc/cp437.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "script_keys.h"
#include "terminal_images.h"
#include "terminal_keys.h"
#include "terminal_query.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <iterator>
#include <stdexcept>

#undef bell
#undef columns
#undef lines

namespace pc {

namespace {

// ---- signals ---------------------------------------------------------------
// Handlers only set flags and wake the input wait; the front end acts on them
// at its next present or key poll, so the program unwinds normally and its
// files are closed. A program that does not come back to the keyboard within
// a few seconds, a second signal, or a crash gets the terminal reset from
// bytes prepared in advance (safe inside a handler).

volatile sig_atomic_t g_end_signal = 0;
volatile sig_atomic_t g_winch = 0;
int g_wake_pipe[2] = {-1, -1};
int g_tty_fd = -1;
termios g_saved_termios;
bool g_have_termios = false;
char g_reset_bytes[256];
size_t g_reset_len = 0;
constexpr unsigned kSignalGraceSeconds = 5;

void emergency_reset() {
    if (g_tty_fd < 0) return;
    if (g_reset_len) {
        ssize_t ignored = write(g_tty_fd, g_reset_bytes, g_reset_len);
        (void)ignored;
    }
    if (g_have_termios) tcsetattr(g_tty_fd, TCSANOW, &g_saved_termios);
}

void wake() {
    if (g_wake_pipe[1] >= 0) {
        char b = 0;
        ssize_t ignored = write(g_wake_pipe[1], &b, 1);
        (void)ignored;
    }
}

void on_end_signal(int sig) {
    if (g_end_signal != 0) {
        emergency_reset();
        _exit(0);
    }
    g_end_signal = sig;
    alarm(kSignalGraceSeconds);
    wake();
}

void on_alarm(int) {
    emergency_reset();
    _exit(0);
}

void on_winch(int) {
    g_winch = 1;
    wake();
}

void on_crash(int sig) {
    emergency_reset();
    signal(sig, SIG_DFL);
    raise(sig);
}

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

struct SavedHandlers {
    struct sigaction end[std::size(kEndSignals)], crash[std::size(kCrashSignals)], alarm_, winch;
};

// The program unwinds as for any other end, so its files are closed.
[[noreturn]] void end_by_signal() { throw ProgramEnd{ProgramEnd::Why::signal}; }

void install(int sig, void (*handler)(int), int flags, struct sigaction* old) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, old);
}

// tigetstr gives a null pointer or (char*)-1 for a capability the terminal lacks.
bool is_capability(const char* s) { return s && s != reinterpret_cast<const char*>(-1); }

void append_reset(const char* cap) {
    if (!is_capability(cap)) return;
    size_t n = std::strlen(cap);
    if (g_reset_len + n >= sizeof g_reset_bytes) return;
    std::memcpy(g_reset_bytes + g_reset_len, cap, n);
    g_reset_len += n;
}

// ---- colours ---------------------------------------------------------------

enum class ColourMode { mono, ansi8, ansi16, palette256, direct };

// DOS colour order (blue is 1, red 4) to ANSI order (red is 1, blue 4).
constexpr int kDosToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The 16 colours of the PC's text mode.
constexpr uint32_t kDosRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The nearest entries of the xterm 256-colour palette (its fixed colour cube
// and grey ramp), which unlike 0-15 do not follow the terminal's theme.
constexpr int kDos256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

int distance2(uint32_t a, uint32_t b) {
    const int dr = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF), dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF),
              db = int(a & 0xFF) - int(b & 0xFF);
    return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

// The nearest of the first n PC colours.
int nearest_dos(uint32_t rgb, int n) {
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (distance2(rgb, kDosRgb[i]) < distance2(rgb, kDosRgb[best])) best = i;
    return best;
}

// The nearest entry of the xterm 256-colour cube or grey ramp.
int nearest_256(uint32_t rgb) {
    static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
    auto level = [](int v) {
        int best = 0;
        for (int i = 1; i < 6; ++i)
            if (std::abs(v - kLevels[i]) < std::abs(v - kLevels[best])) best = i;
        return best;
    };
    const int r = int((rgb >> 16) & 0xFF), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    const int cr = level(r), cg = level(g), cb = level(b);
    const int cube = 16 + 36 * cr + 6 * cg + cb;
    const uint32_t cube_rgb = uint32_t(kLevels[cr] << 16 | kLevels[cg] << 8 | kLevels[cb]);
    const int grey_step = std::clamp(((r + g + b) / 3 - 8 + 5) / 10, 0, 23);
    const int grey = 8 + 10 * grey_step;
    const uint32_t grey_rgb = uint32_t(grey << 16 | grey << 8 | grey);
    return distance2(rgb, grey_rgb) < distance2(rgb, cube_rgb) ? 232 + grey_step : cube;
}

int luminance(uint32_t rgb) { return int(((rgb >> 16) & 0xFF) * 3 + ((rgb >> 8) & 0xFF) * 6 + (rgb & 0xFF)); }

// What curs_set is given: 0 hidden, 1 an underline, 2 a block (a cursor
// from scan line 0-3 down).
int cursor_visibility_of(const TextScreen& text) {
    if (text.cursor_hidden()) return 0;
    return (text.cursor_start & 0x1F) <= 3 ? 2 : 1;
}

// xterm sends Alt+letter as a character with the eighth bit set unless told
// to send ESC first (its metaSendsEscape and altSendsEscape modes). The
// user's own setting is saved first and put back at the end.
constexpr const char* kXtermEscPrefixOn = "\033[?1036s\033[?1039s\033[?1036h\033[?1039h";
constexpr const char* kXtermEscPrefixRestore = "\033[?1036r\033[?1039r";

} // namespace

struct TerminalFrontEnd::Impl {
    TerminalOptions options;
    SCREEN* screen = nullptr;
    ColourMode colour_mode = ColourMode::mono;
    int pair_cache[16][8];
    std::vector<Cell> shadow;
    int shadow_rows = 0;
    bool shadow_valid = false;
    uint64_t shadow_generation = 0;
    int cursor_col = -1, cursor_row = -1, cursor_visibility = -1, cursor_style = -1;
    int notice_rows = -1, notice_lines = -1, notice_columns = -1;
    bool graphics_notice = false;
    const char* cursor_style_cap = nullptr;   // terminfo Ss (DECSCUSR), if the terminal has it
    const char* cursor_reset_cap = nullptr;   // Se
    bool style_pending = false;               // a new cursor style to send after the update
    bool xterm_modes = false;                 // the ESC-prefix modes were switched on
    int asked_rows = 0, asked_columns = 0;    // the window size last asked for
    int original_rows = 0, original_columns = 0; // the size before the first ask
    bool signals_installed = false;
    SavedHandlers saved{};

    // Graphics.
    term::GraphicsKind graphics_kind = term::GraphicsKind::none;
    bool kind_given = false;                  // by the setting, not by the answers
    term::TerminalEnvironment environment;
    term::AnswerReader answers;
    int cell_width = 8, cell_height = 16;     // pixels, for the images
    std::string typed_during_query;           // keys that came with the answers
    term::SymbolSet symbol_set = term::SymbolSet::blocks;
    bool awaiting_answers = false;            // the device attributes are still to come
    int64_t late_answers_until_ms = 0;        // answers after the wait count until then
    term::LineArt line_art = term::LineArt::braille;
    bool blocks_only = false;                 // TELLUX_GRAPHICS=blocks: the symbols without Braille
    bool graphics_on = false;                 // a graphics page is on the terminal
    bool image_valid = false;                 // ... and it is the one remembered below
    uint64_t shown_generation = ~uint64_t(0);
    int shown_page = -1;
    std::array<uint8_t, 16> shown_palette{};
    std::vector<uint8_t> shown_planes;        // the page shown: its planes, palette, texts
    std::vector<PageText> shown_texts;

    // The cell size: the kernel's pixel fields, else the terminal's answers.
    void find_cell_size() {
        winsize ws{};
        if (ioctl(fileno(options.out), TIOCGWINSZ, &ws) == 0 && ws.ws_xpixel > 0 && ws.ws_ypixel > 0 &&
            ws.ws_col > 0 && ws.ws_row > 0) {
            cell_width = ws.ws_xpixel / ws.ws_col;
            cell_height = ws.ws_ypixel / ws.ws_row;
        } else if (const term::TerminalAnswers& a = answers.answers(); a.cell_width > 0 && a.cell_height > 0) {
            cell_width = a.cell_width;
            cell_height = a.cell_height;
        } else if (a.area_width > 0 && a.area_height > 0 && LINES > 0 && COLS > 0) {
            cell_width = a.area_width / COLS;
            cell_height = a.area_height / LINES;
        }
        cell_width = std::max(cell_width, 1);
        cell_height = std::max(cell_height, 1);
    }

    // What the terminal is to show: the colour of a symbol picture's cell.
    int terminal_colour(uint32_t rgb) const {
        switch (colour_mode) {
        case ColourMode::direct: return int(rgb);
        case ColourMode::palette256: return nearest_256(rgb);
        case ColourMode::ansi16: {
            const int i = nearest_dos(rgb, 16);
            return kDosToAnsi[i & 7] + (i & 8);
        }
        case ColourMode::ansi8: return kDosToAnsi[nearest_dos(rgb, 8)];
        case ColourMode::mono: return 0;
        }
        return 0;
    }

    void draw_symbol(int row0, int col0, const term::SymbolCell& cell) {
        attr_t a = A_NORMAL;
        int pair = 0;
        if (colour_mode == ColourMode::mono) {
            if (luminance(cell.bg) > luminance(cell.fg)) a |= A_REVERSE;
        } else if (colour_mode == ColourMode::ansi8) {
            // Eight colours: a bright fore colour through bold, as on the text screen.
            const int fg = nearest_dos(cell.fg, 16);
            pair = alloc_pair(kDosToAnsi[fg & 7], kDosToAnsi[nearest_dos(cell.bg, 8)]);
            if (pair < 0) pair = 0;
            if (fg & 8) a |= A_BOLD;
        } else {
            pair = alloc_pair(terminal_colour(cell.fg), terminal_colour(cell.bg));
            if (pair < 0) pair = 0;
        }
        wchar_t text[2] = {wchar_t(cell.ch), 0};
        cchar_t cc;
        setcchar(&cc, text, a, 0, &pair);
        mvwadd_wch(stdscr, row0, col0, &cc);
    }

    void write_out(const std::string& bytes) {
        if (bytes.empty()) return;
        std::fwrite(bytes.data(), 1, bytes.size(), options.out);
        std::fflush(options.out);
    }

    // Whether the visual page differs from the one on the terminal; if so,
    // it becomes the one remembered.
    bool page_changed(const EgaSurface& ega) {
        const int page = ega.visual_page & 1;
        if (image_valid && ega.generation == shown_generation && page == shown_page && ega.palette == shown_palette)
            return false;
        shown_palette = ega.palette;
        shown_generation = ega.generation;
        shown_page = page;
        std::vector<uint8_t> now;
        now.reserve(size_t(EgaSurface::kPlaneBytes) * 4 + 16);
        for (int p = 0; p < 4; ++p) now.insert(now.end(), ega.plane(page, p), ega.plane(page, p) + EgaSurface::kPlaneBytes);
        now.insert(now.end(), ega.palette.begin(), ega.palette.end());
        const bool texts_count = graphics_kind == term::GraphicsKind::symbols;
        if (image_valid && now == shown_planes && (!texts_count || ega.texts[size_t(page)] == shown_texts))
            return false;
        shown_planes = std::move(now);
        if (texts_count) shown_texts = ega.texts[size_t(page)];
        return true;
    }

    void show_graphics(const EgaSurface& ega) {
        const bool invalidated = !image_valid;   // entering, or a new size: an old image may stand elsewhere
        if (!page_changed(ega)) return;
        const int page = ega.visual_page & 1;
        if (!graphics_on) {
            werase(stdscr);
            curs_set(0);
            cursor_visibility = 0;
            shadow_valid = false;
            graphics_on = true;
        }
        if (invalidated && graphics_kind != term::GraphicsKind::symbols) {
            // The screen cleared first (curses has the clear pending), so
            // no piece of an older image stays beside the new one; the cells
            // beside the 4:3 picture take the page's background, not the
            // terminal's own (white in a default xterm).
            if (colour_mode != ColourMode::mono) {
                const uint32_t ground = EgaSurface::ega_to_rgb(ega.palette[0]);
                int pair = alloc_pair(terminal_colour(ground), terminal_colour(ground));
                if (pair < 0) pair = 0;
                wbkgdset(stdscr, COLOR_PAIR(pair));
                werase(stdscr);
                wbkgdset(stdscr, COLOR_PAIR(0));
            }
            wnoutrefresh(stdscr);
            doupdate();
        }
        image_valid = true;
        if (graphics_kind == term::GraphicsKind::symbols) {
            const std::vector<term::SymbolCell> cells = term::symbol_page(ega, page, symbol_set, line_art);
            for (int r = 0; r < term::kAreaRows; ++r)
                for (int c = 0; c < term::kAreaColumns; ++c) draw_symbol(r, c, cells[size_t(r) * term::kAreaColumns + size_t(c)]);
            wmove(stdscr, 0, 0);
            wnoutrefresh(stdscr);
            doupdate();
            return;
        }
        // A sixel or iTerm2 image reaching the last row would scroll the
        // screen by a line (the cursor goes below it): it keeps to the rows
        // above. (XTerm's sixel display mode, DECSDM, which would not
        // scroll, drops the last band of sixels at the screen's foot.)
        // Kitty's images are told not to move the cursor.
        const bool scrolls = graphics_kind == term::GraphicsKind::sixel || graphics_kind == term::GraphicsKind::iterm;
        const term::ImagePlace place =
            term::image_place(cell_width, cell_height, scrolls ? term::kAreaRows - 1 : term::kAreaRows);
        std::string bytes;
        if (graphics_kind == term::GraphicsKind::kitty) bytes += term::kitty_delete_all();
        bytes += "\033[" + std::to_string(place.row + 1) + ";" + std::to_string(place.column + 1) + "H";
        switch (graphics_kind) {
        case term::GraphicsKind::sixel: bytes += term::sixel_image(ega, page, place); break;
        case term::GraphicsKind::kitty: bytes += term::kitty_image(ega, page, place); break;
        case term::GraphicsKind::iterm: bytes += term::iterm_image(ega, page, place); break;
        default: break;
        }
        // The cursor back where curses has it, so its next moves are right.
        bytes += "\033[" + std::to_string(getcury(curscr) + 1) + ";" + std::to_string(getcurx(curscr) + 1) + "H";
        write_out(bytes);
    }

    term::Waits& waits() const { return options.waits ? *options.waits : term::real_waits(); }

    // How graphics are shown: the setting, or what the terminal answers.
    void find_graphics() {
        environment = options.environment_given ? options.environment : term::environment_now();
        if (!options.environment_given && !options.term_type.empty()) environment.term = options.term_type;
        term::GraphicsKind kind = term::GraphicsKind::symbols;
        // "blocks" is the symbols without Braille, for a font that lacks them.
        blocks_only = options.graphics == "blocks";
        const std::string setting = blocks_only ? "symbols" : options.graphics;
        kind_given = !setting.empty() && term::parse_graphics_kind(setting, &kind);
        if (kind_given) graphics_kind = kind;
        term::Questions questions = term::questions_for(environment);
        // A kind given needs nothing but the cell size, which only sixels need.
        if (kind_given) questions = kind == term::GraphicsKind::sixel ? term::Questions::all_but_kitty : term::Questions::none;
        if (questions != term::Questions::none) {
            std::fflush(options.out);
            term::ask_terminal(fileno(options.in), fileno(options.out), questions, options.query_wait_ms, answers,
                               &typed_during_query, waits());
            if (answers.answers().answered) {
                answers.drop_held();
            } else {
                awaiting_answers = true;
                late_answers_until_ms = waits().now_ms() + options.late_answers_ms;
            }
        }
        decide_graphics();
    }

    // The kind (unless the setting gave it), the symbols and the cell size
    // from the answers so far.
    void decide_graphics() {
        if (!kind_given) graphics_kind = term::choose_graphics(answers.answers(), environment);
        symbol_set = term::draws_sextants(answers.answers(), environment) ? term::SymbolSet::sextants
                                                                          : term::SymbolSet::blocks;
        // No terminal tells which glyphs its font holds (a cursor report
        // gives the same advance for a missing one), and the locale names
        // the encoding, not the font. The Linux console's kernel font (at
        // most 512 glyphs) has no Braille; every other terminal's font has
        // them or falls back to one that does (DejaVu Sans Mono, xterm's
        // fixed), so it gets them unless told TELLUX_GRAPHICS=blocks.
        const bool linux_console = environment.term == "linux" || environment.term.rfind("linux-", 0) == 0 ||
                                   environment.term.rfind("con", 0) == 0;
        line_art = blocks_only || linux_console ? term::LineArt::blocks : term::LineArt::braille;
        find_cell_size();
    }

    // Answers that come after the wait (a slow link) would be keys: the
    // ESC P of XTVERSION's ALT-P, its text letters. Until the device
    // attributes are in they are read out of what is typed; those that
    // come within the late window count as if they had come in time: a
    // graphics page on the terminal goes again as they say, at the next
    // present.
    void take_late_answers(std::vector<term::Input>& batch) {
        if (!awaiting_answers || batch.empty()) return;
        const term::TerminalAnswers before = answers.answers();
        // Curses hands the answers' bytes over as characters; keys it knew
        // come as key codes between them.
        std::vector<term::Input> keys;
        std::string run;
        auto take_run = [&] {
            if (run.empty()) return;
            for (char c : answers.take(run)) keys.push_back(term::chr(uint8_t(c)));
            run.clear();
        };
        for (const term::Input& in : batch) {
            if (!in.is_key_code && in.value >= 0 && in.value <= 0x7F) {
                run += char(in.value);
            } else {
                take_run();
                keys.push_back(in);
            }
        }
        take_run();
        batch = std::move(keys);
        if (answers.answers().answered) {
            awaiting_answers = false;
            answers.drop_held();
        }
        if (answers.answers() != before && waits().now_ms() <= late_answers_until_ms) answered_late();
    }

    void answered_late() {
        const term::GraphicsKind old_kind = graphics_kind;
        const term::SymbolSet old_set = symbol_set;
        const int old_width = cell_width, old_height = cell_height;
        decide_graphics();
        if (graphics_kind == old_kind && symbol_set == old_set && cell_width == old_width && cell_height == old_height)
            return;
        if (!graphics_on) return;
        // The page on the terminal goes again, on a cleared screen.
        if (old_kind == term::GraphicsKind::kitty) write_out(term::kitty_delete_all());
        clearok(curscr, TRUE);
        werase(stdscr);
        image_valid = false;
    }

    // Back to text: no image stays behind the text screen.
    void leave_graphics() {
        if (!graphics_on) return;
        if (graphics_kind == term::GraphicsKind::kitty) write_out(term::kitty_delete_all());
        graphics_on = false;
        image_valid = false;
        clearok(curscr, TRUE);
        werase(stdscr);
        shadow_valid = false;
    }

    void select() const { set_term(screen); }

    int pair_for(int fg, int bg) {
        int& cached = pair_cache[fg][bg];
        if (cached >= 0) return cached;
        int f = 0, b = 0;
        switch (colour_mode) {
        case ColourMode::direct: f = int(kDosRgb[fg]); b = int(kDosRgb[bg]); break;
        case ColourMode::palette256: f = kDos256[fg]; b = kDos256[bg]; break;
        case ColourMode::ansi16: f = kDosToAnsi[fg & 7] + (fg & 8); b = kDosToAnsi[bg]; break;
        case ColourMode::ansi8: f = kDosToAnsi[fg & 7]; b = kDosToAnsi[bg]; break;
        case ColourMode::mono: return cached = 0;
        }
        int pair = alloc_pair(f, b);
        return cached = pair < 0 ? 0 : pair;
    }

    void draw_cell(int row0, int col0, Cell cell) {
        int fg = cell.attr & 0x0F, bg = (cell.attr >> 4) & 0x07;
        attr_t a = (cell.attr & 0x80) ? A_BLINK : A_NORMAL;
        int pair = 0;
        if (colour_mode == ColourMode::mono) {
            if (bg > fg) a |= A_REVERSE;
            if (fg & 8) a |= A_BOLD;
        } else {
            pair = pair_for(fg, bg);
            if (colour_mode == ColourMode::ansi8 && (fg & 8)) a |= A_BOLD;
        }
        wchar_t text[2] = {wchar_t(cp437_to_unicode(cell.ch)), 0};
        cchar_t cc;
        setcchar(&cc, text, a, 0, &pair);
        mvwadd_wch(stdscr, row0, col0, &cc);
    }

    // A line of text centred in the terminal (or as much as fits).
    void centred(int row, const std::string& line) {
        int width = std::max(1, COLS);
        int col = std::max(0, (width - int(line.size())) / 2);
        mvwaddnstr(stdscr, row, col, line.c_str(), width - col);
    }

    void show_lines(const std::vector<std::string>& lines) {
        werase(stdscr);
        wattrset(stdscr, A_BOLD);
        int top = std::max(0, (LINES - int(lines.size())) / 2);
        for (size_t i = 0; i < lines.size() && top + int(i) < LINES; ++i) centred(top + int(i), lines[i]);
        wattrset(stdscr, A_NORMAL);
        curs_set(0);
        cursor_visibility = 0;
        wnoutrefresh(stdscr);
        doupdate();
        shadow_valid = false;
    }

    // Words wrapped to the terminal's width.
    std::vector<std::string> wrap(const std::string& text) const {
        size_t width = size_t(std::max(8, COLS - 2));
        std::vector<std::string> lines;
        std::string line;
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find(' ', pos);
            if (end == std::string::npos) end = text.size();
            std::string word = text.substr(pos, end - pos);
            if (!line.empty() && line.size() + 1 + word.size() > width) {
                lines.push_back(line);
                line.clear();
            }
            if (!line.empty()) line += ' ';
            line += word;
            pos = end + 1;
        }
        if (!line.empty()) lines.push_back(line);
        return lines;
    }

    void show_size_notice(int rows_needed) {
        if (notice_rows == rows_needed && notice_lines == LINES && notice_columns == COLS) return;
        notice_rows = rows_needed;
        notice_lines = LINES;
        notice_columns = COLS;
        std::string text = options.program_name + " needs a terminal of 80 x " + std::to_string(rows_needed) +
                           " characters; this one is " + std::to_string(COLS) + " x " +
                           std::to_string(LINES) + ". Please enlarge it.";
        if (rows_needed > 25) text += " Or press ESC to go back.";
        show_lines(wrap(text));
    }

    // The terminal's size now, as the kernel has it (after a SIGWINCH).
    bool follow_window_size() {
        winsize ws{};
        if (ioctl(fileno(options.out), TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
        if (ws.ws_row == LINES && ws.ws_col == COLS) return false;
        resize_term(ws.ws_row, ws.ws_col);
        return true;
    }

    // Asks an xterm to make its window big enough for rows x 80 (never
    // smaller in either direction), once for each size, and waits a little
    // for it: a terminal that ignores the request costs that short wait
    // once; one that grows later is followed as any resize is. True when
    // the terminal has the size now.
    bool ask_to_grow(int rows) {
        if (!options.ask_to_grow || !xterm_modes) return false;
        const int want_rows = std::max(LINES, rows), want_columns = std::max(COLS, TextScreen::kColumns);
        if (want_rows == asked_rows && want_columns == asked_columns) return false;
        if (asked_rows == 0) {
            original_rows = LINES;
            original_columns = COLS;
            if (signals_installed) { // a handler gives the size back too
                char back[32];
                std::snprintf(back, sizeof back, "\033[8;%d;%dt", original_rows, original_columns);
                append_reset(back);
            }
        }
        asked_rows = want_rows;
        asked_columns = want_columns;
        std::fprintf(options.out, "\033[8;%d;%dt", want_rows, want_columns);
        std::fflush(options.out);
        for (int waited = 0; waited < options.grow_wait_ms; waited += 10) {
            if (signals_installed && g_winch) g_winch = 0;
            follow_window_size();
            if (LINES >= rows && COLS >= TextScreen::kColumns) return true;
            pollfd fd{g_wake_pipe[0], POLLIN, 0};
            if (poll(&fd, signals_installed && g_wake_pipe[0] >= 0 ? 1 : 0, 10) > 0) {
                char buf[64];
                while (read(g_wake_pipe[0], buf, sizeof buf) > 0) {
                }
            }
        }
        return false;
    }

    // At the end: the old size again, unless the user has changed it since.
    void give_size_back() {
        if (asked_rows == 0) return;
        if (LINES != asked_rows || COLS != asked_columns) return;
        if (asked_rows == original_rows && asked_columns == original_columns) return;
        std::fprintf(options.out, "\033[8;%d;%dt", original_rows, original_columns);
        std::fflush(options.out);
    }

    void set_cursor(const TextScreen& text) {
        const int visibility = cursor_visibility_of(text);
        const int style = visibility == 2 ? 1 : 3;   // DECSCUSR blinking block / underline
        if (visibility != cursor_visibility) {
            curs_set(visibility);
            cursor_visibility = visibility;
        }
        int row0 = std::clamp(text.cursor_row - 1, 0, text.rows() - 1);
        int col0 = std::clamp(text.cursor_col - 1, 0, TextScreen::kColumns - 1);
        wmove(stdscr, row0, col0);
        cursor_row = text.cursor_row;
        cursor_col = text.cursor_col;
        if (visibility && cursor_style_cap && style != cursor_style) {
            cursor_style = style;
            style_pending = true;
        }
    }

    void flush_style() {
        if (!style_pending) return;
        style_pending = false;
        if (const char* s = tiparm(cursor_style_cap, cursor_style)) {
            std::fputs(s, options.out);
            std::fflush(options.out);
        }
    }

    void install_signals() {
        g_end_signal = 0;
        g_winch = 0;
        if (pipe(g_wake_pipe) == 0) {
            for (int fd : g_wake_pipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
        for (size_t i = 0; i < std::size(kEndSignals); ++i) install(kEndSignals[i], on_end_signal, 0, &saved.end[i]);
        for (size_t i = 0; i < std::size(kCrashSignals); ++i)
            install(kCrashSignals[i], on_crash, SA_RESETHAND | SA_NODEFER, &saved.crash[i]);
        install(SIGALRM, on_alarm, 0, &saved.alarm_);
        install(SIGWINCH, on_winch, 0, &saved.winch);
        signals_installed = true;
    }

    void remove_signals() {
        if (!signals_installed) return;
        alarm(0);
        for (size_t i = 0; i < std::size(kEndSignals); ++i) sigaction(kEndSignals[i], &saved.end[i], nullptr);
        for (size_t i = 0; i < std::size(kCrashSignals); ++i) sigaction(kCrashSignals[i], &saved.crash[i], nullptr);
        sigaction(SIGALRM, &saved.alarm_, nullptr);
        sigaction(SIGWINCH, &saved.winch, nullptr);
        g_tty_fd = -1;
        for (int& fd : g_wake_pipe) {
            if (fd >= 0) close(fd);
            fd = -1;
        }
        signals_installed = false;
    }

    // Blocks until the terminal sends something or a signal wakes us.
    // Returns false when the terminal is gone.
    bool wait_for_input() {
        pollfd fds[2] = {{fileno(options.in), POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
        int n = waits().poll(fds, signals_installed && g_wake_pipe[0] >= 0 ? 2 : 1, -1);
        if (n < 0) return errno == EINTR;
        if (signals_installed && (fds[1].revents & POLLIN)) {
            char buf[64];
            while (read(g_wake_pipe[0], buf, sizeof buf) > 0) {
            }
        }
        if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fds[0].revents & POLLIN)) return false;
        return true;
    }
};

TerminalFrontEnd::TerminalFrontEnd(TerminalOptions options) : impl_(std::make_unique<Impl>()) {
    Impl& s = *impl_;
    s.options = std::move(options);
    for (auto& row : s.pair_cache)
        for (int& p : row) p = -1;

    // Code page 437 goes out as UTF-8. Only the character type is taken from
    // the environment: number formatting must stay as the PC's.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

    // Our SIGWINCH handler must be in place before curses starts, or curses
    // installs its own. The terminal modes a handler puts back are the
    // shell's, from before curses changes them.
    if (s.options.handle_signals) {
        g_tty_fd = fileno(s.options.out);
        g_have_termios = tcgetattr(g_tty_fd, &g_saved_termios) == 0;
        s.install_signals();
    }

    const char* type = s.options.term_type.empty() ? nullptr : s.options.term_type.c_str();
    const char* term_env = std::getenv("TERM");
    const std::string type_name = type ? type : term_env ? term_env : "(TERM unset)";
    s.screen = newterm(type, s.options.out, s.options.in);
    if (!s.screen) {
        s.remove_signals();
        throw std::runtime_error("cannot use the terminal type " + type_name);
    }
    s.select();
    // A terminal that cannot place the cursor (TERM=dumb) would show a
    // scrolling jumble of screens instead of one screen.
    if (!is_capability(tigetstr("cup"))) {
        endwin();
        delscreen(s.screen);
        s.screen = nullptr;
        s.remove_signals();
        throw std::runtime_error("the terminal type " + type_name +
                                 " cannot place the cursor; a screen terminal (xterm, tmux, linux ...) is needed");
    }
    if (s.options.rows > 0 && s.options.columns > 0) resize_term(s.options.rows, s.options.columns);
    raw();
    s.find_graphics();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(25);
    typeahead(-1);
    wtimeout(stdscr, 0);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    term::define_extra_keys();

    if (has_colors()) {
        start_color();
        use_default_colors();
        if (COLORS >= 0x1000000)
            s.colour_mode = ColourMode::direct;
        else if (COLORS >= 256)
            s.colour_mode = ColourMode::palette256;
        else if (COLORS >= 16)
            s.colour_mode = ColourMode::ansi16;
        else if (COLORS >= 8)
            s.colour_mode = ColourMode::ansi8;
    }
    const char* ss = tigetstr("Ss");
    const char* se = tigetstr("Se");
    if (is_capability(ss)) s.cursor_style_cap = ss;
    if (is_capability(se)) s.cursor_reset_cap = se;

    const char* term_name = termname();
    s.xterm_modes = term_name && std::strncmp(term_name, "xterm", 5) == 0;
    if (s.xterm_modes) {
        std::fputs(kXtermEscPrefixOn, s.options.out);
        std::fflush(s.options.out);
    }
    if (s.signals_installed) {
        // What a handler writes to give the terminal back.
        g_reset_len = 0;
        if (s.xterm_modes) append_reset(kXtermEscPrefixRestore);
        append_reset(tigetstr("sgr0"));
        append_reset(tigetstr("cnorm"));
        append_reset(tigetstr("rmkx"));
        append_reset(tigetstr("rmcup"));
        append_reset("\r\n");
    }
    werase(stdscr);
    wnoutrefresh(stdscr);
    doupdate();
}

TerminalFrontEnd::~TerminalFrontEnd() {
    restore();
    if (impl_->screen) delscreen(impl_->screen);
}

void TerminalFrontEnd::restore() {
    if (restored_) return;
    restored_ = true;
    Impl& s = *impl_;
    s.select();
    if (s.graphics_on && s.graphics_kind == term::GraphicsKind::kitty) std::fputs(term::kitty_delete_all().c_str(), s.options.out);
    if (s.cursor_reset_cap && s.cursor_style >= 0) std::fputs(s.cursor_reset_cap, s.options.out);
    if (s.xterm_modes) std::fputs(kXtermEscPrefixRestore, s.options.out);
    std::fflush(s.options.out);
    curs_set(1);
    endwin();
    s.give_size_back();
    s.remove_signals();
}

void TerminalFrontEnd::resize(int rows, int columns) {
    Impl& s = *impl_;
    s.select();
    resize_term(rows, columns);
    clearok(curscr, TRUE);
    werase(stdscr);
    s.shadow_valid = false;
    s.notice_rows = -1;
    s.graphics_notice = false;
    s.image_valid = false;   // a new size may be a new font: the image again, to fit
    s.find_cell_size();
}

void TerminalFrontEnd::present(const Machine& m) {
    if (restored_) return;
    if (g_end_signal) end_by_signal();
    Impl& s = *impl_;
    s.select();
    if (m.video_mode() == kModeEga640x350) {
        if (s.graphics_kind == term::GraphicsKind::none) {
            if (!s.graphics_notice) {
                s.show_lines({"The graphics screen cannot be shown on this terminal."});
                s.graphics_notice = true;
            }
            return;
        }
        if ((LINES < term::kAreaRows || COLS < term::kAreaColumns) && s.ask_to_grow(term::kAreaRows)) {
            clearok(curscr, TRUE);
            werase(stdscr);
            s.image_valid = false;
        }
        if (LINES < term::kAreaRows || COLS < term::kAreaColumns) {
            if (s.graphics_on) s.leave_graphics();
            s.show_size_notice(term::kAreaRows);
            notice_shown_ = true;
            return;
        }
        if (notice_shown_) {
            notice_shown_ = false;
            s.notice_rows = -1;
            werase(stdscr);
            clearok(curscr, TRUE);
            s.image_valid = false;
        }
        s.show_graphics(m.ega);
        return;
    }
    s.graphics_notice = false;
    s.leave_graphics();

    const TextScreen& text = m.text;
    const int rows = text.rows();
    if ((LINES < rows || COLS < TextScreen::kColumns) && s.ask_to_grow(rows)) {
        clearok(curscr, TRUE);
        werase(stdscr);
        s.shadow_valid = false;
    }
    if (LINES < rows || COLS < TextScreen::kColumns) {
        s.show_size_notice(rows);
        notice_shown_ = true;
        return;
    }
    if (notice_shown_) {
        notice_shown_ = false;
        s.notice_rows = -1;
        werase(stdscr);
        s.shadow_valid = false;
    }
    if (s.shadow_rows != rows) {
        // Fewer rows than before: the rows below must go.
        werase(stdscr);
        s.shadow_valid = false;
        s.shadow_rows = rows;
    }
    const std::vector<Cell>& cells = text.cells();
    if (!s.shadow_valid) s.shadow.assign(cells.size(), Cell{});
    bool changed = false;
    // Most presents come from keyboard polls with nothing new to show.
    const bool same_cells = s.shadow_valid && text.generation == s.shadow_generation;
    s.shadow_generation = text.generation;
    for (size_t i = 0; i < cells.size() && !same_cells; ++i) {
        if (s.shadow_valid && s.shadow[i] == cells[i]) continue;
        s.shadow[i] = cells[i];
        s.draw_cell(int(i / TextScreen::kColumns), int(i % TextScreen::kColumns), cells[i]);
        changed = true;
    }
    s.shadow_valid = true;
    bool cursor_moved = text.cursor_col != s.cursor_col || text.cursor_row != s.cursor_row;
    if (changed || cursor_moved || cursor_visibility_of(text) != s.cursor_visibility) {
        s.set_cursor(text);
        wnoutrefresh(stdscr);
        doupdate();
        s.flush_style();
    }
}

std::vector<uint16_t> TerminalFrontEnd::read_keys() {
    Impl& s = *impl_;
    s.select();
    std::vector<term::Input> batch;
    std::vector<uint16_t> early;
    if (!s.typed_during_query.empty()) {
        early = term::decode_script(s.typed_during_query);
        s.typed_during_query.clear();
    }
    for (;;) {
        wint_t ch = 0;
        int r = wget_wch(stdscr, &ch);
        if (r == ERR) break;
        if (r == KEY_CODE_YES) {
            if (ch == KEY_RESIZE) {
                resize(LINES, COLS);
                continue;
            }
            batch.push_back(term::code(int(ch)));
        } else {
            batch.push_back(term::chr(int(ch)));
        }
    }
    s.take_late_answers(batch);
    std::vector<uint16_t> words = term::decode_batch(batch);
    early.insert(early.end(), words.begin(), words.end());
    return early;
}

void TerminalFrontEnd::pump_input(Machine& m, bool wait) {
    if (restored_) m.end_program(ProgramEnd::Why::signal);
    Impl& s = *impl_;
    for (;;) {
        if (g_end_signal) end_by_signal();
        if (g_winch) {
            g_winch = 0;
            winsize ws{};
            if (ioctl(fileno(s.options.out), TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
                resize(ws.ws_row, ws.ws_col);
            present(m);
        }
        bool got = false;
        for (uint16_t word : read_keys()) {
            if (word == term::kBreakWord) m.end_program(ProgramEnd::Why::break_key);
            // While the size notice hides the screen, keys typed blind are
            // dropped, all but ESC (every screen's way back, so a screen in
            // the tall mode can be left on a terminal too small for it) and
            // ALT-E (the way out).
            if (notice_shown_ && word != key::kEsc && word != key::alt('E')) continue;
            m.keyboard.push(word);
            got = true;
        }
        if (got || !wait) return;
        present(m);
        if (!s.wait_for_input()) end_by_signal();   // the terminal hung up
    }
}

void TerminalFrontEnd::bell() {
    if (restored_) return;
    impl_->select();
    beep();
}

int TerminalFrontEnd::asked_rows() const { return impl_->asked_rows; }
bool TerminalFrontEnd::has_graphics() const { return impl_->graphics_kind != term::GraphicsKind::none; }
term::GraphicsKind TerminalFrontEnd::graphics_kind() const { return impl_->graphics_kind; }
const term::TerminalAnswers& TerminalFrontEnd::terminal_answers() const { return impl_->answers.answers(); }
int TerminalFrontEnd::cell_width() const { return impl_->cell_width; }
int TerminalFrontEnd::cell_height() const { return impl_->cell_height; }
bool TerminalFrontEnd::showing_graphics() const { return impl_->graphics_on; }
int TerminalFrontEnd::asked_columns() const { return impl_->asked_columns; }

std::unique_ptr<FrontEnd> make_terminal_front_end(const std::string& program_name, const std::string& graphics) {
    TerminalOptions options;
    options.program_name = program_name;
    options.graphics = graphics;
    // Inside tmux or screen the request would reach (or be dropped by) the
    // multiplexer, whose window sizes are its own business.
    options.ask_to_grow = !std::getenv("TMUX") && !std::getenv("STY");
    return std::make_unique<TerminalFrontEnd>(options);
}

} // namespace pc
