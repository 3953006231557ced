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

// Moves a complete temporary file to its final name; "" done, else why not
// (the temporary file is gone then).
std::string rename_into_place(const std::string& temp_path, const fs::path& final_path, bool force) {
    std::error_code ec;
    if (!force && fs::exists(final_path, ec)) {
        fs::remove(temp_path, ec);
        return final_path.string() + " exists (give --force to replace it)";
    }
    // An old file goes first: a rename over it would make the file system
    // write the new one out at once (ext4 does), a day's file at a time.
    // The new file is complete either way.
    if (force) fs::remove(final_path, ec);
    fs::rename(temp_path, final_path, ec);
    if (ec) {
        const std::string why = final_path.string() + ": " + ec.message();
        fs::remove(temp_path, ec);
        return why;
    }
    return {};
}

std::string finish_file(const std::string& temp_path, const fs::path& final_path, bool force) {
    std::string why = rename_into_place(temp_path, final_path, force);
    note_temporary(nullptr);
    return why;
}

// Writes bytes to a temporary file and renames it; "" done, else why not.
std::string write_whole(const std::string& final_path, const std::string& bytes, bool force) {
    std::string temp_path;
    std::FILE* f = create_temporary(final_path, temp_path);
    if (!f) return final_path + ": " + std::strerror(errno);
    errno = 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        const int err = errno;
        std::error_code ec;
        fs::remove(temp_path, ec);
        note_temporary(nullptr);
        return final_path + ": " + (err ? std::strerror(err) : "write failed");
    }
    return finish_file(temp_path, final_path, force);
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
    // One line however many there are (a month of days is 31 files).
    std::vector<std::string> there;
    for (const auto& name : names)
        if (fs::exists(fs::path(dir_) / name, ec)) there.push_back(name);
    if (there.size() == 1) warn(io_, path_of(there.front()) + " exists (give --force to replace it)");
    if (there.size() > 1)
        warn(io_, path_of(there.front()) + " and " + std::to_string(there.size() - 1) + " more of the files exist" +
                      " (give --force to replace them)");
    return there.empty();
}

Output::~Output() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (writer_.joinable()) writer_.join();
}

bool Output::put(const std::string& name, std::string bytes) {
    if (to_stdout()) {
        io_.out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!io_.out) {
            warn(io_, "standard output: write failed");
            return false;
        }
        return true;
    }
    if (!can_write({})) return false;
    if (tell_failures()) return false;
    if (!writer_.joinable()) writer_ = std::thread([this] { write_files(); });
    std::unique_lock lock(mutex_);
    // A few files ahead at most: memory stays small on a long export.
    changed_.wait(lock, [this] { return queue_.size() < 4 || failed_; });
    if (failed_) {
        lock.unlock();
        tell_failures();
        return false;
    }
    queue_.emplace_back(path_of(name), std::move(bytes));
    lock.unlock();
    changed_.notify_all();
    return true;
}

bool Output::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return (queue_.empty() && !writing_) || failed_; });
    lock.unlock();
    return !tell_failures();
}

bool Output::tell_failures() {
    std::vector<std::string> messages;
    bool failed;
    {
        std::lock_guard lock(mutex_);
        messages.swap(messages_);
        failed = failed_;
    }
    for (const auto& m : messages) warn(io_, m);
    return failed;
}

void Output::write_files() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !queue_.empty() || stop_; });
        if (queue_.empty() || failed_) {
            if (stop_ || failed_) return;
            continue;
        }
        auto [path, bytes] = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        lock.unlock();
        std::string why = write_whole(path, bytes, force_);
        lock.lock();
        writing_ = false;
        if (!why.empty()) {
            failed_ = true;
            messages_.push_back(std::move(why));
            queue_.clear();
        }
        changed_.notify_all();
    }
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
    const std::string why = finish_file(temp_path, final_path, force);
    if (!why.empty()) warn(io, why);
    return why.empty();
}

} // namespace varno
