// The printer: PRN and the BIOS port of LPT1 reach the same byte sink, in
// call order, every byte unchanged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

class PrinterSink {
public:
    virtual ~PrinterSink() = default;
    virtual void write(const uint8_t* data, size_t n) = 0;
    virtual void flush() {}
};

// Appends to a host file, or pipes into a shell command ("|lpr").
class HostPrinterSink : public PrinterSink {
public:
    explicit HostPrinterSink(std::string target);
    ~HostPrinterSink() override;
    void write(const uint8_t* data, size_t n) override;
    void flush() override;
    void close();   // ends the file or the command's input; the destructor does it too
    // What went wrong on the host side, if anything ("cannot open ...");
    // the PC's printer never says, so the entry helper tells the user.
    const std::string& problem() const { return problem_; }

private:
    std::string target_;
    std::string problem_;
    void* fp_ = nullptr; // FILE*, opened on the first byte
    bool pipe_ = false;
};

class MemoryPrinterSink : public PrinterSink {
public:
    void write(const uint8_t* data, size_t n) override { bytes.insert(bytes.end(), data, data + n); }
    std::vector<uint8_t> bytes;
};

class Printer {
public:
    explicit Printer(PrinterSink& sink) : sink_(sink) {}
    void write(const void* data, size_t n) { sink_.write(static_cast<const uint8_t*>(data), n); }
    void write(const std::string& s) { write(s.data(), s.size()); }
    // BIOS printer service, port 0: status with bit 7 (not busy) always set.
    uint8_t port_status() const { return 0x90; }
    uint8_t port_send(uint8_t byte) { sink_.write(&byte, 1); return 0x90; }
    void flush() { sink_.flush(); }

private:
    PrinterSink& sink_;
};

} // namespace pc
