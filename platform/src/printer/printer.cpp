// The printer's host side: a file the bytes are appended to, or a command
// they are piped into, written through at once; and the faults the program
// is told of.
#include "pc/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace pc {

namespace {

constexpr size_t kKeptOutput = 512;   // the tail of a command's messages
constexpr int kJobEndWaitMs = 2000;   // how long the end of a job waits for its command
constexpr int kWaitStepMs = 10;

std::string last_line(const std::string& text) {
    size_t end = text.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) return {};
    size_t start = text.find_last_of("\r\n", end);
    start = start == std::string::npos ? 0 : start + 1;
    return text.substr(start, end + 1 - start);
}

} // namespace

HostPrinterSink::HostPrinterSink(std::string target) : target_(std::move(target)) {
    pipe_ = !target_.empty() && target_[0] == '|';
    // A reader that goes away (a print command that ends early, a FIFO's
    // reader) must give a write error, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
}

HostPrinterSink::~HostPrinterSink() { close(); }

void HostPrinterSink::fail(std::string problem) {
    failed_ = true;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!commands_.empty()) commands_.back().job_failed = true;
    faults_.push_back(std::move(problem));
}

std::string HostPrinterSink::take_fault() {
    if (faults_.empty()) return {};
    std::string f = std::move(faults_.front());
    faults_.pop_front();
    return f;
}

void HostPrinterSink::open_target() {
    if (!pipe_) {
        // Never blocks: a FIFO nobody reads is refused instead of waited for.
        fd_ = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            if (errno == ENXIO)
                fail("nothing reads the printer file " + target_);
            else
                fail("cannot open the printer file " + target_ + ": " + std::strerror(errno));
            return;
        }
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        return;
    }
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        fail("cannot start the print command " + command_name() + ": " + std::strerror(errno));
        return;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        const int e = errno;
        ::close(in[0]);
        ::close(in[1]);
        fail("cannot start the print command " + command_name() + ": " + std::strerror(e));
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);   // ignored here (a file-size limit is a write error), not in the command
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::string command = command_name();
    char sh[] = "/bin/sh", dash_c[] = "-c";
    char* argv[] = {sh, dash_c, command.data(), nullptr};
    pid_t pid = -1;
    const int e = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(in[0]);
    ::close(out[1]);
    if (e != 0) {
        ::close(in[1]);
        ::close(out[0]);
        fail("cannot start the print command " + command + ": " + std::strerror(e));
        return;
    }
    // Both ends ours never block: a command that writes much while we
    // write to it must not leave the two of us waiting for each other.
    fcntl(in[1], F_SETFL, fcntl(in[1], F_GETFL) | O_NONBLOCK);
    fcntl(out[0], F_SETFL, fcntl(out[0], F_GETFL) | O_NONBLOCK);
    fd_ = in[1];
    Command c;
    c.pid = pid;
    c.output_fd = out[0];
    commands_.push_back(std::move(c));
}

void HostPrinterSink::drain_output() {
    char buf[4096];
    for (Command& c : commands_) {
        while (c.output_fd >= 0) {
            const ssize_t n = ::read(c.output_fd, buf, sizeof buf);
            if (n > 0) {
                c.output.append(buf, size_t(n));
                if (c.output.size() > kKeptOutput) c.output.erase(0, c.output.size() - kKeptOutput);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                if (n == 0) { // all its writers are gone
                    ::close(c.output_fd);
                    c.output_fd = -1;
                }
                break;
            }
        }
    }
}

void HostPrinterSink::end_command(Command& c, int status, bool current) {
    drain_output();
    if (c.output_fd >= 0) ::close(c.output_fd);
    c.output_fd = -1;
    std::string problem;
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        problem = "the print command " + command_name() + " failed (exit status " +
                  std::to_string(WEXITSTATUS(status)) + ")";
    else if (WIFSIGNALED(status))
        problem = "the print command " + command_name() + " was ended by signal " + std::to_string(WTERMSIG(status));
    else if (current)
        problem = "the print command " + command_name() + " ended before the printout did";
    if (problem.empty()) return;
    if (const std::string line = last_line(c.output); !line.empty()) problem += ": " + line;
    if (current)
        fail(problem);
    else if (!c.job_failed)
        faults_.push_back(problem);
}

void HostPrinterSink::reap() {
    for (size_t i = 0; i < commands_.size();) {
        int status = 0;
        const pid_t r = waitpid(commands_[i].pid, &status, WNOHANG);
        if (r == commands_[i].pid || (r < 0 && errno == ECHILD)) {
            if (r < 0) status = 0;
            // The current job's command ending while it still has input is an early end.
            end_command(commands_[i], status, i + 1 == commands_.size() && fd_ >= 0);
            commands_.erase(commands_.begin() + long(i));
        } else if (r < 0 && errno == EINTR) {
            continue;
        } else {
            ++i;
        }
    }
}

void HostPrinterSink::write(const uint8_t* data, size_t n) {
    if (n == 0) return;
    if (pipe_) {
        drain_output();
        reap();
    }
    if (failed_) return;
    if (fd_ < 0) open_target();
    while (n > 0 && fd_ >= 0) {
        const ssize_t w = ::write(fd_, data, n);
        if (w > 0) {
            data += w;
            n -= size_t(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno == EAGAIN && pipe_) {
            // The command is busy: wait until it reads, taking what it says meanwhile.
            Command& c = commands_.back();
            pollfd fds[2] = {{fd_, POLLOUT, 0}, {c.output_fd, POLLIN, 0}};
            poll(fds, c.output_fd >= 0 ? 2 : 1, -1);
            drain_output();
            continue;
        }
        const int e = w < 0 ? errno : ENOSPC;
        if (pipe_ && e == EPIPE) {
            // It stopped reading: say how it ended, if it ends soon.
            Command& c = commands_.back();
            for (int waited = 0; waited < kJobEndWaitMs; waited += kWaitStepMs) {
                drain_output();
                int status = 0;
                if (waitpid(c.pid, &status, WNOHANG) == c.pid) {
                    end_command(c, status, true);
                    commands_.pop_back();
                    return;
                }
                pollfd fd{c.output_fd, POLLIN, 0};
                poll(&fd, c.output_fd >= 0 ? 1 : 0, kWaitStepMs);
            }
            fail("the print command " + command_name() + " stopped reading the printout");
            return;
        }
        fail((pipe_ ? "cannot write to the print command " + command_name() : "cannot write to the printer file " + target_) +
             ": " + std::strerror(e));
    }
}

void HostPrinterSink::end_job() {
    const bool had_input = fd_ >= 0;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    failed_ = false;
    if (!pipe_ || commands_.empty()) return;
    if (had_input) {
        // The command has all of the job now; most end at once.
        Command& c = commands_.back();
        for (int waited = 0; waited < kJobEndWaitMs; waited += kWaitStepMs) {
            drain_output();
            int status = 0;
            if (waitpid(c.pid, &status, WNOHANG) == c.pid) {
                end_command(c, status, false);
                commands_.pop_back();
                break;
            }
            pollfd fd{c.output_fd, POLLIN, 0};
            poll(&fd, c.output_fd >= 0 ? 1 : 0, kWaitStepMs);
        }
    }
    drain_output();
    reap();
}

void HostPrinterSink::close() {
    end_job();
    while (!commands_.empty()) {
        reap();
        std::vector<pollfd> fds;
        for (const Command& c : commands_)
            if (c.output_fd >= 0) fds.push_back({c.output_fd, POLLIN, 0});
        poll(fds.data(), fds.size(), kWaitStepMs);
        drain_output();
    }
}

void MemoryPrinterSink::write(const uint8_t* data, size_t n) {
    if (fault.empty()) {
        bytes.insert(bytes.end(), data, data + n);
    } else if (!fault_told_) {
        fault_told_ = true;
        fault_pending_ = true;
    }
}

std::string MemoryPrinterSink::take_fault() {
    if (!fault_pending_) return {};
    fault_pending_ = false;
    return fault;
}

void Printer::tell_faults() {
    for (std::string fault = sink_.take_fault(); !fault.empty(); fault = sink_.take_fault()) {
        bool told = false;
        if (handler_ && !telling_) {
            telling_ = true;
            struct Done {
                bool& flag;
                ~Done() { flag = false; }
            } done{telling_};
            told = handler_(fault);
        }
        if (!told) untold_.push_back(std::move(fault));
    }
}

std::vector<std::string> Printer::take_untold_faults() {
    std::vector<std::string> out;
    out.swap(untold_);
    return out;
}

} // namespace pc
