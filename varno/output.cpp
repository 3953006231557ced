#include "varno/output.h"

#include <sys/stat.h>

#include <filesystem>

#include "varno/replace_file.h"

namespace varno {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTemporaryTag = "varno";

std::string exists_message(const std::string& path) { return path + " exists (give --force to replace it)"; }

} // namespace

Output::VolumeGuard::VolumeGuard(const std::string& volume) : volume_(volume) {
    struct stat st;
    if (volume.empty() || ::stat(volume.c_str(), &st) != 0) return;
    known_ = true;
    device_ = st.st_dev;
    inode_ = st.st_ino;
}

bool Output::VolumeGuard::holds(const std::string& path) const {
    if (!known_) return false;
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec) return false;
    // Links in the part that exists are resolved; the rest is new names.
    const fs::path resolved = fs::weakly_canonical(p, ec);
    if (!ec) p = resolved;
    for (;;) {
        struct stat st;
        if (::stat(p.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_) return true;
        const fs::path parent = p.parent_path();
        if (parent == p || parent.empty()) return false;
        p = parent;
    }
}

std::string Output::VolumeGuard::refusal(const std::string& path) const {
    return path + " is inside the volume " + volume_ + ": varno never writes the volume";
}

// Writes bytes to a temporary file and renames it over the final name; ""
// done, else why not.
std::string Output::write_whole(const std::string& path, const std::string& bytes) const {
    const hostfile::Destination d = hostfile::destination_of(path);
    if (d.error.empty() && volume_.holds(d.file)) return volume_.refusal(path);
    std::string error;
    bool refused = false;
    if (hostfile::replace_file(path, bytes, {force_, kTemporaryTag}, &error, &refused)) return {};
    return refused ? exists_message(path) : error;
}

Output::Output(Io& io, std::string dir, bool force, const std::string& volume)
    : io_(io), dir_(std::move(dir)), force_(force), volume_(volume) {}

std::string Output::path_of(const std::string& name) const {
    return to_stdout() ? "-" : (fs::path(dir_) / name).string();
}

bool Output::can_write(const std::vector<std::string>& names) {
    if (to_stdout()) return true;
    std::error_code ec;
    if (!dir_ready_) {
        if (volume_.holds(dir_)) {
            warn(io_, "--out " + volume_.refusal(dir_));
            return false;
        }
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
    bool ok = true;
    for (const auto& name : names) {
        const std::string path = path_of(name);
        const hostfile::Destination d = hostfile::destination_of(path);
        std::string refused;
        if (!d.error.empty()) refused = d.error;
        else if (volume_.holds(d.file)) refused = volume_.refusal(path);
        else if (d.exists && !force_) refused = exists_message(path);
        if (!refused.empty()) {
            warn(io_, refused);
            ok = false;
        }
    }
    return ok;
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
        std::string why = write_whole(path, bytes);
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
                      const std::function<bool(const std::string& temp_path)>& write, const std::string& volume) {
    const VolumeGuard guard(volume);
    const hostfile::Destination d = hostfile::destination_of(final_path);
    if (d.error.empty() && guard.holds(d.file)) {
        warn(io, guard.refusal(final_path));
        return false;
    }
    std::string error;
    bool refused = false;
    if (hostfile::replace_file(
            final_path, [&](hostfile::Replacement& r) { return write(r.temp_path()); }, {force, kTemporaryTag}, &error,
            &refused))
        return true;
    warn(io, refused ? exists_message(final_path) : error);
    return false;
}

} // namespace varno
