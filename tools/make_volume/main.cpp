#include <cstdio>
#include <string>

#include "make_volume/volume_writer.h"

int main() {
    std::string error;
    volgen::VolumeSpec spec;
    if (!volgen::write_volume(spec, &error)) {
        std::fprintf(stderr, "make_volume: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
