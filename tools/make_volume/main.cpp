// make_volume: writes a sample data volume for trying TELLUX without the CD.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "make_volume/volume_writer.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    volgen::VolumeSpec spec;
    std::string error;
    if (!volgen::parse_arguments(args, spec, &error)) {
        if (!error.empty()) std::fprintf(stderr, "make_volume: %s\n", error.c_str());
        std::fputs(volgen::kUsage, error.empty() ? stdout : stderr);
        return error.empty() ? 0 : 2;
    }
    const auto t0 = std::chrono::steady_clock::now();
    if (!volgen::write_volume(spec, &error)) {
        std::fprintf(stderr, "make_volume: %s\n", error.c_str());
        return 1;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("make_volume: volume written to %s in %.1f s\n", spec.dir.c_str(), s);
    return 0;
}
