// Small helpers for the DOS tests: host files in a test drive.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace pc::test {

inline void write_host_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_host_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace pc::test
