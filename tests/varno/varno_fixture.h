// varno runs in the test process: a generated volume copied to a fresh
// directory, the command line as a list, standard output and error kept.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "make_volume/volume_writer.h"
#include "temp_dir.h"
#include "varno/cli.h"

namespace varnotest {

namespace fs = std::filesystem;

// Each test's directory, named for varno.
struct TempDir : test::TempDir {
    TempDir() : test::TempDir("varno-test") {}
};

inline std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The words of a day file, in file order: word w (0-based) of day d
// (1-based) is at (d - 1) * 5888 + w.
inline std::vector<int32_t> file_words(const fs::path& path) {
    const std::string b = slurp(path);
    std::vector<int32_t> w(b.size() / 4);
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = int32_t(uint32_t(uint8_t(b[4 * i])) | uint32_t(uint8_t(b[4 * i + 1])) << 8 |
                       uint32_t(uint8_t(b[4 * i + 2])) << 16 | uint32_t(uint8_t(b[4 * i + 3])) << 24);
    return w;
}

// Volumes generated once per test program, by what they hold.
inline fs::path generated_volume(const std::vector<int>& years, const std::vector<std::string>& observatories,
                                 const std::vector<int>& months) {
    static TempDir root;
    static std::map<std::string, fs::path> made;
    std::string key;
    for (int y : years) key += std::to_string(y) + ",";
    for (const auto& o : observatories) key += o + ",";
    for (int m : months) key += std::to_string(m) + ",";
    auto it = made.find(key);
    if (it != made.end()) return it->second;
    volgen::VolumeSpec spec;
    spec.dir = (root.path() / std::to_string(made.size())).string();
    spec.years = years;
    spec.observatories = observatories;
    spec.months = months;
    std::string error;
    if (!volgen::write_volume(spec, &error)) throw std::runtime_error(error);
    return made.emplace(key, spec.dir).first->second;
}

// A copy of a generated volume that a test may damage.
struct VolumeCopy {
    TempDir dir;
    explicit VolumeCopy(const std::vector<int>& years = {1989}, const std::vector<std::string>& obs = {"BOU"},
                        const std::vector<int>& months = {3}) {
        fs::copy(generated_volume(years, obs, months), dir.path(), fs::copy_options::recursive);
    }
    std::string str() const { return dir.str(); }
    fs::path file(const std::string& relative) const { return dir.path() / relative; }

    std::string read(const std::string& relative) const {
        std::ifstream in(file(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void write(const std::string& relative, const std::string& bytes) const {
        std::ofstream(file(relative), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::vector<int32_t> words(const std::string& relative) const { return file_words(file(relative)); }
    int32_t word(const std::string& relative, int day, int w) const {
        return words(relative)[size_t(day - 1) * 5888 + size_t(w)];
    }
    void set_word(const std::string& relative, int day, int w, int32_t v) const {
        std::string b = read(relative);
        const size_t at = size_t(day - 1) * 23552 + size_t(w) * 4;
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(uint32_t(v) >> (8 * i));
        write(relative, b);
    }
};

struct Result {
    int status = -1;
    std::string out, err;
};

inline Result run_varno(std::vector<std::string> args) {
    std::ostringstream out, err;
    varno::Io io{out, err, false};
    args.insert(args.begin(), "varno");
    Result r;
    r.status = varno::run(args, io);
    r.out = out.str();
    r.err = err.str();
    return r;
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace varnotest
