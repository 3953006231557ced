// Where a command's output goes: data on `out`, messages on `err`, and
// whether `err` is a terminal (only then is a progress bar drawn).
#pragma once
#include <chrono>
#include <ostream>
#include <string>

namespace varno {

struct Io {
    std::ostream& out;
    std::ostream& err;
    bool err_is_terminal = false;
};

// One-line messages on standard error, "varno: ..." in front.
void warn(Io& io, const std::string& text);

// A progress bar on standard error for work that takes longer than about
// half a second, drawn only on a terminal, redrawn at most ten times a
// second and wiped when the work ends.
class Progress {
public:
    Progress(Io& io, long total, std::string what);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    void step(long n = 1);
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    Io& io_;
    long total_, done_ = 0;
    std::string what_;
    Clock::time_point started_, drawn_;
    bool shown_ = false;
};

} // namespace varno
