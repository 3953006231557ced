// A month or K-index file that is no regular file (here a FIFO, which an
// open for reading would wait on for ever) is never opened: it counts as a
// file missing from the volume.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/main_loop.h"
#include "tellux_test.h"

using namespace telluxtest;
namespace fs = std::filesystem;

namespace {

// Ends the test program if the run hangs instead of letting it wait for ever.
struct Watchdog {
    Watchdog() { alarm(60); }
    ~Watchdog() { alarm(0); }
};

TEST(NotAFile, AFifoOnTheVolumeIsAMissingFile) {
    const struct {
        const char* file;
        int mode;
        const char* title;
    } cases[] = {
        {"BOU89JAN.bin", 4, " MISSING DATA FILE "},
        {"BOU89JAN.bin", 6, " MISSING DATA FILE "},
        {"BOU89K.dka", 3, " MISSING K-INDEX FILE "},
    };
    for (const auto& k : cases) {
        Session run;
        ASSERT_TRUE(run.add_volume({1989}, {"BOU"}, {1}));
        const fs::path path = run.pc.dir('L') / "MAG1989" / "BOU" / k.file;
        ASSERT_TRUE(fs::remove(path)) << k.file;
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << k.file;
        run.select(1989, "BOU", "Boulder, CO", 0, 5, 0, 6);
        bool told = false;
        run.pc.front.on_present = [&](const pc::Machine& m) {
            for (int r = 1; r <= 25; ++r)
                if (pc::screen_row(m, r).find(k.title) != std::string::npos) told = true;
        };
        run.press_on_read({key::kEnter});   // at the message
        int result = 99;
        Watchdog watchdog;
        ASSERT_TRUE(run.call([&] { result = tellux::run_text_mode(run.t(), k.mode); })) << k.file << run.dump();
        EXPECT_EQ(result, -1) << k.file;
        EXPECT_TRUE(told) << k.file;
        EXPECT_TRUE(fs::is_empty(run.pc.dir('C'))) << k.file;   // no output file was asked for
    }
}

} // namespace
