// Writing a host file that may replace one already there, so that at every
// instant the name holds either the old file or the new one, whole:
//
//   - only a regular file (or a name that does not exist yet) is replaced;
//     a symbolic link is followed to the file it names, and that file is
//     replaced in its own directory, so the link stays a link; a directory,
//     FIFO, socket or device is refused with a message naming it;
//   - the bytes go to a hidden temporary file in the destination's own
//     directory and one rename puts the new file over the old one; the old
//     file is never removed first. When there is an old file, the new one
//     is flushed to the disk (fsync) before the rename, so not even a power
//     cut can lose both; a new name has nothing to lose and is not flushed
//     (an export of thousands of new files would wait on the disk for each);
//   - a temporary file that is not renamed into place is removed: on an
//     error, on destruction, and (with remove_temporaries_on_signals) on
//     SIGINT, SIGTERM, SIGHUP and the other signals that end a process.
//
// Nothing here knows the program that uses it: only the C++ library and
// POSIX.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace hostfile {

// What stands at a path a file is to be written to.
struct Destination {
    std::string file;      // where the new file goes: the path, or the file its links lead to
    bool exists = false;   // a regular file stands there now
    std::string error;     // set (naming the path) when nothing may be written there
};
// Follows symbolic links (relative ones from the link's own directory) to
// the file they name, whether or not it exists yet.
Destination destination_of(const std::string& path);

struct Options {
    bool replace = true;          // false: a file that exists is kept, and the replacement fails
    const char* tag = "part";     // the temporary file is ".NAME.<tag>-XXXXXXXX"
};

// One new file on its way to its name. Write through fd() (or open
// temp_path() yourself), then commit(). Without a commit, the temporary file
// is removed when the object goes.
class Replacement {
public:
    Replacement(const std::string& path, Options options = {});
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    bool ok() const { return error_.empty(); }
    // Why it failed, naming the file ("out/a.min: No space left on device").
    const std::string& error() const { return error_; }
    // It failed because a file exists and Options::replace was false.
    bool refused_existing() const { return refused_existing_; }

    const std::string& path() const { return path_; }        // as given
    const std::string& file() const { return file_; }        // where it goes (links followed)
    const std::string& temp_path() const { return temp_; }
    int fd() const { return fd_; }   // open for reading and writing

    // All n bytes, or false with error() set.
    bool write(const void* data, size_t n);
    // Flushes the whole file to the disk (fsync, when it replaces one) and
    // closes it; false (and
    // the temporary file removed) when that fails. commit() does it when it
    // was not done: it is apart for writers that flush several files at once
    // and rename them in their order.
    bool flush();
    // Flushes (when not done yet) and renames the file over the old one;
    // false (and the temporary file removed) when that fails.
    bool commit();
    // Fails the replacement on the caller's word (a writer that failed): the
    // temporary file goes, error() says what.
    void fail(const std::string& what);

private:
    void remove_temporary();

    std::string path_, file_, temp_, error_;
    Options options_;
    int fd_ = -1;
    bool flushed_ = false;
    bool replacing_ = false;   // a regular file stands at the name now
    bool refused_existing_ = false;
};

// The whole file at once. False with *error set (naming the file) when it
// could not be written.
bool replace_file(const std::string& path, std::string_view bytes, Options options, std::string* error,
                  bool* refused_existing = nullptr);
// A writer of its own (a PNG library, an image writer): `write` gets the
// replacement while it is still a temporary file and says whether it wrote
// it. errno, when the writer leaves one, goes into the message.
bool replace_file(const std::string& path, const std::function<bool(Replacement&)>& write, Options options,
                  std::string* error, bool* refused_existing = nullptr);

// Takes SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1 and SIGUSR2 on a
// thread of its own: it removes every temporary file still waiting for its
// rename and ends the process as the signal would have. SIGXFSZ is ignored,
// so a file-size limit (ulimit -f) makes a write fail with EFBIG, told as a
// write error naming the file. Call it at the start of main, before any
// other thread starts (threads inherit the blocked signals; so do programs
// started with exec, which must unblock them first).
void remove_temporaries_on_signals();
// While a handler is set, an ending signal goes to it (on that thread)
// instead of ending the process: for a command that stops cleanly by
// itself. Pass nullptr to end that; it returns once no call is under way.
void set_ending_signal_handler(std::function<void(int)> handler);
// The same removal, for a program's own way out (not from a signal handler).
void remove_temporaries();

// Steps of a replacement, for tests that stop a run at a chosen point.
enum class Step {
    created,    // the temporary file exists, empty
    written,    // the temporary file holds the whole new file, flushed; not yet renamed
    replaced,   // the rename is done
};
using StepHook = void (*)(Step step, const std::string& file);
void set_step_hook(StepHook hook);

} // namespace hostfile
