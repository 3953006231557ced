// The printer: PRN and the BIOS port of LPT1 reach the same byte sink, in
// call order, every byte unchanged and at once (nothing is held back).
//
// A printout is a job: it ends when the program waits for a key (or says so
// with end_job). A sink that fails (a file that cannot be opened, a full
// device, a print command that is not there or ends early) reports the
// fault once and drops the rest of that job's bytes; the next job tries
// the target afresh.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace pc {

class PrinterSink {
public:
    virtual ~PrinterSink() = default;
    virtual void write(const uint8_t* data, size_t n) = 0;
    virtual void flush() {}
    // The job is over: a print command gets the end of its input and is
    // waited for (briefly), a file is closed.
    virtual void end_job() {}
    // The oldest fault not yet taken, in words for the user; empty if none.
    virtual std::string take_fault() { return {}; }
};

// Appends to a host file, or pipes into a shell command ("|lpr"), one
// command run per job. What the command writes on its standard output or
// error is kept (never shown on the PC's screen); its last line names the
// fault when the command fails.
class HostPrinterSink : public PrinterSink {
public:
    explicit HostPrinterSink(std::string target);
    ~HostPrinterSink() override;
    HostPrinterSink(const HostPrinterSink&) = delete;
    HostPrinterSink& operator=(const HostPrinterSink&) = delete;
    void write(const uint8_t* data, size_t n) override;
    void end_job() override;
    std::string take_fault() override;
    // Ends the job and waits for every command started, however long it
    // takes (the program's end); the destructor does it too.
    void close();

private:
    void open_target();
    void fail(std::string problem);
    void reap();                   // commands that ended: their status
    void drain_output();           // the commands' messages, so they never block on them
    std::string command_name() const { return target_.substr(1); }
    struct Command {
        pid_t pid = -1;
        int output_fd = -1;        // the read end of its standard output and error
        std::string output;        // the last bytes it wrote there
        bool job_failed = false;   // its job already reported a fault
    };
    // Reports how it ended (current: the job's command, its input still open).
    void end_command(Command& c, int status, bool current);

    std::string target_;
    bool pipe_ = false;
    int fd_ = -1;                  // the open file, or the command's input
    bool failed_ = false;          // the job failed: its bytes are dropped
    std::vector<Command> commands_; // the current job's command last; earlier ones still running
    std::deque<std::string> faults_;
};

// For tests: keeps the bytes; with fault set it takes none and reports the
// fault once a job.
class MemoryPrinterSink : public PrinterSink {
public:
    void write(const uint8_t* data, size_t n) override;
    void end_job() override { fault_told_ = false; ++jobs_ended; }
    std::string take_fault() override;
    std::vector<uint8_t> bytes;
    std::string fault;
    int jobs_ended = 0;

private:
    bool fault_told_ = false, fault_pending_ = false;
};

class Printer {
public:
    explicit Printer(PrinterSink& sink) : sink_(sink) {}
    void write(const void* data, size_t n) {
        sink_.write(static_cast<const uint8_t*>(data), n);
        tell_faults();
    }
    void write(const std::string& s) { write(s.data(), s.size()); }
    // BIOS printer service, port 0: status with bit 7 (not busy) always set.
    uint8_t port_status() const { return 0x90; }
    uint8_t port_send(uint8_t byte) {
        write(&byte, 1);
        return 0x90;
    }
    void flush() {
        sink_.flush();
        tell_faults();
    }
    // The printout is complete (also done at every wait for a key).
    void end_job() {
        if (telling_) return;   // the fault's own message waits for a key: the job stays
        sink_.end_job();
        tell_faults();
    }

    // The program's way of showing a printer fault on its own screen, at
    // the moment it is found. It returns false when it cannot show it now
    // (the fault is then kept for untold_faults). The handler may read keys.
    using FaultHandler = std::function<bool(const std::string& problem)>;
    void set_fault_handler(FaultHandler handler) { handler_ = std::move(handler); }
    // Faults found while no handler could show them, oldest first.
    std::vector<std::string> take_untold_faults();

private:
    void tell_faults();
    PrinterSink& sink_;
    FaultHandler handler_;
    bool telling_ = false;
    std::vector<std::string> untold_;
};

// Sets a printer fault handler for as long as it lives.
class PrinterFaultHandlerScope {
public:
    PrinterFaultHandlerScope(Printer& printer, Printer::FaultHandler handler) : printer_(printer) {
        printer_.set_fault_handler(std::move(handler));
    }
    ~PrinterFaultHandlerScope() { printer_.set_fault_handler(nullptr); }
    PrinterFaultHandlerScope(const PrinterFaultHandlerScope&) = delete;
    PrinterFaultHandlerScope& operator=(const PrinterFaultHandlerScope&) = delete;

private:
    Printer& printer_;
};

} // namespace pc
