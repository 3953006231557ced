#include "varno/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace varno {

namespace fs = std::filesystem;

namespace {

// A name beside the final one that no other run picks: hidden, with a
// random part, created exclusively.
std::FILE* create_temporary(const fs::path& final_path, std::string& temp_path) {
    static std::mt19937_64 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".varno-%08llx", static_cast<unsigned long long>(rng() & 0xFFFFFFFFu));
        temp_path = (final_path.parent_path() / ("." + final_path.filename().string() + suffix)).string();
        if (std::FILE* f = std::fopen(temp_path.c_str(), "wbx")) {
            note_temporary(temp_path.c_str());
            return f;
        }
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

bool rename_into_place(Io& io, const std::string& temp_path, const fs::path& final_path, bool force);

bool finish(Io& io, const std::string& temp_path, const fs::path& final_path, bool force) {
    const bool done = rename_into_place(io, temp_path, final_path, force);
    note_temporary(nullptr);
    return done;
}

bool rename_into_place(Io& io, const std::string& temp_path, const fs::path& final_path, bool force) {
    std::error_code ec;
    if (!force && fs::exists(final_path, ec)) {
        fs::remove(temp_path, ec);
        warn(io, final_path.string() + " exists (give --force to replace it)");
        return false;
    }
    // An old file goes first: a rename over it would make the file system
    // write the new one out at once (ext4 does), a day's file at a time.
    // The new file is complete either way.
    if (force) fs::remove(final_path, ec);
    fs::rename(temp_path, final_path, ec);
    if (ec) {
        warn(io, final_path.string() + ": " + ec.message());
        fs::remove(temp_path, ec);
        return false;
    }
    return true;
}

} // namespace

Output::Output(Io& io, std::string dir, bool force) : io_(io), dir_(std::move(dir)), force_(force) {}

std::string Output::path_of(const std::string& name) const {
    return to_stdout() ? "-" : (fs::path(dir_) / name).string();
}

bool Output::can_write(const std::vector<std::string>& names) {
    if (to_stdout()) return true;
    std::error_code ec;
    if (!dir_ready_) {
        if (fs::exists(dir_, ec) && !fs::is_directory(dir_, ec)) {
            warn(io_, dir_ + ": not a directory (--out)");
            return false;
        }
        fs::create_directories(dir_, ec);
        if (ec) {
            warn(io_, dir_ + ": " + ec.message() + " (--out)");
            return false;
        }
        dir_ready_ = true;
    }
    if (force_) return true;
    bool ok = true;
    for (const auto& name : names)
        if (fs::exists(fs::path(dir_) / name, ec)) {
            warn(io_, path_of(name) + " exists (give --force to replace it)");
            ok = false;
        }
    return ok;
}

bool Output::put(const std::string& name, const std::string& bytes) {
    if (to_stdout()) {
        io_.out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!io_.out) {
            warn(io_, "standard output: write failed");
            return false;
        }
        return true;
    }
    if (!can_write({})) return false;
    const std::string final_path = path_of(name);
    std::string temp_path;
    std::FILE* f = create_temporary(final_path, temp_path);
    if (!f) {
        warn(io_, final_path + ": " + std::strerror(errno));
        return false;
    }
    errno = 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        const int err = errno;
        std::error_code ec;
        fs::remove(temp_path, ec);
        note_temporary(nullptr);
        warn(io_, final_path + ": " + (err ? std::strerror(err) : "write failed"));
        return false;
    }
    return finish(io_, temp_path, final_path, force_);
}

bool Output::put_file(Io& io, const std::string& final_path, bool force,
                      const std::function<bool(const std::string& temp_path)>& write) {
    std::string temp_path;
    std::FILE* reserved = create_temporary(final_path, temp_path);
    if (!reserved) {
        warn(io, final_path + ": " + std::strerror(errno));
        return false;
    }
    std::fclose(reserved);
    errno = 0;
    if (!write(temp_path)) {
        const int err = errno;
        std::error_code ec;
        fs::remove(temp_path, ec);
        note_temporary(nullptr);
        warn(io, final_path + ": " + (err ? std::strerror(err) : "write failed"));
        return false;
    }
    return finish(io, temp_path, final_path, force);
}

} // namespace varno
