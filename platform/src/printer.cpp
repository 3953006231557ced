// The printer's host side: a file the bytes are appended to, or a command
// they are piped into.
#include "pc/printer.h"

#include <csignal>
#include <cstdio>

namespace pc {

HostPrinterSink::HostPrinterSink(std::string target) : target_(std::move(target)) {
    pipe_ = !target_.empty() && target_[0] == '|';
}

HostPrinterSink::~HostPrinterSink() {
    if (!fp_) return;
    auto* fp = static_cast<FILE*>(fp_);
    if (pipe_)
        pclose(fp);
    else
        std::fclose(fp);
}

void HostPrinterSink::write(const uint8_t* data, size_t n) {
    if (n == 0) return;
    if (!fp_) {
        // A print command that ends early must not take the program with it.
        if (pipe_) std::signal(SIGPIPE, SIG_IGN);
        fp_ = pipe_ ? popen(target_.c_str() + 1, "w") : std::fopen(target_.c_str(), "ab");
        if (!fp_) return; // a printer that is not there swallows the bytes
    }
    std::fwrite(data, 1, n, static_cast<FILE*>(fp_));
}

void HostPrinterSink::flush() {
    if (fp_) std::fflush(static_cast<FILE*>(fp_));
}

} // namespace pc
