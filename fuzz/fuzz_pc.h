// What every harness shares: a headless PC whose drives live in one
// directory made once per fuzzing process (in memory when /dev/shm is
// there), or L: on a disk in memory, a fresh machine and a fresh TELLUX
// state for every input, and the rule that a program end (an exit line, a
// used-up key script) is a normal outcome. Crashes, sanitizer reports,
// hangs and leaks are the findings.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "core/tellux.h"
#include "pc/headless.h"
#include "pc/machine.h"
#include "pc/memory_disk.h"
#include "tellux_test.h"

namespace fuzzpc {

namespace fs = std::filesystem;

class FuzzPc {
public:
    // The drives: C: (fixed, the current directory) and L: (the data volume, a CD-ROM).
    static FuzzPc& instance() {
        static FuzzPc pc;
        return pc;
    }

    fs::path dir(char drive) const { return root_ / std::string(1, drive); }

    // A new machine with an empty key script, an empty printer and drive C:
    // emptied; L: keeps what the harness put there.
    pc::Machine& fresh_machine() {
        t_.reset();
        machine_.reset();
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir('C'), ec)) fs::remove_all(entry.path(), ec);
        front_ = std::make_unique<pc::HeadlessFrontEnd>();
        // The program looks at the keyboard between steps; once the script
        // is out, a few hundred looks in a row end the run.
        front_->idle_poll_limit = 500;
        clock_ = std::make_unique<pc::VirtualClock>();
        printer_ = std::make_unique<pc::MemoryPrinterSink>();
        machine_ = std::make_unique<pc::Machine>(config_, *front_, *clock_, *printer_);
        return *machine_;
    }
    // A fresh machine and TELLUX's state with the settings of a run without
    // VARNO_CD.CFG.
    tellux::Tellux& fresh_tellux() {
        pc::Machine& m = fresh_machine();
        t_ = std::make_unique<tellux::Tellux>(m);
        t_->screen_rows = 25;
        t_->sel.start_month = -1;
        telluxtest::set_default_preferences(*t_);
        return *t_;
    }
    // The machine, TELLUX's state and a volume in memory go at the end of
    // the input that made them: an input that frees what it took is not run
    // a second time by libFuzzer looking for a leak.
    void release() {
        t_.reset();
        machine_.reset();
        printer_.reset();
        clock_.reset();
        front_.reset();
        if (config_.drives['L'].memory) config_.drives['L'].memory->clear();
    }
    // Drive L: on a disk in memory for the machines made from now on (the
    // first included): a volume put there costs no file system work.
    void put_volume_in_memory() {
        pc::DriveConfig& l = config_.drives['L'];
        if (!l.memory) l.memory = std::make_shared<pc::MemoryDisk>();
    }
    pc::MemoryDisk& volume() {
        if (!config_.drives['L'].memory) std::abort();
        return *config_.drives['L'].memory;
    }
    pc::HeadlessFrontEnd& front() { return *front_; }
    // The PC's settings, for the next fresh machine (a volume label ...).
    pc::Config& config() { return config_; }
    pc::MemoryPrinterSink& printer() { return *printer_; }

    ~FuzzPc() {
        t_.reset();
        machine_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

private:
    FuzzPc() {
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "tellux-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        root_ = pattern;
        for (char drive : {'C', 'L'}) {
            fs::create_directories(dir(drive));
            pc::DriveConfig cfg;
            cfg.host_dir = dir(drive).string();
            cfg.media = drive == 'L' ? pc::Media::cdrom : pc::Media::fixed;
            config_.drives[drive] = cfg;
        }
        config_.display = "headless";
        config_.printer.clear();
    }

    fs::path root_;
    pc::Config config_;
    std::unique_ptr<pc::HeadlessFrontEnd> front_;
    std::unique_ptr<pc::VirtualClock> clock_;
    std::unique_ptr<pc::MemoryPrinterSink> printer_;
    std::unique_ptr<pc::Machine> machine_;
    std::unique_ptr<tellux::Tellux> t_;
};

// Runs f; a program end is an outcome like any other.
template <class F>
void run_guarded(F&& f) {
    try {
        f();
    } catch (const pc::ProgramEnd&) {
    }
}

// Writes bytes to a host file, creating its directory. False when the
// fuzzer's tree has a directory of that name already.
inline bool write_host_file(const fs::path& path, const uint8_t* data, size_t n) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    if (n) std::fwrite(data, 1, n, f);
    std::fclose(f);
    return true;
}
inline bool write_host_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
    return write_host_file(path, bytes.data(), bytes.size());
}

// Key words a harness scripts, picked by the fuzzer from a harness's own
// alphabet (the keys its screens answer), so that inputs stay meaningful.
inline void press_keys(FuzzedDataProvider& in, const std::vector<uint16_t>& alphabet, size_t max_keys) {
    pc::HeadlessFrontEnd& front = FuzzPc::instance().front();
    const size_t n = in.ConsumeIntegralInRange<size_t>(0, max_keys);
    for (size_t i = 0; i < n && in.remaining_bytes() > 0; ++i)
        front.press(alphabet[in.ConsumeIntegralInRange<size_t>(0, alphabet.size() - 1)]);
}

} // namespace fuzzpc
