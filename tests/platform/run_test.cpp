// The entry helper as a process sees it: what the program leaves for
// standard output and standard error reaches the real ones, in that order.
#include "pc/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

} // namespace
