// TELLUX in a terminal at the far end of a slow link: the terminal front
// end on a pseudo-terminal whose other side is a relay here. The relay
// answers the start-up query as kitty or xterm -ti vt340 does, but 600 ms
// late, and then types the README's keys for the one-minute plot of BOU,
// one whenever the program waits for a key. Time is virtual, the
// machine's clock and the front end's waits alike: a wait that the relay
// does not end takes none, and one it ends lasts until its bytes are
// through the pty.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../platform/frontends/terminal.h"
#include "../../platform/frontends/terminal_images.h"
#include "../../platform/frontends/terminal_query.h"
#include "core/main_loop.h"
#include "make_volume/volume_writer.h"
#include "pc/headless.h"
#include "pc/machine.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using pc::term::GraphicsKind;

// What goes out to the terminal, read off the pty as it comes (a big
// image would fill the pty and stop the program otherwise).
class Screen {
public:
    explicit Screen(int master) : master_(master), reader_([this] { read_all(); }) {}
    ~Screen() {
        if (reader_.joinable()) reader_.join();
    }
    // Everything sent, once the program's side of the pty is closed: the
    // reader has read to the pty's end.
    std::string all() {
        if (reader_.joinable()) reader_.join();
        return text_;
    }
    // Waits (at most a minute: a broken run, not a slow one) until what
    // has come holds s.
    bool wait_for(const std::string& s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return text_.find(s) != std::string::npos; });
    }

private:
    void read_all() {
        char buf[8192];
        for (;;) {
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;   // EIO: the program's side is closed
            std::lock_guard lock(mutex_);
            text_.append(buf, size_t(n));
            changed_.notify_all();
        }
    }
    int master_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string text_;
    std::thread reader_;
};

// The relay: the terminal's answers held back, then the keys. Every
// step leaves a mark in what the terminal was sent, in its order.
class SlowLink : public pc::term::Waits {
public:
    SlowLink(int master, int slave, Screen& screen, pc::VirtualClock& clock)
        : master_(master), slave_(slave), screen_(screen), clock_(clock) {}
    std::string answers;
    int64_t delay_ms = 600;
    std::vector<std::string> keys;
    std::function<void()> before_last_key;
    static std::string mark(const std::string& what) { return "<<relay: " + what + ">>"; }

    int64_t now_ms() override { return clock_.ms(); }
    int poll(pollfd* fds, nfds_t count, int timeout_ms) override {
        if (const int r = ::poll(fds, count, 0); r != 0) return r;
        if (query_at_ < 0) {
            // The first wait is the start-up query's, sent just before.
            EXPECT_TRUE(screen_.wait_for("\033[c"));
            query_at_ = clock_.ms();
        }
        std::string bytes, what;
        if (!answered_) {
            const int64_t due = query_at_ + delay_ms;
            if (timeout_ms >= 0 && clock_.ms() + timeout_ms < due) {
                clock_.sleep_ms(timeout_ms);
                return 0;
            }
            if (clock_.ms() < due) clock_.sleep_ms(due - clock_.ms());
            answered_ = true;
            bytes = answers;
            what = "answers";
        } else if (timeout_ms < 0 && next_key_ < keys.size()) {
            if (next_key_ + 1 == keys.size() && before_last_key) before_last_key();
            what = "key " + std::to_string(next_key_);
            bytes = keys[next_key_++];
        } else if (timeout_ms >= 0) {
            clock_.sleep_ms(timeout_ms);
            return 0;
        } else {
            errno = EIO;   // nothing more to type: the line is gone
            return -1;
        }
        const std::string m = mark(what);
        EXPECT_EQ(write(slave_, m.data(), m.size()), ssize_t(m.size()));
        EXPECT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        // The pty hands bytes over in its own time: all of them must be
        // there before the program reads on, or a read that took part of
        // the answers would let the next key overtake the rest.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int queued = 0; ioctl(slave_, FIONREAD, &queued) == 0 && queued < int(bytes.size()) &&
                             std::chrono::steady_clock::now() < deadline;)
            std::this_thread::yield();
        return ::poll(fds, count, 60000);   // on their way through the pty
    }

private:
    int master_, slave_;
    Screen& screen_;
    pc::VirtualClock& clock_;
    int64_t query_at_ = -1;
    bool answered_ = false;
    size_t next_key_ = 0;
};

// The README's keys: any key for the start-up picture; YEAR, the second
// year; DATE RANGE, January, day 1 to day 1; OBSERVATORY, the first;
// MODE-OUTPUT, the first mode; EXECUTE. Then ALT-E. Down as xterm and
// kitty send it with the keypad on, as curses has it.
const std::vector<std::string> kPlotKeys = {" ",  "\r", "\033OB", "\r", "\033OB", "\r", "\r", "\r", "\r", "\033OB",
                                            "\r", "\r", "\033OB", "\r", "\r",     "\033OB", "\r", "\033e"};

struct Terminal {
    const char* name;
    const char* term;        // $TERM where it runs
    std::string answers;     // to the start-up query, all at once
    GraphicsKind kind;
    int cell_width, cell_height;
};

class SlowTerminal : public ::testing::TestWithParam<Terminal> {
protected:
    static void SetUpTestSuite() {
        volume_ = std::make_unique<test::TempDir>("tellux-slow-terminal");
        volgen::VolumeSpec spec;
        spec.dir = (volume_->path() / "volume").string();
        spec.observatories = {"BOU"};
        spec.months = {1};
        std::string error;
        ASSERT_TRUE(volgen::write_volume(spec, &error)) << error;
    }
    static void TearDownTestSuite() { volume_.reset(); }
    static std::unique_ptr<test::TempDir> volume_;
};
std::unique_ptr<test::TempDir> SlowTerminal::volume_;

TEST_P(SlowTerminal, OneMinutePlotAsAnImageWithTheAnswersHeldBack) {
    const Terminal& terminal = GetParam();
    int master = -1, slave = -1;
    winsize size{25, 80, 0, 0};   // no pixel size: the cell size is the terminal's answer
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    test::TempDir c_drive("tellux-slow-terminal-c");

    std::string plot_png, plot_sixel, plot_page;
    {
        Screen screen(master);
        pc::VirtualClock clock;
        SlowLink link(master, slave, screen, clock);
        link.answers = terminal.answers;
        link.keys = kPlotKeys;
        std::FILE* in = fdopen(dup(slave), "r");
        std::FILE* out = fdopen(dup(slave), "w");
        ASSERT_TRUE(in && out);
        {
            pc::TerminalOptions options;
            options.in = in;
            options.out = out;
            options.term_type = "xterm-256color";
            options.handle_signals = false;
            options.waits = &link;
            options.environment_given = true;
            options.environment.term = terminal.term;
            pc::TerminalFrontEnd front(options);
            EXPECT_EQ(front.graphics_kind(), GraphicsKind::symbols);   // nothing came in time

            pc::Config config;
            config.drives['C'].host_dir = c_drive.path().string();
            config.drives['L'].host_dir = (volume_->path() / "volume").string();
            config.drives['L'].media = pc::Media::cdrom;
            pc::MemoryPrinterSink printer;
            pc::Machine machine(config, front, clock, printer);
            // The plot as it stands when the program waits for the last key.
            link.before_last_key = [&] {
                ASSERT_EQ(machine.video_mode(), pc::kModeEga640x350);
                const int page = machine.ega.visual_page & 1;
                plot_page = pc::page_text_dump(machine);
                const std::vector<uint8_t> png = pc::term::page_png(machine.ega, page);
                plot_png.assign(png.begin(), png.end());
                plot_sixel = pc::term::sixel_image(
                    machine.ega, page, pc::term::image_place(terminal.cell_width, terminal.cell_height, 24));
            };
            try {
                tellux::tellux_main(machine);
            } catch (const pc::ProgramEnd&) {
            }
            EXPECT_EQ(front.graphics_kind(), terminal.kind);
            EXPECT_EQ(front.cell_width(), terminal.cell_width);
            EXPECT_EQ(front.cell_height(), terminal.cell_height);
            EXPECT_FALSE(machine.standard_output.empty());   // the exit line: ALT-E ended it
        }
        std::fclose(in);
        std::fclose(out);
        close(slave);
        const std::string sent = screen.all();
        close(master);
        master = -1;

        ASSERT_NE(plot_page.find("JANUARY 01, 1989  day 1"), std::string::npos) << plot_page;
        ASSERT_NE(plot_page.find("00 UT"), std::string::npos) << plot_page;
        const size_t answers_at = sent.find(SlowLink::mark("answers")),
                     first_key_at = sent.find(SlowLink::mark("key 0")),
                     last_key_at = sent.find(SlowLink::mark("key " + std::to_string(kPlotKeys.size() - 1)));
        ASSERT_NE(answers_at, std::string::npos);
        ASSERT_NE(first_key_at, std::string::npos);
        ASSERT_NE(last_key_at, std::string::npos);
        const std::string image_start = terminal.kind == GraphicsKind::kitty ? "\033_Ga=T" : "\033P";
        // Before the answers the start-up picture went out as symbols;
        // after them, before any key, as an image.
        EXPECT_EQ(sent.find(image_start), sent.find(image_start, answers_at)) << "an image before the answers";
        EXPECT_LT(sent.find(image_start, answers_at), first_key_at);
        // The one-minute plot went out as an image, the last before the exit.
        const std::string before_exit = sent.substr(0, last_key_at);
        if (terminal.kind == GraphicsKind::kitty) {
            size_t at = before_exit.rfind("\033_Ga=T");
            ASSERT_NE(at, std::string::npos);
            std::string base64;
            for (;;) {
                const size_t semi = before_exit.find(';', at), end = before_exit.find("\033\\", at);
                ASSERT_LT(semi, end);
                base64 += before_exit.substr(semi + 1, end - semi - 1);
                if (before_exit.compare(semi - 3, 3, "m=0") == 0) break;
                at = end + 2;
            }
            std::vector<uint8_t> png;
            uint32_t bits = 0;
            int count = 0;
            static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
            for (char ch : base64) {
                const size_t v = kAlphabet.find(ch);
                if (v == std::string::npos) continue;
                bits = bits << 6 | uint32_t(v);
                count += 6;
                if (count >= 8) {
                    count -= 8;
                    png.push_back(uint8_t(bits >> count));
                }
            }
            EXPECT_TRUE(std::string(png.begin(), png.end()) == plot_png) << "the kitty image is not the plot";
        } else {
            ASSERT_FALSE(plot_sixel.empty());
            EXPECT_EQ(before_exit.rfind("\033P"), before_exit.rfind(plot_sixel)) << "the last sixels are not the plot";
            EXPECT_NE(before_exit.rfind(plot_sixel), std::string::npos);
        }
    }
    if (master >= 0) close(master);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, SlowTerminal,
    ::testing::Values(
        Terminal{"kitty", "xterm-kitty",
                 "\033_Gi=31;OK\033\\\033P>|kitty(0.26.5)\033\\\033[6;20;10t\033[4;500;800t\033[?62;c",
                 GraphicsKind::kitty, 10, 20},
        Terminal{"xterm_vt340", "xterm",
                 "\033P>|XTerm(379)\033\\\033[6;13;6t\033[4;325;480t\033[?63;1;2;4;6;9;15;22c", GraphicsKind::sixel,
                 6, 13}),
    [](const ::testing::TestParamInfo<Terminal>& info) { return std::string(info.param.name); });

} // namespace
