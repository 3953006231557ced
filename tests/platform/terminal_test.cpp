// The terminal front end on a pipe: the size notice, the keys it lets
// through, and the recovery when the terminal grows.
#include <curses.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "../../platform/frontends/terminal.h"
#include "pc/machine.h"

namespace {

class TerminalOnPipe : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pipe(fds_), 0);
        in_ = fdopen(fds_[0], "r");
        out_ = std::tmpfile();
        ASSERT_TRUE(in_ && out_);
        pc::TerminalOptions options;
        options.in = in_;
        options.out = out_;
        options.term_type = "xterm-256color";
        options.rows = 24;   // one line short of the PC's screen
        options.columns = 80;
        options.handle_signals = false;
        options.graphics = "none";   // no question to the terminal
        front_ = std::make_unique<pc::TerminalFrontEnd>(options);
        set_escdelay(0);   // what is typed is in the pipe already: no waiting for the rest
        config_.drives['C'].host_dir = ".";
        machine_ = std::make_unique<pc::Machine>(config_, *front_, clock_, printer_);
    }
    void TearDown() override {
        machine_.reset();
        front_.reset();
        if (fds_[1] >= 0) close(fds_[1]);
        if (in_) std::fclose(in_);
        if (out_) std::fclose(out_);
    }
    void type(const std::string& bytes) { ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    // Everything the terminal was sent so far.
    std::string sent() {
        std::fflush(out_);
        std::string all;
        std::rewind(out_);
        for (int c; (c = std::fgetc(out_)) != EOF;) all += char(c);
        return all;
    }

    int fds_[2] = {-1, -1};
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
    std::unique_ptr<pc::TerminalFrontEnd> front_;
    pc::Config config_;
    pc::VirtualClock clock_;
    pc::MemoryPrinterSink printer_;
    std::unique_ptr<pc::Machine> machine_;
};

TEST_F(TerminalOnPipe, SmallTerminalShowsNoticeKeepsOnlyEscAndRecoversOnResize) {
    pc::Machine& m = *machine_;
    m.console.print("PROGRAM TEXT");
    front_->present(m);
    EXPECT_TRUE(front_->showing_notice());
    EXPECT_NE(sent().find("needs a terminal of 80 x 25 characters; this one is 80 x 24"), std::string::npos);
    EXPECT_EQ(sent().find("PROGRAM TEXT"), std::string::npos);

    // Keys typed blind are dropped, ESC and ALT-E come through.
    type("ab\033ex\033");
    front_->pump_input(m, false);
    ASSERT_EQ(m.keyboard.queued(), 2u);
    EXPECT_EQ(m.keyboard.read(), 0x1200);
    EXPECT_EQ(m.keyboard.read(), 0x011B);

    // Grown to 80 x 25: the screen is back, as the program left it.
    front_->resize(25, 80);
    front_->present(m);
    EXPECT_FALSE(front_->showing_notice());
    EXPECT_NE(sent().find("PROGRAM TEXT"), std::string::npos);
    type("ab");
    front_->pump_input(m, false);
    EXPECT_EQ(m.keyboard.queued(), 2u);
}

TEST_F(TerminalOnPipe, CtrlCEndsTheProgramAsCtrlBreak) {
    front_->resize(25, 80);
    type("x\003");
    try {
        front_->pump_input(*machine_, false);
        FAIL() << "Ctrl-C did not end the program";
    } catch (const pc::ProgramEnd& end) {
        EXPECT_EQ(end.why, pc::ProgramEnd::Why::break_key);
    }
}

// An xterm too small for the screen is asked to grow (CSI 8 ; rows ;
// columns t), once a size, and gets its old size back at the end; the
// notice stays while it has not grown. Multiplexers and other terminals
// are never asked.
class TerminalAskedToGrow : public ::testing::Test {
protected:
    std::unique_ptr<pc::TerminalFrontEnd> make(const std::string& term_type, bool ask) {
        out_ = std::tmpfile();
        in_ = std::tmpfile();
        pc::TerminalOptions options;
        options.in = in_;
        options.out = out_;
        options.term_type = term_type;
        options.rows = 24;
        options.columns = 80;
        options.handle_signals = false;
        options.ask_to_grow = ask;
        options.grow_wait_ms = 0;   // the resize is made by the test
        options.graphics = "none";
        return std::make_unique<pc::TerminalFrontEnd>(options);
    }
    void TearDown() override {
        if (in_) std::fclose(in_);
        if (out_) std::fclose(out_);
    }
    std::string sent() {
        std::fflush(out_);
        std::string all;
        std::rewind(out_);
        for (int c; (c = std::fgetc(out_)) != EOF;) all += char(c);
        return all;
    }
    static size_t count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
    pc::Config config_;
    pc::VirtualClock clock_;
    pc::MemoryPrinterSink printer_;
};

TEST_F(TerminalAskedToGrow, AnXtermGrowsAndGetsItsSizeBack) {
    auto front = make("xterm-256color", true);
    pc::Machine m(config_, *front, clock_, printer_);
    front->present(m);
    front->present(m);
    EXPECT_EQ(count(sent(), "\033[8;25;80t"), 1u);   // asked once, not at every present
    EXPECT_TRUE(front->showing_notice());            // it has not grown (yet)
    front->resize(25, 80);                           // it grows: SIGWINCH
    front->present(m);
    EXPECT_FALSE(front->showing_notice());
    // The flow diagram's 43 lines: asked again, for the taller size.
    m.set_video_mode(pc::kModeText4350);
    front->present(m);
    EXPECT_EQ(count(sent(), "\033[8;43;80t"), 1u);
    front->resize(43, 80);
    front->restore();
    EXPECT_NE(sent().rfind("\033[8;24;80t"), std::string::npos);   // the old size
}

TEST_F(TerminalAskedToGrow, ASizeTheUserChoseLaterIsKept) {
    auto front = make("xterm", true);
    pc::Machine m(config_, *front, clock_, printer_);
    front->present(m);
    front->resize(30, 100);   // not the size asked for: the user's own
    front->present(m);
    front->restore();
    EXPECT_EQ(sent().find("\033[8;24;80t"), std::string::npos);
}

TEST_F(TerminalAskedToGrow, OtherTerminalsAndMultiplexersAreNotAsked) {
    for (const auto& [type, ask] : {std::pair{"screen", true}, {"linux", true},
                                    {"xterm-256color", false}}) {
        auto front = make(type, ask);
        {
            pc::Machine m(config_, *front, clock_, printer_);
            front->present(m);
            EXPECT_TRUE(front->showing_notice()) << type;
            front->restore();
        }
        EXPECT_EQ(sent().find("\033[8;"), std::string::npos) << type;
        front.reset();
        std::fclose(in_);
        std::fclose(out_);
        in_ = out_ = nullptr;
    }
}

} // namespace
