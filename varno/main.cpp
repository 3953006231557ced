// varno's entry: the command line of the process, standard output and error.
#include <unistd.h>

#include <iostream>

#include "varno/cli.h"
#include "varno/io.h"
#include "pc/host_file.h"

int main(int argc, char** argv) {
    // Ctrl-C, a kill or a hang-up in the middle of a file: its temporary
    // file goes, so nothing half written stays behind under any name; a
    // file-size limit is a write error like a full disk.
    hostfile::remove_temporaries_on_signals();
    std::ios::sync_with_stdio(false);
    varno::Io io{std::cout, std::cerr, isatty(STDERR_FILENO) == 1};
    const int status = varno::run(std::vector<std::string>(argv, argv + argc), io);
    std::cout.flush();
    return status;
}
