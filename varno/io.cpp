#include "varno/io.h"

#include <algorithm>

#include <fmt/format.h>

namespace varno {

void warn(Io& io, const std::string& text) { io.err << "varno: " << text << '\n'; }

Progress::Progress(Io& io, long total, std::string what)
    : io_(io), total_(std::max(total, 1L)), what_(std::move(what)), started_(Clock::now()), drawn_(started_) {}

Progress::~Progress() { finish(); }

void Progress::step(long n) {
    done_ += n;
    if (!io_.err_is_terminal) return;
    const auto now = Clock::now();
    if (now - started_ < std::chrono::milliseconds(500)) return;
    if (shown_ && now - drawn_ < std::chrono::milliseconds(100) && done_ < total_) return;
    drawn_ = now;
    shown_ = true;
    constexpr int kWidth = 30;
    const long percent = std::min(100L, done_ * 100 / total_);
    const int filled = int(percent * kWidth / 100);
    io_.err << fmt::format("\r{} [{}{}] {:3}%", what_, std::string(size_t(filled), '#'),
                           std::string(size_t(kWidth - filled), ' '), percent)
            << std::flush;
}

void Progress::finish() {
    if (!shown_) return;
    // Wipe the bar so that the next message starts on a clean line.
    io_.err << '\r' << std::string(what_.size() + 40, ' ') << '\r' << std::flush;
    shown_ = false;
}

} // namespace varno
