// The printer's host side: a file the bytes are appended to, or a command
// they are piped into.
#include "pc/printer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace pc {

HostPrinterSink::HostPrinterSink(std::string target) : target_(std::move(target)) {
    pipe_ = !target_.empty() && target_[0] == '|';
}

HostPrinterSink::~HostPrinterSink() { close(); }

void HostPrinterSink::close() {
    if (!fp_) return;
    auto* fp = static_cast<FILE*>(fp_);
    fp_ = nullptr;
    const int status = pipe_ ? pclose(fp) : std::fclose(fp);
    if (status != 0 && problem_.empty())
        problem_ = pipe_ ? "the print command " + target_.substr(1) + " failed"
                         : "cannot write all printer bytes to " + target_;
}

void HostPrinterSink::write(const uint8_t* data, size_t n) {
    if (n == 0) return;
    if (!fp_) {
        // A print command that ends early must not take the program with it.
        if (pipe_) std::signal(SIGPIPE, SIG_IGN);
        fp_ = pipe_ ? popen(target_.c_str() + 1, "w") : std::fopen(target_.c_str(), "ab");
        if (!fp_) { // a printer that is not there swallows the bytes
            if (problem_.empty())
                problem_ = std::string(pipe_ ? "cannot start the print command " : "cannot open the printer file ") +
                           (pipe_ ? target_.substr(1) : target_) + ": " + std::strerror(errno);
            return;
        }
    }
    if (std::fwrite(data, 1, n, static_cast<FILE*>(fp_)) != n && problem_.empty())
        problem_ = "cannot write all printer bytes to " + (pipe_ ? target_.substr(1) : target_) + ": " +
                   std::strerror(errno);
}

void HostPrinterSink::flush() {
    if (fp_) std::fflush(static_cast<FILE*>(fp_));
}

} // namespace pc
