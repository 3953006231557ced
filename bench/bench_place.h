// What the varno benchmarks share: a generated volume in a temporary
// directory that lives as long as the benchmark does, and a stopwatch.
#pragma once
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "make_volume/volume_writer.h"
#include "tests/temp_dir.h"

namespace benchplace {

// ROOT/volume holds the years of the observatories (all thirteen when none
// are named); the rest of ROOT is the benchmark's.
class VolumeDir {
public:
    VolumeDir(const std::string& name, std::vector<int> years, std::vector<std::string> observatories = {})
        : dir_(name) {
        volgen::VolumeSpec spec;
        spec.dir = volume().string();
        spec.years = std::move(years);
        spec.observatories = std::move(observatories);
        std::string error;
        if (!volgen::write_volume(spec, &error)) throw std::runtime_error(error);
    }
    const std::filesystem::path& root() const { return dir_.path(); }
    std::filesystem::path volume() const { return dir_.path() / "volume"; }

private:
    test::TempDir dir_;
};

inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace benchplace
