// make_volume: writes a sample data volume for trying TELLUX without the CD.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <filesystem>

#include <stdlib.h>

#include "make_volume/iso_image.h"
#include "make_volume/volume_writer.h"
#include "pc/host_file.h"

int main(int argc, char** argv) {
    // An image cut short by Ctrl-C leaves no temporary file beside it.
    hostfile::remove_temporaries_on_signals();
    std::vector<std::string> args(argv + 1, argv + argc);
    volgen::VolumeSpec spec;
    volgen::ImageSpec image;
    std::string error;
    if (!volgen::parse_arguments(args, spec, image, &error)) {
        if (!error.empty()) std::fprintf(stderr, "make_volume: %s\n", error.c_str());
        std::fputs(volgen::kUsage, error.empty() ? stdout : stderr);
        return error.empty() ? 0 : 2;
    }
    const auto t0 = std::chrono::steady_clock::now();
    // Only an image asked for: the tree is made in a scratch directory.
    std::string scratch;
    if (spec.dir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "make_volume-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "make_volume: cannot make a scratch directory in %s\n",
                         std::filesystem::temp_directory_path().c_str());
            return 1;
        }
        scratch = spec.dir = pattern;
    }
    bool ok = volgen::write_volume(spec, &error);
    if (ok && !image.iso.empty()) {
        // The CD's label makes TELLUX offer 1985-1989 whatever the disc holds:
        // only a disc of those five years may carry it.
        const bool cd_years = volgen::holds_the_cd_years(spec.dir);
        if (!image.label_given) image.label = cd_years ? volgen::kCdLabel : "DEMO_VOL";
        if (image.label == volgen::kCdLabel && !cd_years) {
            error = std::string("--label ") + volgen::kCdLabel +
                    " is the CD's: TELLUX would offer the years 1985-1989, and this volume holds others"
                    " (give --years 1985-1989, or another label)";
            ok = false;
        }
    }
    if (ok && !image.iso.empty()) ok = volgen::write_iso_image(spec.dir, image.iso, image.label, &error);
    if (!scratch.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
    if (!ok) {
        std::fprintf(stderr, "make_volume: %s\n", error.c_str());
        return 1;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (scratch.empty()) std::printf("make_volume: volume written to %s in %.1f s\n", spec.dir.c_str(), s);
    if (!image.iso.empty())
        std::printf("make_volume: image %s (volume %s) written in %.1f s\n", image.iso.c_str(), image.label.c_str(), s);
    return 0;
}
