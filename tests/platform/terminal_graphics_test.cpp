// Graphics in the terminal: what terminals answer and what is chosen from
// it, where the image goes, the image and symbol bytes for a small page,
// and the front end showing, keeping and clearing a graphics page.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../platform/frontends/terminal.h"
#include "../../platform/frontends/terminal_images.h"
#include "../../platform/frontends/terminal_query.h"
#include "pc/headless.h"
#include "pc/machine.h"

namespace {

using pc::term::GraphicsKind;

pc::term::TerminalEnvironment env_of(const std::string& term, bool tmux = false, bool screen = false,
                                     const std::string& program = "") {
    pc::term::TerminalEnvironment env;
    env.term = term;
    env.in_tmux = tmux;
    env.in_screen = screen;
    env.term_program = program;
    return env;
}

TEST(TerminalQuery, AnswersOfKnownTerminalsAndTheirChoice) {
    struct Case {
        const char* name;
        std::string bytes;
        GraphicsKind kind;
        int cell_w, cell_h;
    } cases[] = {
        {"xterm -ti vt340", "\033P>|XTerm(379)\033\\\033[6;13;6t\033[4;325;480t\033[?63;1;2;4;6;9;15;22c",
         GraphicsKind::sixel, 6, 13},
        {"kitty", "\033_Gi=31;OK\033\\\033P>|kitty(0.26.5)\033\\\033[6;20;10t\033[?62;c", GraphicsKind::kitty, 10,
         20},
        {"iTerm2 (sixel too)", "\033P>|iTerm2 3.4.19\033\\\033[?62;4c", GraphicsKind::iterm, 0, 0},
        {"plain tmux", "\033P>|tmux 3.3a\033\\\033[?1;2c", GraphicsKind::symbols, 0, 0},
        {"kitty query refused", "\033_Gi=31;ENOTSUPPORTED:no\033\\\033[?62;22c", GraphicsKind::symbols, 0, 0},
        {"BEL-ended strings", "\033_Gi=31;OK\a\033[?62c", GraphicsKind::kitty, 0, 0},
        {"xterm without sixel", "\033[?64;1;2;6;9;15;18;21;22c", GraphicsKind::symbols, 0, 0},
    };
    for (const Case& c : cases) {
        pc::term::TerminalAnswers a;
        std::string typed;
        EXPECT_TRUE(pc::term::parse_answers(c.bytes, &a, &typed)) << c.name;
        EXPECT_EQ(typed, "") << c.name;
        EXPECT_EQ(pc::term::choose_graphics(a, env_of("xterm-256color")), c.kind) << c.name;
        EXPECT_EQ(a.cell_width, c.cell_w) << c.name;
        EXPECT_EQ(a.cell_height, c.cell_h) << c.name;
    }
}

TEST(TerminalQuery, KeysTypedAmongTheAnswersAreKeptInOrder) {
    pc::term::TerminalAnswers a;
    std::string typed;
    // A key before, an arrow between, and an answer not yet complete.
    EXPECT_FALSE(pc::term::parse_answers("q\033P>|XTerm(379)\033\\\033[A\033[6;13", &a, &typed));
    EXPECT_EQ(a.version, "XTerm(379)");
    EXPECT_EQ(typed, "q\033[A\033[6;13");
    EXPECT_FALSE(a.answered);
}

TEST(TerminalQuery, WhoIsAskedWhat) {
    using Q = pc::term::Questions;
    EXPECT_EQ(pc::term::questions_for(env_of("linux")), Q::none);
    EXPECT_EQ(pc::term::questions_for(env_of("dumb")), Q::none);
    EXPECT_EQ(pc::term::questions_for(env_of("")), Q::none);
    EXPECT_EQ(pc::term::questions_for(env_of("screen-256color", false, true)), Q::all_but_kitty);
    EXPECT_EQ(pc::term::questions_for(env_of("screen")), Q::all_but_kitty);
    EXPECT_EQ(pc::term::questions_for(env_of("tmux-256color", true)), Q::all_but_kitty);
    EXPECT_EQ(pc::term::questions_for(env_of("xterm-256color", true)), Q::all_but_kitty);
    EXPECT_EQ(pc::term::questions_for(env_of("xterm-256color")), Q::all);
    EXPECT_EQ(pc::term::query_bytes(Q::none), "");
    EXPECT_EQ(pc::term::query_bytes(Q::all_but_kitty).find("\033_G"), std::string::npos);
    // The device attributes go last: their answer ends the wait.
    const std::string all = pc::term::query_bytes(Q::all);
    EXPECT_EQ(all.rfind("\033[c"), all.size() - 3);
    // iTerm2 known by its program name only outside multiplexers.
    pc::term::TerminalAnswers none;
    EXPECT_EQ(pc::term::choose_graphics(none, env_of("xterm-256color", false, false, "iTerm.app")), GraphicsKind::iterm);
    EXPECT_EQ(pc::term::choose_graphics(none, env_of("tmux-256color", true, false, "iTerm.app")),
              GraphicsKind::symbols);
}

TEST(TerminalQuery, SextantsOnlyWhereTheTerminalDrawsThem) {
    pc::term::TerminalAnswers kitty, tmux, none;
    kitty.version = "kitty(0.26.5)";
    tmux.version = "tmux 3.3a";
    EXPECT_TRUE(pc::term::draws_sextants(kitty, env_of("xterm-kitty")));
    EXPECT_FALSE(pc::term::draws_sextants(tmux, env_of("tmux-256color", true)));
    EXPECT_FALSE(pc::term::draws_sextants(none, env_of("xterm-kitty", true)));   // kitty outside, tmux between
    EXPECT_TRUE(pc::term::draws_sextants(none, env_of("foot")));                 // not asked: $TERM says
    EXPECT_TRUE(pc::term::draws_sextants(none, env_of("xterm-256color", false, false, "WezTerm")));
    EXPECT_FALSE(pc::term::draws_sextants(none, env_of("xterm-256color")));
    EXPECT_FALSE(pc::term::draws_sextants(none, env_of("linux")));
}

// A fake terminal: a pipe for what it sends, a file for what it is sent.
struct FakeTerminal {
    int keys[2] = {-1, -1};
    std::FILE* screen = std::tmpfile();
    FakeTerminal() { EXPECT_EQ(pipe(keys), 0); }
    ~FakeTerminal() {
        for (int fd : keys)
            if (fd >= 0) close(fd);
        std::fclose(screen);
    }
    void answer(const std::string& bytes) { EXPECT_EQ(write(keys[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    std::string received() {
        std::fflush(screen);
        std::string all;
        std::rewind(screen);
        for (int c; (c = std::fgetc(screen)) != EOF;) all += char(c);
        std::fseek(screen, 0, SEEK_END);
        return all;
    }
};

// Virtual time: a wait that nothing ends takes no time.
struct VirtualWaits : pc::term::Waits {
    int64_t now = 0;
    int64_t now_ms() override { return now; }
    int poll(pollfd* fds, nfds_t count, int timeout_ms) override {
        const int r = ::poll(fds, count, 0);
        if (r == 0 && timeout_ms > 0) now += timeout_ms;
        return r;
    }
};

TEST(TerminalQuery, AskedOnAPipeAnsweredOrNot) {
    VirtualWaits waits;
    {
        FakeTerminal t;
        t.answer("x\033[6;16;8t\033[?62;4c");
        std::string typed;
        pc::term::AnswerReader reader;
        pc::term::ask_terminal(t.keys[0], fileno(t.screen), pc::term::Questions::all, 200, reader, &typed, waits);
        const auto& a = reader.answers();
        EXPECT_TRUE(a.answered);   // at once: the attributes end the wait, not the time-out
        EXPECT_EQ(waits.now, 0);
        EXPECT_TRUE(a.sixel);
        EXPECT_EQ(a.cell_height, 16);
        EXPECT_EQ(typed, "x");
        EXPECT_EQ(t.received(), pc::term::query_bytes(pc::term::Questions::all));
    }
    {
        FakeTerminal t;   // a terminal that says nothing: the time-out, then symbols
        std::string typed;
        pc::term::AnswerReader reader;
        pc::term::ask_terminal(t.keys[0], fileno(t.screen), pc::term::Questions::all, 200, reader, &typed, waits);
        EXPECT_FALSE(reader.answers().answered);
        EXPECT_EQ(pc::term::choose_graphics(reader.answers(), env_of("xterm")), GraphicsKind::symbols);
    }
    {
        FakeTerminal t;   // one cut short by the time-out: the piece is held for its rest, not typed
        t.answer("\033_Gi=31;OK\033\\a\033P>|kit");
        std::string typed;
        pc::term::AnswerReader reader;
        pc::term::ask_terminal(t.keys[0], fileno(t.screen), pc::term::Questions::all, 200, reader, &typed, waits);
        EXPECT_TRUE(reader.answers().kitty);
        EXPECT_TRUE(reader.holding());
        EXPECT_EQ(typed, "a");
        EXPECT_EQ(reader.take("ty(0.26.5)\033\\\033[?62;c"), "");
        EXPECT_EQ(reader.answers().version, "kitty(0.26.5)");
        EXPECT_TRUE(reader.answers().answered);
    }
    {
        FakeTerminal t;   // one gone away (end of file) ends the wait too
        close(t.keys[1]);
        t.keys[1] = -1;
        pc::term::AnswerReader reader;
        pc::term::ask_terminal(t.keys[0], fileno(t.screen), pc::term::Questions::all, 200, reader, nullptr, waits);
        EXPECT_FALSE(reader.answers().answered);
    }
}

// Answers in two reads, cut anywhere, with keys typed among them: the
// same answers, and the keys in their order, whatever the cut. A cut just
// after the ESC that starts an answer, or after its ESC P, is not among
// them: those are the Esc key and ALT-P when nothing follows at once.
TEST(TerminalQuery, AnswersCutAnywhereAreHeldUntilTheirRest) {
    const std::string kitty = "\033_Gi=31;OK\033\\", version = "\033P>|kitty(0.26.5)\033\\",
                      cell = "\033[6;20;10t", attributes = "\033[?62;c";
    const std::string bytes = "q" + kitty + "\033[A" + version + cell + "w" + attributes;
    pc::term::TerminalAnswers whole;
    std::string whole_typed;
    ASSERT_TRUE(pc::term::parse_answers(bytes, &whole, &whole_typed));
    ASSERT_EQ(whole_typed, "q\033[Aw");
    std::vector<size_t> answer_starts;
    for (const std::string* a : {&kitty, &version, &cell, &attributes}) answer_starts.push_back(bytes.find(*a));
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        const bool after_introducer = std::any_of(answer_starts.begin(), answer_starts.end(), [&](size_t at) {
            return cut == at + 1 || (bytes[at + 1] == 'P' && cut == at + 2);
        });
        if (after_introducer) continue;
        pc::term::AnswerReader reader;
        std::string typed = reader.take(bytes.substr(0, cut));
        typed += reader.take(bytes.substr(cut));
        EXPECT_EQ(typed, whole_typed) << cut;
        EXPECT_EQ(reader.answers(), whole) << cut;
        EXPECT_FALSE(reader.holding()) << cut;
    }
    // The Esc key and ALT-P at the end of a read are keys, not held.
    pc::term::AnswerReader reader;
    EXPECT_EQ(reader.take("\033"), "\033");
    EXPECT_EQ(reader.take("x\033P"), "x\033P");
    EXPECT_FALSE(reader.holding());
    // A piece that never ends grows no further than an answer could.
    EXPECT_EQ(reader.take("\033_G" + std::string(5000, 'a')), "");
    EXPECT_FALSE(reader.holding());
}

TEST(ImagePlace, LargestFourByThreeBoxCentred) {
    struct Case {
        int cw, ch;
        pc::term::ImagePlace want;
    } cases[] = {
        {6, 13, {4, 0, 72, 25, 433, 325}},   // xterm's fixed font: narrower than the area
        {10, 20, {6, 0, 67, 25, 666, 500}},
        {8, 14, {11, 0, 58, 25, 466, 350}},
        {4, 20, {0, 6, 80, 12, 320, 240}},   // tall cells: full width, shorter
        {0, 0, {23, 0, 33, 25, 33, 25}},     // nonsense sizes stay inside the area
    };
    for (const Case& c : cases) EXPECT_EQ(pc::term::image_place(c.cw, c.ch), c.want) << c.cw << "x" << c.ch;
}

// A small page: a yellow top bar with a red word, a white line across,
// a word in cyan near another line's text, and a text written upwards.
class SmallPage : public ::testing::Test {
protected:
    void SetUp() override {
        config_.drives['C'].host_dir = ".";
        front_.graphics = true;
        m_ = std::make_unique<pc::Machine>(config_, front_, clock_, printer_);
        pc::Graphics& g = m_->graphics;
        ASSERT_EQ(g.init(g.detect()), pc::GraphicsError::none);
        g.set_fill_style(pc::FillStyle::solid, 14);
        g.bar(0, 0, 639, 13);
        g.set_colour(4);
        g.out_text_xy(80, 3, "HELLO");
        g.set_colour(15);
        g.line(0, 145, 639, 145);
        g.set_colour(11);
        g.out_text_xy(160, 16, "ONE");
        g.out_text_xy(160, 24, "TWO");   // 8 pixels lower: the same row of cells
        g.set_text_style(pc::TextDirection::vertical, 1);
        g.out_text_xy(16, 200, " 500 ");
    }
    pc::Config config_;
    pc::HeadlessFrontEnd front_;
    pc::VirtualClock clock_;
    pc::MemoryPrinterSink printer_;
    std::unique_ptr<pc::Machine> m_;
};

// The test's own reading of base64, apart from the one that wrote it.
std::vector<uint8_t> unbase64(const std::string& s) {
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : s) {
        const size_t v = kAlphabet.find(c);
        if (v == std::string::npos) continue;   // '=' and line breaks
        bits = bits << 6 | uint32_t(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(uint8_t(bits >> count));
        }
    }
    return out;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

bool is_png_640x350(const std::vector<uint8_t>& png) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 24 || std::memcmp(png.data(), kSignature, 8) != 0) return false;
    auto be32 = [&](size_t at) { return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3]; };
    return be32(16) == 640 && be32(20) == 350;
}

TEST_F(SmallPage, SixelIntroducerRasterSizeAndEnd) {
    const pc::term::ImagePlace place = pc::term::image_place(6, 13);
    const std::string s = pc::term::sixel_image(m_->ega, 0, place);
    ASSERT_EQ(s.rfind("\033P", 0), 0u);
    EXPECT_EQ(s.substr(s.size() - 2), "\033\\");
    // Raster attributes: the box's cells in pixels, whole sixel bands.
    const size_t raster = s.find('"');
    ASSERT_NE(raster, std::string::npos);
    int pan = 0, pad = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(s.c_str() + raster + 1, "%d;%d;%d;%d", &pan, &pad, &w, &h), 4);
    EXPECT_EQ(w, 72 * 6);
    EXPECT_LE(h, 25 * 13);
    EXPECT_GT(h, 25 * 13 - 6);
    EXPECT_EQ(h % 6, 0);
}

TEST_F(SmallPage, KittyChunksCarryThePagePngAtItsCells) {
    const pc::term::ImagePlace place = pc::term::image_place(10, 20);
    const std::string s = pc::term::kitty_image(m_->ega, 0, place);
    ASSERT_EQ(s.rfind("\033_Ga=T,f=100,t=d,q=2,C=1,c=67,r=25,m=", 0), 0u);
    std::string data;
    size_t chunks = 0;
    for (size_t at = 0; at < s.size();) {
        ASSERT_EQ(s.compare(at, 3, "\033_G"), 0);
        const size_t semi = s.find(';', at), end = s.find("\033\\", at);
        ASSERT_LT(semi, end);
        EXPECT_LE(end - semi - 1, 4096u);
        const bool last = s.compare(semi - 3, 3, "m=0") == 0;
        data += s.substr(semi + 1, end - semi - 1);
        ++chunks;
        at = end + 2;
        EXPECT_EQ(last, at == s.size());
    }
    EXPECT_GE(chunks, 1u);
    EXPECT_TRUE(is_png_640x350(unbase64(data)));
    EXPECT_EQ(pc::term::kitty_delete_all(), "\033_Ga=d,d=A,q=2\033\\");
}

TEST_F(SmallPage, ItermInlineFileWithItsSizeAndCells) {
    const std::string s = pc::term::iterm_image(m_->ega, 0, pc::term::image_place(6, 13));
    const std::string head = "\033]1337;File=inline=1;size=";
    ASSERT_EQ(s.rfind(head, 0), 0u);
    ASSERT_EQ(s.back(), '\a');
    const size_t colon = s.find(':');
    const std::vector<uint8_t> png = unbase64(s.substr(colon + 1, s.size() - colon - 2));
    EXPECT_TRUE(is_png_640x350(png));
    EXPECT_EQ(s.substr(head.size(), colon - head.size()),
              std::to_string(png.size()) + ";width=72;height=25;preserveAspectRatio=0");
}

TEST_F(SmallPage, SymbolsWithTheTextsAtTheirCells) {
    for (auto set : {pc::term::SymbolSet::blocks, pc::term::SymbolSet::sextants}) {
        SCOPED_TRACE(set == pc::term::SymbolSet::blocks ? "blocks" : "sextants");
        const auto cells = pc::term::symbol_page(m_->ega, 0, set);
        ASSERT_EQ(cells.size(), 80u * 25u);
        auto at = [&](int col, int row) { return cells[size_t(row) * 80 + size_t(col)]; };
        auto row_text = [&](int row, int from, int n) {
            std::string s;
            for (int c = from; c < from + n; ++c) s += at(c, row).text ? char(at(c, row).ch) : '.';
            return s;
        };
        const uint32_t yellow = 0xFFFF55, red = 0xAA0000, white = 0xFFFFFF, cyan = 0x55FFFF, black = 0;
        // The bar fills row 0; the word stands on it in its own colour.
        EXPECT_EQ(row_text(0, 9, 7), ".HELLO.");
        EXPECT_EQ(at(10, 0).fg, red);
        EXPECT_EQ(at(10, 0).bg, yellow);
        const auto bar = at(40, 0);
        EXPECT_TRUE(bar.ch == U' ' ? bar.bg == yellow : bar.fg == yellow) << std::hex << uint32_t(bar.ch);
        // Empty page is black, back and front: no "no colour" shows as another.
        EXPECT_EQ(at(70, 20).ch, U' ');
        EXPECT_EQ(at(70, 20).bg, black);
        EXPECT_EQ(at(70, 20).fg, black);
        // The line at y 145 (row 10, its fifth pixel row) shows in every cell of it.
        for (int c = 0; c < 80; c += 13) {
            EXPECT_NE(at(c, 10).ch, U' ') << c;
            EXPECT_TRUE(at(c, 10).fg == white || at(c, 10).bg == white) << c;
        }
        // ONE and TWO meet on row 1: TWO moves down a row, and nothing of
        // its pixels is left where it was drawn.
        EXPECT_EQ(row_text(1, 19, 5), ".ONE.");
        EXPECT_EQ(row_text(2, 19, 5), ".TWO.");
        EXPECT_EQ(at(20, 2).fg, cyan);
        EXPECT_EQ(at(20, 2).bg, black);
        for (int c = 19; c < 24; ++c) EXPECT_TRUE(at(c, 1).text || at(c, 1).ch == U' ') << c;
        // The upward text (its block x 9-16, y 200-239 as justified) is
        // written across, centred where it stood.
        EXPECT_EQ(row_text(220 / 14, 0, 4), "500.");
        // Blocks are quadrants and halves only, which every font has.
        if (set != pc::term::SymbolSet::blocks) continue;
        for (const auto& cell : cells) {
            if (cell.text) continue;
            EXPECT_TRUE(cell.ch == U' ' || (cell.ch >= 0x2580 && cell.ch <= 0x259F)) << std::hex << uint32_t(cell.ch);
        }
    }
}

// Line art as Braille: a grey grid line and a green trace each in dots of
// their own colour, a hatch under them as a tint, and a menu box drawn
// with 12-pixel lines laid out as a text menu, its bar on its line's row.
class LinePage : public SmallPage {
protected:
    void SetUp() override {
        SmallPage::SetUp();
        pc::Graphics& g = m_->graphics;
        g.set_fill_style(pc::FillStyle::solid, 0);
        g.bar(0, 0, 639, 349);
        g.set_colour(8);
        g.line(100, 14, 100, 139);        // column 12, rows 1-9: the grid
        g.set_colour(10);
        g.line(160, 60, 239, 60);         // row 4 (its fifth pixel row): a trace
        g.set_fill_style(pc::FillStyle::interleave, 9);
        g.bar(320, 280, 399, 335);        // rows 20-23: hourly bars
        g.set_colour(8);
        g.line(360, 280, 360, 335);       // the grid over them
        // A menu as the plots draw one: frame lines 8 pixels apart, entries 12.
        g.set_text_style(pc::TextDirection::horizontal, 1);
        g.set_text_justify(pc::HorizontalJustify::left, pc::VerticalJustify::bottom);
        g.set_viewport(400, 20, 632, 98, true);
        g.set_fill_style(pc::FillStyle::solid, 1);
        g.bar(0, 0, 232, 78);
        g.set_colour(10);
        g.out_text_xy(1, 8, "\xC9\xCD\xCD  MENU  \xCD\xCD\xBB");
        for (int y = 16; y <= 72; y += 8) g.out_text_xy(1, y, "\xBA            \xBA");
        g.out_text_xy(1, 80, "\xC8\xCD\xCD  ESC  \xCD\xCD\xCD\xBC");
        const char* entries[] = {"One", "Two", "Three", "Four", "Five"};
        for (int e = 0; e < 5; ++e) {
            const int y = 20 + 12 * e;
            g.set_fill_style(pc::FillStyle::solid, e == 3 ? 7 : 1);
            g.bar(11, y - 10, 100, y);
            g.set_colour(e == 3 ? 0 : 10);
            g.out_text_xy(8, y, entries[e]);
        }
        g.set_viewport(0, 0, 639, 349, true);
    }
};

TEST_F(LinePage, BrailleLinesAndAMenuBoxReadAsText) {
    const auto cells = pc::term::symbol_page(m_->ega, 0, pc::term::SymbolSet::blocks, pc::term::LineArt::braille);
    auto at = [&](int col, int row) { return cells[size_t(row) * 80 + size_t(col)]; };
    const uint32_t grey = 0x555555, green = 0x55FF55, black = 0, blue = 0x0000AA, light_grey = 0xAAAAAA;
    // The grid: the left column of dots (x 100 is pixel 4 of column 12: the right column).
    EXPECT_EQ(at(12, 5).ch, char32_t(0x2800 + 0x08 + 0x10 + 0x20 + 0x80));
    EXPECT_EQ(at(12, 5).fg, grey);
    EXPECT_EQ(at(12, 5).bg, black);
    // The trace: one row of dots, the second of four (pixel row 4 of 14).
    EXPECT_EQ(at(22, 4).ch, char32_t(0x2800 + 0x02 + 0x10));
    EXPECT_EQ(at(22, 4).fg, green);
    // The hatch is a tint of the ground; the grid stands on it in dots.
    const uint32_t tint = 0x2A2A7F;
    EXPECT_EQ(at(41, 21).bg, tint);
    EXPECT_EQ(at(41, 21).ch, U' ');
    EXPECT_EQ(at(45, 21).bg, tint);
    EXPECT_EQ(at(45, 21).fg, grey);
    EXPECT_GE(at(45, 21).ch, char32_t(0x2801));
    EXPECT_LE(at(45, 21).ch, char32_t(0x28FF));

    // The menu: frame top on row 1, the entries on rows 2-6, the frame's
    // foot on row 7, its sides on the rows between; the highlighted
    // entry's bar on its own row, under its text.
    auto row_text = [&](int row, int from, int n) {
        std::string out;
        for (int c = from; c < from + n; ++c) {
            const char32_t ch = at(c, row).ch;
            out += ch < 128 ? char(ch) : ch == 0x2554 || ch == 0x255A ? '+' : ch == 0x2557 || ch == 0x255D ? '+'
                                       : ch == 0x2550 ? '=' : ch == 0x2551 ? '|' : '?';
        }
        return out;
    };
    EXPECT_EQ(row_text(1, 50, 14), "+==  MENU  ==+");
    EXPECT_EQ(row_text(2, 50, 14), "|One         |");
    EXPECT_EQ(row_text(3, 50, 14), "|Two         |");
    EXPECT_EQ(row_text(4, 50, 14), "|Three       |");
    EXPECT_EQ(row_text(5, 50, 14), "|Four        |");
    EXPECT_EQ(row_text(6, 50, 14), "|Five        |");
    EXPECT_EQ(row_text(7, 50, 14), "+==  ESC  ===+");
    EXPECT_EQ(at(51, 5).bg, light_grey);
    EXPECT_EQ(at(51, 5).fg, black);
    EXPECT_EQ(at(55, 5).bg, light_grey);   // the bar runs on past the word
    EXPECT_EQ(at(52, 4).bg, blue);
    EXPECT_EQ(at(52, 6).bg, blue);
}

// The front end on a fake terminal showing a graphics page.
class TerminalGraphics : public ::testing::Test {
protected:
    pc::TerminalFrontEnd* make(const std::string& graphics, const std::string& answers,
                                               int wait_ms = 200) {
        term_ = std::make_unique<FakeTerminal>();
        term_->answer(answers);
        in_ = fdopen(dup(term_->keys[0]), "r");
        pc::TerminalOptions options;
        options.in = in_;
        options.out = term_->screen;
        options.term_type = "xterm-256color";
        options.rows = 25;
        options.columns = 80;
        options.handle_signals = false;
        options.graphics = graphics;
        options.query_wait_ms = wait_ms;
        options.waits = &waits_;
        options.environment_given = true;
        options.environment = env_of("xterm-256color");
        front_ = std::make_unique<pc::TerminalFrontEnd>(options);
        config_.drives['C'].host_dir = ".";
        m_ = std::make_unique<pc::Machine>(config_, *front_, clock_, printer_);
        return front_.get();
    }
    void TearDown() override {
        m_.reset();
        front_.reset();
        if (in_) std::fclose(in_);
        in_ = nullptr;
    }
    void draw_page(const char* word) {
        pc::Graphics& g = m_->graphics;
        if (!g.initialised()) {
            ASSERT_EQ(g.init(g.detect()), pc::GraphicsError::none);
        }
        g.set_fill_style(pc::FillStyle::solid, 1);
        g.bar(0, 0, 639, 349);
        g.set_colour(14);
        g.out_text_xy(80, 3, word);
    }
    VirtualWaits waits_;
    std::unique_ptr<FakeTerminal> term_;
    std::FILE* in_ = nullptr;
    std::unique_ptr<pc::TerminalFrontEnd> front_;
    pc::Config config_;
    pc::VirtualClock clock_;
    pc::MemoryPrinterSink printer_;
    std::unique_ptr<pc::Machine> m_;
};

TEST_F(TerminalGraphics, SixelSentOnceAPageAtTheBoxAndClearedForText) {
    auto* front = make("", "\033[6;13;6t\033[?63;4c");
    EXPECT_EQ(front->graphics_kind(), GraphicsKind::sixel);
    EXPECT_TRUE(front->has_graphics());
    EXPECT_EQ(m_->graphics.detect(), pc::Adapter::ega_colour);
    EXPECT_EQ(front->cell_width(), 6);
    EXPECT_EQ(front->cell_height(), 13);
    draw_page("HELLO");
    const size_t before = term_->received().size();
    front->present(*m_);
    // The image at its box's corner, one row short of the area: at the
    // last row it would scroll the screen.
    std::string sent = term_->received().substr(before);
    ASSERT_NE(sent.find("\033[1;6H\033P"), std::string::npos);
    EXPECT_NE(sent.find("\"1;1;414;312"), std::string::npos);
    EXPECT_TRUE(front->showing_graphics());

    // Nothing new: nothing sent; the same picture drawn again: nothing either.
    size_t mark = term_->received().size();
    front->present(*m_);
    draw_page("HELLO");
    front->present(*m_);
    EXPECT_EQ(term_->received().size(), mark);

    // Another page or palette: the image once more, once.
    m_->graphics.set_palette(1, 0x02);
    front->present(*m_);
    front->present(*m_);
    sent = term_->received().substr(mark);
    EXPECT_EQ(count(sent, "\033P"), 1u);

    // A new size: the screen cleared, then the image again.
    front->resize(25, 80);
    mark = term_->received().size();
    front->present(*m_);
    sent = term_->received().substr(mark);
    const size_t clear = sent.find("\033[H\033[2J");
    ASSERT_NE(clear, std::string::npos);
    EXPECT_NE(sent.find("\033P", clear), std::string::npos);

    // Text again: the screen is cleared and the text comes back.
    m_->graphics.restore_text_mode();
    m_->console.print("BACK IN TEXT");
    mark = term_->received().size();
    front->present(*m_);
    sent = term_->received().substr(mark);
    EXPECT_NE(sent.find("\033[H\033[2J"), std::string::npos);
    EXPECT_NE(sent.find("BACK IN TEXT"), std::string::npos);
    EXPECT_FALSE(front->showing_graphics());
}

TEST_F(TerminalGraphics, KittyImageIsDeletedBeforeTheNextAndOnLeaving) {
    auto* front = make("kitty", "");
    EXPECT_EQ(term_->received().find("\033_Gi=31"), std::string::npos);   // a given kind asks nothing
    draw_page("ONE");
    front->present(*m_);
    std::string sent = term_->received();
    EXPECT_NE(sent.find(pc::term::kitty_delete_all() + "\033[1;"), std::string::npos);
    EXPECT_NE(sent.find("\033_Ga=T,f=100"), std::string::npos);
    m_->set_video_mode(pc::kModeText80);
    const size_t mark = sent.size();
    front->present(*m_);
    EXPECT_NE(term_->received().find(pc::term::kitty_delete_all(), mark), std::string::npos);
}

TEST_F(TerminalGraphics, ItermImageKeepsOffTheLastRowAtTheDefaultCellSize) {
    auto* front = make("iterm", "");
    // Nothing asked, no pixel size from the kernel (a pipe): cells of 8 x 16.
    EXPECT_EQ(front->cell_width(), 8);
    EXPECT_EQ(front->cell_height(), 16);
    draw_page("ONE");
    front->present(*m_);
    const std::string sent = term_->received();
    // 24 rows of 16 pixels make 384, so 512 wide: 64 columns from column 9.
    EXPECT_NE(sent.find("\033[1;9H\033]1337;File=inline=1;size="), std::string::npos);
    EXPECT_NE(sent.find(";width=64;height=24;preserveAspectRatio=0:"), std::string::npos);
}

TEST_F(TerminalGraphics, SymbolsWhereTheTerminalSaysNothing) {
    auto* front = make("", "");
    EXPECT_EQ(front->graphics_kind(), GraphicsKind::symbols);
    EXPECT_TRUE(front->has_graphics());
    draw_page("READABLE");
    front->present(*m_);
    // The word as characters, one after the other on its row.
    const std::string sent = term_->received();
    EXPECT_NE(sent.find("READABLE"), std::string::npos);
    EXPECT_EQ(sent.find("\033P"), std::string::npos);
    EXPECT_EQ(sent.find("\033_G", pc::term::query_bytes(pc::term::Questions::all).size()), std::string::npos);
}

TEST_F(TerminalGraphics, AnswersAfterTheWaitAreNoKeys) {
    auto* front = make("", "", 0);   // nothing came in time
    EXPECT_EQ(front->graphics_kind(), GraphicsKind::symbols);
    term_->answer("\033P>|XTerm(379)\033\\\033[6;13;6t\033[?63;4c");
    EXPECT_EQ(front->read_keys(), std::vector<uint16_t>{});
    term_->answer("x\033P");   // a key, then ALT-P typed: both kept
    EXPECT_EQ(front->read_keys(), (std::vector<uint16_t>{0x2D78, 0x1900}));
}

// The answers of a terminal behind a slow link come while the program
// runs, in pieces, among keys: the symbol picture on the terminal is
// replaced by the image at the next present, and the pictures after it
// are images too, as if the answers had come in time.
TEST_F(TerminalGraphics, LateAnswersTurnTheSymbolPictureIntoAnImage) {
    struct Case {
        const char* name;
        const char* graphics;
        std::string first, second;   // the answers, in two reads
        GraphicsKind kind;
        int cell_w, cell_h;
        const char* image;           // how the image starts
    } cases[] = {
        {"kitty", "", "\033_Gi=31;OK\033\\\033P>|kitty(0.2", "6.5)\033\\\033[6;20;10t\033[?62;c", GraphicsKind::kitty,
         10, 20, "\033_Ga=T,f=100"},
        {"xterm -ti vt340", "", "\033P>|XTerm(379)\033\\\033[6;13;6t\033[4;32", "5;480t\033[?63;1;2;4;6;9;15;22c",
         GraphicsKind::sixel, 6, 13, "\033[1;6H\033P"},
        // Sixels asked for: only the cell size was awaited.
        {"sixel given", "sixel", "\033[6;1", "5;7t\033[?62;c", GraphicsKind::sixel, 7, 15, "\033P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* front = make(c.graphics, "");
        draw_page("PLOT");
        front->present(*m_);
        // Symbols, or with sixels asked for an image at the cell size of
        // a terminal that said none.
        EXPECT_EQ(term_->received().find(c.image) != std::string::npos, *c.graphics != 0);
        // A while later, the answers, and a Down key typed between their pieces.
        waits_.now += 600;
        term_->answer(c.first);
        EXPECT_EQ(front->read_keys(), std::vector<uint16_t>{});
        term_->answer("\033OB" + c.second);
        EXPECT_EQ(front->read_keys(), std::vector<uint16_t>{pc::key::kDown});
        EXPECT_EQ(front->graphics_kind(), c.kind);
        EXPECT_EQ(front->cell_width(), c.cell_w);
        EXPECT_EQ(front->cell_height(), c.cell_h);
        // The page on the terminal goes again, as an image on a cleared
        // screen (at the new cell size).
        size_t mark = term_->received().size();
        front->present(*m_);
        std::string sent = term_->received().substr(mark);
        const size_t clear = sent.find("\033[H\033[2J"), image = sent.find(c.image);
        EXPECT_NE(clear, std::string::npos);
        EXPECT_NE(image, std::string::npos);
        EXPECT_LT(clear, image);
        // And the next page too.
        draw_page("NEXT");
        mark = term_->received().size();
        front->present(*m_);
        EXPECT_NE(term_->received().find(c.image, mark), std::string::npos);
        TearDown();
    }
}

// Too late: the symbols stay, and the answers are still no keys.
TEST_F(TerminalGraphics, AnswersAfterTheLateWindowChangeNothing) {
    auto* front = make("", "");
    draw_page("PLOT");
    front->present(*m_);
    waits_.now += 10001;
    term_->answer("\033_Gi=31;OK\033\\\033P>|kitty(0.26.5)\033\\x\033[?62;c");
    EXPECT_EQ(front->read_keys(), std::vector<uint16_t>{0x2D78});
    EXPECT_EQ(front->graphics_kind(), GraphicsKind::symbols);
    const size_t mark = term_->received().size();
    front->present(*m_);
    EXPECT_EQ(term_->received().find("\033_Ga=T", mark), std::string::npos);
}

TEST_F(TerminalGraphics, NoneMeansNoAdapterAndTheNotice) {
    auto* front = make("none", "");
    EXPECT_FALSE(front->has_graphics());
    EXPECT_EQ(m_->graphics.detect(), pc::Adapter::none);
    EXPECT_EQ(term_->received().find("\033[c"), std::string::npos);
    m_->set_video_mode(pc::kModeEga640x350);
    front->present(*m_);
    EXPECT_NE(term_->received().find("The graphics screen cannot be shown on this terminal."), std::string::npos);
}

TEST_F(TerminalGraphics, KeysTypedDuringTheQueryAreNotLost) {
    auto* front = make("", "ab\033[?62c");
    EXPECT_EQ(front->read_keys(), (std::vector<uint16_t>{0x1E61, 0x3062}));
}

} // namespace
