#include "varno/output.h"

#include <sys/stat.h>

#include <filesystem>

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
    // Files that exist: one line however many there are (a month of days is
    // 31 files).
    std::vector<std::string> there;
    for (const auto& name : names) {
        const std::string path = path_of(name);
        const hostfile::Destination d = hostfile::destination_of(path);
        std::string refused;
        if (!d.error.empty()) refused = d.error;
        else if (volume_.holds(d.file)) refused = volume_.refusal(path);
        else if (d.exists && !force_) there.push_back(path);
        if (!refused.empty()) {
            warn(io_, refused);
            ok = false;
        }
    }
    if (there.size() == 1) warn(io_, exists_message(there.front()));
    if (there.size() > 1)
        warn(io_, there.front() + " and " + std::to_string(there.size() - 1) + " more of the files exist" +
                      " (give --force to replace them)");
    return ok && there.empty();
}

struct Output::Job {
    std::string path, bytes;
    bool taken = false;    // a writer has it
    bool flushed = false;  // whole on the disk, waiting for its turn
    std::string why;       // it failed
    std::unique_ptr<hostfile::Replacement> file;
};

namespace {
// Writers at once: enough to keep a disk's queue of flushes full (most of
// their time is spent waiting for the disk).
constexpr size_t kMaxWriters = 16;
// Bytes handed over and not yet written, at most (one file more may be).
constexpr size_t kMaxBytesAhead = size_t(64) << 20;
} // namespace

Output::~Output() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    work_.notify_all();
    for (auto& w : writers_) w.join();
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
    std::unique_lock lock(mutex_);
    // A few files ahead of the writers at most: memory stays small on a
    // long export.
    done_.wait(lock, [this] {
        return (jobs_.size() < kMaxWriters + 4 && (bytes_ahead_ < kMaxBytesAhead || jobs_.empty())) || failed_;
    });
    if (failed_) {
        lock.unlock();
        tell_failures();
        return false;
    }
    auto job = std::make_shared<Job>();
    job->path = path_of(name);
    job->bytes = std::move(bytes);
    bytes_ahead_ += job->bytes.size();
    jobs_.push_back(std::move(job));
    size_t waiting = 0;
    for (const auto& j : jobs_) waiting += j->taken ? 0 : 1;
    if (writers_.size() < kMaxWriters && waiting > writers_.size() - size_t(working_))
        writers_.emplace_back([this] { write_files(); });
    lock.unlock();
    work_.notify_one();
    return true;
}

bool Output::finish() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return jobs_.empty() || failed_; });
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

// The temporary file of a job, written and flushed; nullptr and `why` when
// that failed.
std::unique_ptr<hostfile::Replacement> Output::write_flushed(const Job& job, std::string& why) const {
    const hostfile::Destination d = hostfile::destination_of(job.path);
    if (d.error.empty() && volume_.holds(d.file)) {
        why = volume_.refusal(job.path);
        return nullptr;
    }
    auto file = std::make_unique<hostfile::Replacement>(job.path, hostfile::Options{force_, kTemporaryTag});
    if (file->ok() && file->write(job.bytes.data(), job.bytes.size())) file->flush();
    if (file->ok()) return file;
    why = file->refused_existing() ? exists_message(job.path) : file->error();
    return nullptr;
}

void Output::rename_in_order() {
    while (!jobs_.empty() && !failed_) {
        Job& front = *jobs_.front();
        if (!front.why.empty()) {
            failed_ = true;
            messages_.push_back(front.why);
        } else if (!front.flushed) {
            return;
        } else if (!front.file->commit()) {
            failed_ = true;
            messages_.push_back(front.file->refused_existing() ? exists_message(front.path) : front.file->error());
        }
        jobs_.pop_front();
    }
    // After a failure no file is renamed: the ones waiting go (their
    // temporary files with them), and the writers busy now drop theirs.
    if (failed_) jobs_.clear();
}

void Output::write_files() {
    std::unique_lock lock(mutex_);
    for (;;) {
        std::shared_ptr<Job> job;
        work_.wait(lock, [&] {
            for (const auto& j : jobs_)
                if (!j->taken) {
                    job = j;
                    return true;
                }
            return stop_ || failed_;
        });
        if (!job) return;
        job->taken = true;
        ++working_;
        lock.unlock();
        std::string why;
        std::unique_ptr<hostfile::Replacement> file = write_flushed(*job, why);
        const size_t written = job->bytes.size();
        job->bytes = std::string();
        lock.lock();
        --working_;
        bytes_ahead_ -= written;
        job->file = std::move(file);
        job->why = std::move(why);
        if (job->why.empty()) job->flushed = true;
        rename_in_order();
        // Only the one handing files over waits for this; after a failure
        // the idle writers end too.
        done_.notify_all();
        if (failed_) work_.notify_all();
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
