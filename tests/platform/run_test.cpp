// The entry helper as a process sees it: what the program leaves for
// standard output and standard error reaches the real ones, in that order.
#include "pc/run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pc/screen_image.h"
#include "png_read.h"

namespace {

// Runs program_main through run_program headless, with no keys, standard
// output and standard error both going to one file; returns what it holds.
std::string run_headless(const std::function<void(pc::Machine&)>& program_main, int* status) {
    const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                      ("tellux-run-test-" + std::to_string(getpid()) + ".txt");
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved_in = dup(STDIN_FILENO), saved_out = dup(STDOUT_FILENO), saved_err = dup(STDERR_FILENO);
    const int null_in = open("/dev/null", O_RDONLY);
    const int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null_in, STDIN_FILENO);
    dup2(file, STDOUT_FILENO);
    dup2(file, STDERR_FILENO);
    setenv("TELLUX_DISPLAY", "headless", 1);
    *status = pc::run_program(program_main);
    unsetenv("TELLUX_DISPLAY");
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved_in, STDIN_FILENO);
    dup2(saved_out, STDOUT_FILENO);
    dup2(saved_err, STDERR_FILENO);
    for (int fd : {saved_in, saved_out, saved_err, null_in, file}) close(fd);
    std::ifstream in(out, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(out);
    return text;
}

TEST(RunProgram, StandardErrorFollowsTheExitLine) {
    int status = -1;
    const std::string shell = run_headless(
        [](pc::Machine& m) {
            // Left before the exit line is written, shown after it all the same.
            m.write_stderr("PROGRAM: the file and the day\n");
            m.write_stdout("EXIT LINE\r\n");
            m.end_program();
        },
        &status);
    EXPECT_EQ(status, 0);
    const size_t exit_line = shell.find("EXIT LINE\r\n");
    ASSERT_NE(exit_line, std::string::npos) << shell;
    EXPECT_EQ(shell.substr(exit_line), "EXIT LINE\r\nPROGRAM: the file and the day\n");
}

// A script run counts as a colour EGA unless the text-only PC is asked for,
// and leaves the last screen as a PNG when asked: here a graphics page.
TEST(RunProgram, HeadlessHasGraphicsAndLeavesAScreenshot) {
    struct Case {
        const char* graphics;   // TELLUX_GRAPHICS, nullptr: unset
        bool has_graphics;
    };
    const std::filesystem::path shot = std::filesystem::temp_directory_path() /
                                       ("tellux-run-test-" + std::to_string(getpid()) + ".png");
    for (const Case& c : {Case{nullptr, true}, Case{"none", false}, Case{"symbols", true}}) {
        if (c.graphics) setenv("TELLUX_GRAPHICS", c.graphics, 1);
        setenv("TELLUX_SCREENSHOT", shot.c_str(), 1);
        int status = -1;
        bool has_graphics = !c.has_graphics;
        run_headless(
            [&](pc::Machine& m) {
                has_graphics = m.front.has_graphics();
                m.set_video_mode(pc::kModeEga640x350);
                m.ega.set_pixel(0, 320, 175, 14);
            },
            &status);
        unsetenv("TELLUX_GRAPHICS");
        unsetenv("TELLUX_SCREENSHOT");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(has_graphics, c.has_graphics) << (c.graphics ? c.graphics : "unset");
        const pc::testing::PngFile png = pc::testing::read_png_file(shot.string());
        ASSERT_TRUE(png.ok);
        EXPECT_EQ(png.at(320, 175), 0xFFFF55u);
        EXPECT_EQ(png.at(321, 175), 0x000000u);
        std::filesystem::remove(shot);
    }
}

// A screenshot that cannot be written is said, and the run is no success.
TEST(RunProgram, ScreenshotNotWrittenIsAFailure) {
    setenv("TELLUX_SCREENSHOT", "/nonexistent-dir/shot.png", 1);
    int status = -1;
    const std::string shell = run_headless([](pc::Machine& m) { m.write_stdout("EXIT LINE\r\n"); }, &status);
    unsetenv("TELLUX_SCREENSHOT");
    EXPECT_EQ(status, 1);
    EXPECT_NE(shell.find("EXIT LINE"), std::string::npos) << shell;
    EXPECT_NE(shell.find("screenshot not written: /nonexistent-dir/shot.png: No such file or directory"),
              std::string::npos)
        << shell;
}

// A disc that cannot be read is told on standard error when the program
// ends, naming the drive, the image and what is wrong.
TEST(RunProgram, ADamagedDiscIsToldAtTheEnd) {
    const std::filesystem::path iso = std::filesystem::temp_directory_path() /
                                      ("tellux-run-test-" + std::to_string(getpid()) + ".iso");
    std::ofstream(iso, std::ios::binary) << std::string(40000, 'x');
    setenv("TELLUX_DRIVE_L", iso.c_str(), 1);
    int status = -1;
    const std::string shell = run_headless([](pc::Machine& m) { m.end_program(); }, &status);
    unsetenv("TELLUX_DRIVE_L");
    std::filesystem::remove(iso);
    EXPECT_EQ(status, 0);
    EXPECT_NE(shell.find(": drive L: " + iso.string() + ": not an ISO 9660 image: no volume descriptor at sector 16"),
              std::string::npos)
        << shell;
    EXPECT_EQ(shell.find("settings ignored"), std::string::npos) << shell;
}

// How a process running run_program headless ended: its exit status, or
// -signal when a signal ended it. `when` sends SIGTERM at one moment of the
// run: while the keys are read (before the program starts), while the
// program runs, or after run_program has returned (the process's last
// moments); `screenshot_fails` makes the run's own status 1.
enum class When { reading_keys, in_the_program, after_the_run };
int ended(When when, bool screenshot_fails) {
    int keys[2];
    if (pipe(keys) != 0) return -1000;
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        dup2(keys[0], STDIN_FILENO);
        std::clearerr(stdin);   // an earlier test's run read it to its end
        close(keys[1]);
        setenv("TELLUX_DISPLAY", "headless", 1);
        if (screenshot_fails) setenv("TELLUX_SCREENSHOT", "/nonexistent-dir/shot.png", 1);
        const int status = pc::run_program([when](pc::Machine& m) {
            if (when == When::in_the_program) raise(SIGTERM);
            m.write_stdout("EXIT LINE\r\n");
            m.keyboard.read();   // no key: the run ends here, or at the signal
        });
        if (when == When::after_the_run) raise(SIGTERM);
        _exit(status);
    }
    close(keys[0]);
    if (when == When::reading_keys) {
        // Until the child waits in read(0, ...) for its keys.
        const std::string syscall = "/proc/" + std::to_string(child) + "/syscall";
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string now;
        while (now.rfind("0 0x0 ", 0) != 0 && std::chrono::steady_clock::now() < give_up) {
            std::ifstream in(syscall);
            std::getline(in, now);
            sched_yield();
        }
        kill(child, SIGTERM);
        if (now.rfind("0 0x0 ", 0) != 0) {
            waitpid(child, nullptr, 0);
            return -2000;   // never seen reading its keys
        }
    }
    close(keys[1]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -1000;
}

// A SIGTERM ends a run with the status the run has, whenever it comes:
// before the program starts, while it runs, or in the process's last
// moments after the program ended.
TEST(RunProgram, ASignalAtAnyMomentEndsWithTheRunsStatus) {
    for (When when : {When::reading_keys, When::in_the_program, When::after_the_run})
        for (bool screenshot_fails : {false, true})
            EXPECT_EQ(ended(when, screenshot_fails), screenshot_fails ? 1 : 0)
                << "moment " << int(when) << (screenshot_fails ? ", no screenshot" : "");
}

} // namespace

