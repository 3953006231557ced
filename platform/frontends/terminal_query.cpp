// Asking the terminal what it can show. The answers come on the same input
// as the keys; whatever is no answer is handed back as typed.
#include "terminal_query.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace pc::term {

namespace {

// The id 31 ties the reply to this question: parse_answers accepts only a string that starts with
// Gi=31, so the two must change together.
constexpr const char* kKittyQuery = "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\";
constexpr const char* kVersionQuery = "\033[>0q";
constexpr const char* kCellSizeQuery = "\033[16t";
constexpr const char* kAreaSizeQuery = "\033[14t";
constexpr const char* kAttributesQuery = "\033[c";

// A piece of an answer longer than this is none: it is dropped.
constexpr size_t kMaxHeld = 1024;

class RealWaits : public Waits {
public:
    int64_t now_ms() override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
    int poll(pollfd* fds, nfds_t count, int timeout_ms) override { return ::poll(fds, count, timeout_ms); }
};

// Splits at the semicolons: "6;16;8" gives 6, 16, 8. An empty field counts as 0, so "" gives one 0
// and the result has at least one element. Characters other than digits and semicolons are
// skipped.
std::vector<int> numbers(std::string_view params) {
    std::vector<int> out;
    int value = 0;
    bool any = false;
    for (char c : params) {
        if (c >= '0' && c <= '9') {
            // A value stops growing once it has reached 100000, so the largest possible is 99999 *
            // 10 + 9 = 999999 and a long run of digits cannot overflow the int.
            if (value < 100000) value = value * 10 + (c - '0');
            any = true;
        } else if (c == ';') {
            out.push_back(any ? value : 0);
            value = 0;
            any = false;
        }
    }
    out.push_back(any ? value : 0);
    return out;
}

// The end of a string introduced by ESC _ or ESC P: the index after its
// ST (ESC \) or BEL, or npos while it is not complete.
size_t string_end(std::string_view s, size_t from) {
    for (size_t i = from; i < s.size(); ++i) {
        if (s[i] == '\a') return i + 1;
        // An ESC as the last byte leaves the end open, because the backslash of the ST may still
        // be on its way.
        if (s[i] == '\033') return i + 1 < s.size() ? (s[i + 1] == '\\' ? i + 2 : i + 1) : std::string_view::npos;
    }
    return std::string_view::npos;
}

// Whether an unfinished sequence at the end of a read is the start of an
// answer: ESC _ (the kitty answer), ESC P > (XTVERSION's), ESC [ with
// parameters only (the sizes, the attributes). A lone ESC is the Esc key
// and ESC P is ALT-P: those are keys.
bool answer_start(std::string_view tail) {
    if (tail.size() < 2 || tail[0] != '\033') return false;
    switch (tail[1]) {
    case '_': return true;
    case 'P': return tail.size() >= 3 && tail[2] == '>';
    case '[':
        for (char c : tail.substr(2))
            if (uint8_t(c) < 0x30 || uint8_t(c) > 0x3F) return false;
        return true;
    default: return false;
    }
}

} // namespace

Waits& real_waits() {
    static RealWaits waits;
    return waits;
}

const char* graphics_kind_name(GraphicsKind kind) {
    switch (kind) {
    case GraphicsKind::none: return "none";
    case GraphicsKind::symbols: return "symbols";
    case GraphicsKind::sixel: return "sixel";
    case GraphicsKind::kitty: return "kitty";
    case GraphicsKind::iterm: return "iterm";
    }
    // Reached only by a value that is none of the enumerators.
    return "none";
}

// Compares with graphics_kind_name, so both directions share one spelling. A new kind needs a
// place in this list as well as in that switch. The match is exact, case included, and *kind stays
// untouched when nothing matches.
bool parse_graphics_kind(std::string_view name, GraphicsKind* kind) {
    for (GraphicsKind k : {GraphicsKind::none, GraphicsKind::symbols, GraphicsKind::sixel, GraphicsKind::kitty,
                           GraphicsKind::iterm}) {
        if (name == graphics_kind_name(k)) {
            *kind = k;
            return true;
        }
    }
    return false;
}

// An unset variable and an empty one look the same from here on.
TerminalEnvironment environment_now() {
    auto get = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    TerminalEnvironment env;
    env.term = get("TERM");
    env.term_program = get("TERM_PROGRAM");
    env.in_tmux = !get("TMUX").empty();
    env.in_screen = !get("STY").empty();
    return env;
}

Questions questions_for(const TerminalEnvironment& env) {
    const std::string& t = env.term;
    // rfind(x, 0) == 0 tests for a prefix, so "linux-16color" is left unasked too, as is a program
    // started without TERM.
    if (t.empty() || t == "dumb" || t == "linux" || t.rfind("linux-", 0) == 0) return Questions::none;
    // Multiplexers take the kitty query (an APC string) for a title of their
    // own (tmux shows it in its status line), and pass no image on anyway.
    if (env.in_screen || env.in_tmux || t.rfind("screen", 0) == 0 || t.rfind("tmux", 0) == 0)
        return Questions::all_but_kitty;
    return Questions::all;
}

std::string query_bytes(Questions questions) {
    // An empty string makes ask_terminal return before it writes or waits.
    if (questions == Questions::none) return "";
    std::string q;
    if (questions == Questions::all) q += kKittyQuery;
    q += kVersionQuery;
    q += kCellSizeQuery;
    q += kAreaSizeQuery;
    q += kAttributesQuery;   // last: its answer ends the wait
    return q;
}

bool parse_answers(std::string_view s, TerminalAnswers* a, std::string* typed, std::string* rest) {
    // An unfinished sequence at the end: held for its rest, or typed.
    auto cut_short = [&](size_t from) {
        const std::string_view tail = s.substr(from);
        if (rest && answer_start(tail))
            rest->assign(tail);
        else if (typed)
            typed->append(tail);
    };
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '\033' || i + 1 >= s.size()) {
            if (typed) *typed += s[i];
            ++i;
            continue;
        }
        const char kind = s[i + 1];
        if (kind == '_' || kind == 'P') {
            const size_t end = string_end(s, i + 2);
            if (end == std::string_view::npos) {
                cut_short(i);
                break;
            }
            std::string_view body = s.substr(i + 2, end - (i + 2));
            while (!body.empty() && (body.back() == '\\' || body.back() == '\033' || body.back() == '\a'))
                body.remove_suffix(1);
            if (kind == '_' && body.rfind("Gi=31", 0) == 0) {
                a->kitty = body.find(";OK") != std::string_view::npos;
            } else if (kind == 'P' && body.rfind(">|", 0) == 0) {
                a->version = std::string(body.substr(2));
            }
            // Any other string is no key either.
            i = end;
            continue;
        }
        if (kind == '[') {
            size_t j = i + 2;
            while (j < s.size() && uint8_t(s[j]) >= 0x20 && uint8_t(s[j]) <= 0x3F) ++j;
            if (j >= s.size()) {
                cut_short(i);
                break;
            }
            const char final = s[j];
            std::string_view params = s.substr(i + 2, j - (i + 2));
            bool answer = false;
            if (final == 'c' && !params.empty() && params[0] == '?') {
                for (int n : numbers(params.substr(1)))
                    if (n == 4) a->sixel = true;
                a->answered = true;
                answer = true;
            } else if (final == 't') {
                std::vector<int> n = numbers(params);
                if (n.size() == 3 && n[0] == 6) {
                    a->cell_height = n[1];
                    a->cell_width = n[2];
                    answer = true;
                } else if (n.size() == 3 && n[0] == 4) {
                    a->area_height = n[1];
                    a->area_width = n[2];
                    answer = true;
                }
            }
            if (!answer && typed) typed->append(s.substr(i, j + 1 - i));
            i = j + 1;
            continue;
        }
        if (typed) *typed += s[i];
        ++i;
    }
    return a->answered;
}

std::string AnswerReader::take(std::string_view bytes) {
    std::string all = std::move(held_);
    held_.clear();
    all.append(bytes);
    std::string typed;
    parse_answers(all, &answers_, &typed, &held_);
    if (held_.size() > kMaxHeld) held_.clear();
    return typed;
}

void ask_terminal(int in_fd, int out_fd, Questions questions, int wait_ms, AnswerReader& reader, std::string* typed,
                  Waits& waits) {
    const std::string q = query_bytes(questions);
    if (q.empty()) return;
    for (size_t done = 0; done < q.size();) {
        ssize_t n = write(out_fd, q.data() + done, q.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += size_t(n);
    }
    const int64_t deadline = waits.now_ms() + wait_ms;
    while (!reader.answers().answered) {
        const int64_t left = deadline - waits.now_ms();
        pollfd fd{in_fd, POLLIN, 0};
        int r = waits.poll(&fd, 1, int(left > 0 ? left : 0));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || !(fd.revents & POLLIN)) break;
        char buf[512];
        ssize_t n = read(in_fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const std::string keys = reader.take(std::string_view(buf, size_t(n)));
        if (typed) *typed += keys;
    }
}

// Falls back on symbols and never returns none.
GraphicsKind choose_graphics(const TerminalAnswers& a, const TerminalEnvironment& env) {
    if (a.kitty) return GraphicsKind::kitty;
    // Compared as prefixes, because the version number follows the name in the reply.
    const bool iterm_version = a.version.rfind("iTerm2", 0) == 0 || a.version.rfind("WezTerm", 0) == 0;
    // Inside a multiplexer TERM_PROGRAM may still name the terminal outside it, so there only the
    // version reply counts.
    const bool iterm_program = !env.in_tmux && !env.in_screen &&
                               (env.term_program == "iTerm.app" || env.term_program == "WezTerm");
    if (iterm_version || iterm_program) return GraphicsKind::iterm;
    if (a.sixel) return GraphicsKind::sixel;
    return GraphicsKind::symbols;
}

bool draws_sextants(const TerminalAnswers& a, const TerminalEnvironment& env) {
    static constexpr const char* kVersions[] = {"kitty", "WezTerm", "foot", "contour", "ghostty"};
    for (const char* v : kVersions)
        if (a.version.rfind(v, 0) == 0) return true;
    // A version that is not in the list settles the matter with no. The environment is consulted
    // only when the terminal gave no version.
    if (env.in_tmux || env.in_screen || !a.version.empty()) return false;
    static constexpr const char* kTerms[] = {"xterm-kitty", "foot", "foot-extra", "contour", "xterm-ghostty"};
    for (const char* t : kTerms)
        if (env.term == t) return true;
    return env.term_program == "WezTerm" || env.term_program == "ghostty";
}

} // namespace pc::term
