// The terminal front end on a pipe: the size notice, the keys it lets
// through, and the recovery when the terminal grows.
#include <curses.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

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

} // namespace
