// varno's entry: the command line of the process, standard output and error.
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "varno/cli.h"
#include "varno/io.h"

namespace {

// Ctrl-C (or a kill) in the middle of a file: the temporary file goes, so
// nothing half written stays behind, under any name.
extern "C" void interrupted(int signal_number) {
    if (const char* path = varno::temporary_being_written()) unlink(path);
    _exit(128 + signal_number);
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGINT, interrupted);
    std::signal(SIGTERM, interrupted);
    std::signal(SIGHUP, interrupted);
    std::ios::sync_with_stdio(false);
    varno::Io io{std::cout, std::cerr, isatty(STDERR_FILENO) == 1};
    const int status = varno::run(std::vector<std::string>(argv, argv + argc), io);
    std::cout.flush();
    return status;
}
