// varno's entry: the command line of the process, standard output and error.
#include <unistd.h>

#include <iostream>

#include "varno/cli.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    varno::Io io{std::cout, std::cerr, isatty(STDERR_FILENO) == 1};
    const int status = varno::run(std::vector<std::string>(argv, argv + argc), io);
    std::cout.flush();
    return status;
}
