#include "pc/host_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace hostfile {

namespace {

// The temporary files that exist and wait for their rename. Creating one and
// noting it, renaming one and forgetting it, and the removal at a signal all
// hold the same lock, so the signal's removal never misses a file that is
// being made and never removes one that was just renamed into place. Never
// destroyed: the signal thread may still want them while the process exits.
std::mutex& registry_lock() {
    static auto* lock = new std::mutex;
    return *lock;
}
std::vector<std::string>& registry() {
    static auto* files = new std::vector<std::string>;
    return *files;
}
void forget(const std::string& temp) {
    auto& files = registry();
    files.erase(std::remove(files.begin(), files.end(), temp), files.end());
}

std::atomic<StepHook> step_hook{nullptr};
void step(Step s, const std::string& file) {
    if (StepHook hook = step_hook.load()) hook(s, file);
}

std::string kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "no regular file";
}

std::string describe(int err) {
    if (err == EFBIG) return "the file would be larger than the file-size limit allows (ulimit -f)";
    return std::strerror(err);
}

std::string directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
std::string base_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "out/a.min is a FIFO, not a regular file: it is not replaced", or, when a
// link led there, "out/a.min leads to /dev/null, a character device, ...".
std::string refusal(const std::string& path, const std::string& file, mode_t mode) {
    const std::string what = kind_of(mode);
    if (file == path) return path + " is " + what + ", not a regular file: it is not replaced";
    return path + " leads to " + file + ", " + what + ", not a regular file: it is not replaced";
}

} // namespace

Destination destination_of(const std::string& path) {
    Destination d;
    if (path.empty()) {
        d.error = "no file name given";
        return d;
    }
    std::string current = path;
    for (int links = 0; links <= 40; ++links) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0) {
            if (errno == ENOENT) {
                d.file = current;   // a new file; its directory is looked at when it is made
                return d;
            }
            d.error = path + ": " + std::strerror(errno);
            return d;
        }
        if (S_ISREG(st.st_mode)) {
            d.file = current;
            d.exists = true;
            return d;
        }
        if (!S_ISLNK(st.st_mode)) {
            d.error = refusal(path, current, st.st_mode);
            return d;
        }
        std::vector<char> target(size_t(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = readlink(current.c_str(), target.data(), target.size());
        if (n < 0) {
            d.error = path + ": " + std::strerror(errno);
            return d;
        }
        const std::string to(target.data(), size_t(n));
        current = !to.empty() && to[0] == '/' ? to : directory_of(current) + "/" + to;
    }
    d.error = path + ": " + std::strerror(ELOOP);
    return d;
}

Replacement::Replacement(const std::string& path, Options options) : path_(path), options_(options) {
    const Destination d = destination_of(path);
    if (!d.error.empty()) {
        error_ = d.error;
        return;
    }
    if (d.exists && !options.replace) {
        refused_existing_ = true;
        error_ = path + " exists";
        return;
    }
    file_ = d.file;
    replacing_ = d.exists;
    struct stat old{};
    const bool keep_mode = d.exists && stat(file_.c_str(), &old) == 0;

    static std::mt19937_64 rng{std::random_device{}()};
    const std::string prefix = directory_of(file_) + "/." + base_of(file_) + "." + options.tag + "-";
    {
        std::lock_guard lock(registry_lock());
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "%08llx", static_cast<unsigned long long>(rng() & 0xFFFFFFFFu));
            const std::string temp = prefix + suffix;
            fd_ = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd_ >= 0) {
                temp_ = temp;
                registry().push_back(temp_);
            } else if (errno != EEXIST) {
                error_ = path + ": " + describe(errno);
                return;
            }
        }
    }
    if (fd_ < 0) {
        error_ = path + ": no free temporary name beside it";
        return;
    }
    // The new file keeps the permissions of the one it replaces.
    if (keep_mode) fchmod(fd_, old.st_mode & 07777);
    step(Step::created, file_);
}

Replacement::~Replacement() { remove_temporary(); }

void Replacement::remove_temporary() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (temp_.empty()) return;
    std::lock_guard lock(registry_lock());
    ::unlink(temp_.c_str());
    forget(temp_);
    temp_.clear();
}

void Replacement::fail(const std::string& what) {
    if (error_.empty()) error_ = path_ + ": " + what;
    remove_temporary();
}

bool Replacement::write(const void* data, size_t n) {
    if (!ok()) return false;
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t put = ::write(fd_, p, n);
        if (put < 0) {
            if (errno == EINTR) continue;
            fail(describe(errno));
            return false;
        }
        p += put;
        n -= size_t(put);
    }
    return true;
}

bool Replacement::flush() {
    if (!ok()) return false;
    if (flushed_) return true;
    if (replacing_ && ::fsync(fd_) != 0) {
        fail(describe(errno));
        return false;
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) {
        fail(describe(errno));
        return false;
    }
    flushed_ = true;
    step(Step::written, file_);
    return true;
}

bool Replacement::commit() {
    if (!flush()) return false;
    // What stands there may have changed while the file was written.
    struct stat st;
    if (lstat(file_.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            error_ = refusal(path_, file_, st.st_mode);
            remove_temporary();
            return false;
        }
        if (!options_.replace) {
            refused_existing_ = true;
            error_ = path_ + " exists";
            remove_temporary();
            return false;
        }
    }
    {
        std::lock_guard lock(registry_lock());
        int done;
        if (options_.replace) {
            // One rename over the old file: the name never lacks a whole file.
            done = ::rename(temp_.c_str(), file_.c_str());
        } else {
            done = ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, file_.c_str(), RENAME_NOREPLACE);
            if (done != 0 && (errno == EINVAL || errno == ENOSYS)) {
                // A file system without it: a hard link is refused just as
                // atomically when the name exists.
                done = ::link(temp_.c_str(), file_.c_str());
                if (done == 0) ::unlink(temp_.c_str());
            }
        }
        if (done != 0) {
            const int err = errno;
            ::unlink(temp_.c_str());
            forget(temp_);
            temp_.clear();
            if (err == EEXIST && !options_.replace) {
                refused_existing_ = true;
                error_ = path_ + " exists";
            } else {
                error_ = path_ + ": " + describe(err);
            }
            return false;
        }
        forget(temp_);
        temp_.clear();
    }
    step(Step::replaced, file_);
    return true;
}

bool replace_file(const std::string& path, std::string_view bytes, Options options, std::string* error,
                  bool* refused_existing) {
    return replace_file(
        path, [&](Replacement& r) { return r.write(bytes.data(), bytes.size()); }, options, error, refused_existing);
}

bool replace_file(const std::string& path, const std::function<bool(Replacement&)>& write, Options options,
                  std::string* error, bool* refused_existing) {
    Replacement r(path, options);
    if (r.ok()) {
        errno = 0;
        if (!write(r)) {
            const int err = errno;
            r.fail(err ? describe(err) : "write failed");
        } else {
            r.commit();
        }
    }
    if (refused_existing) *refused_existing = r.refused_existing();
    if (!r.ok() && error) *error = r.error();
    return r.ok();
}

namespace {
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2};

std::mutex& handler_lock() {
    static std::mutex m;
    return m;
}
std::function<void(int)>& ending_handler() {
    static std::function<void(int)> h;
    return h;
}
} // namespace

void set_ending_signal_handler(std::function<void(int)> handler) {
    std::lock_guard lock(handler_lock());
    ending_handler() = std::move(handler);
}

void remove_temporaries_on_signals() {
    static std::once_flag once;
    std::call_once(once, [] {
        ::signal(SIGXFSZ, SIG_IGN);
        sigset_t set;
        sigemptyset(&set);
        for (int s : kEndingSignals) sigaddset(&set, s);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        std::thread([set] {
            int s = 0;
            for (;;) {
                if (sigwait(&set, &s) != 0) continue;
                std::lock_guard lock(handler_lock());
                if (!ending_handler()) break;
                ending_handler()(s);
            }
            // Held to the end: no temporary file is made or renamed after this.
            registry_lock().lock();
            for (const std::string& temp : registry()) ::unlink(temp.c_str());
            registry().clear();
            // Ended by the signal itself, as without this thread.
            ::signal(s, SIG_DFL);
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, s);
            pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
            raise(s);
            _exit(128 + s);
        }).detach();
    });
}

void remove_temporaries() {
    std::lock_guard lock(registry_lock());
    for (const std::string& temp : registry()) ::unlink(temp.c_str());
    registry().clear();
}

void set_step_hook(StepHook hook) { step_hook.store(hook); }

} // namespace hostfile
