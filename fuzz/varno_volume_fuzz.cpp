// varno's reading of a volume: a January file of BOU (whole records or not,
// any bytes, now and then far larger than a month, up to a sparse 5 GiB) and
// its year's K-index file, through check, info and one export format to
// standard output. What must hold: export lines of IAGA-2002 are 70
// characters, everything varno writes or says is printable, a month file too
// large is named as damaged (and never read: the memory limit would catch
// it), and the exit statuses are the documented ones.
//
// Fast by design: the volume is the smallest that reaches the code (one
// year, one observatory, one month file and the K-index file) in /dev/shm,
// opened once per process (its drive reads the files afresh at every use),
// and the commands are called on it directly; now and then an input goes
// through the whole command line instead, so its parsing and the opening of
// a volume stay covered.
#include <unistd.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_pc.h"
#include "varno/check.h"
#include "varno/cli.h"
#include "varno/export.h"
#include "varno/info.h"
#include "varno/volume.h"

namespace {

namespace fs = std::filesystem;

constexpr long long kRecord = 23552;

// The volume on its DOS drive, with the answers that cannot change from one
// input to the next (the names of years, observatories and files: every
// input writes the same two files) kept after the first asking. The files'
// bytes are read through the drive each time.
class KeptNames : public varno::Volume {
public:
    explicit KeptNames(std::unique_ptr<varno::Volume> inner) : inner_(std::move(inner)) {}
    const std::string& source() const override { return inner_->source(); }
    std::string label() override {
        if (!label_) label_ = inner_->label();
        return *label_;
    }
    std::vector<int> years() override {
        if (!years_) years_ = inner_->years();
        return *years_;
    }
    std::vector<std::string> observatories(int year) override {
        auto it = observatories_.find(year);
        if (it == observatories_.end()) it = observatories_.emplace(year, inner_->observatories(year)).first;
        return it->second;
    }
    std::optional<std::string> find_file(int year, const std::string& obs, const std::string& name) override {
        const std::string key = std::to_string(year) + "/" + obs + "/" + name;
        auto it = files_.find(key);
        if (it == files_.end()) it = files_.emplace(key, inner_->find_file(year, obs, name)).first;
        return it->second;
    }
    std::optional<std::vector<uint8_t>> read_file(int year, const std::string& obs, const std::string& name,
                                                  std::string* error) override {
        return inner_->read_file(year, obs, name, error);
    }
    std::unique_ptr<varno::VolumeFile> open_file(int year, const std::string& obs, const std::string& name,
                                                 std::string* error) override {
        return inner_->open_file(year, obs, name, error);
    }
    std::string place(int year, const std::string& obs, const std::string& name) override {
        return inner_->place(year, obs, name);
    }
    std::vector<std::string> disc_problems() override { return inner_->disc_problems(); }
    pc::Machine& machine() override { return inner_->machine(); }

private:
    std::unique_ptr<varno::Volume> inner_;
    std::optional<std::string> label_;
    std::optional<std::vector<int>> years_;
    std::map<int, std::vector<std::string>> observatories_;
    std::map<std::string, std::optional<std::string>> files_;
};

struct Place {
    fs::path dir, days, kindex;
    std::unique_ptr<varno::Volume> volume;
};

Place& place() {
    static Place p = [] {
        Place made;
        made.dir = fuzzpc::FuzzPc::instance().dir('L').parent_path() / "varno";
        fs::create_directories(made.dir / "MAG1989" / "BOU");
        made.days = made.dir / "MAG1989" / "BOU" / "BOU89JAN.bin";
        made.kindex = made.dir / "MAG1989" / "BOU" / "BOU89K.dka";
        fuzzpc::write_host_file(made.days, nullptr, 0);
        fuzzpc::write_host_file(made.kindex, nullptr, 0);
        std::string error;
        auto volume = varno::open_volume(made.dir.string(), &error);
        if (!volume) std::abort();
        made.volume = std::make_unique<KeptNames>(std::move(volume));
        return made;
    }();
    return p;
}

// A file of `bytes`, then (sparse) as long as `size` when that is longer.
void write(const fs::path& path, const std::string& bytes, long long size) {
    fuzzpc::write_host_file(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (size > static_cast<long long>(bytes.size()) && truncate(path.c_str(), off_t(size)) != 0) std::abort();
}

// Looks at every byte of every output: left out of the coverage, which it
// would only slow down.
__attribute__((no_sanitize("coverage"))) bool printable(const std::string& text, bool cr_allowed) {
    for (unsigned char c : text)
        if ((c < 32 || c > 126) && c != '\n' && !(cr_allowed && c == '\r')) return false;
    return true;
}

struct Outcome {
    int status = 0;
    std::string out, err;
};

template <class F>
Outcome run(F&& f) {
    std::ostringstream o, e;
    varno::Io io{o, e, false};
    Outcome r;
    r.status = f(io);
    r.out = o.str();
    r.err = e.str();
    if (!printable(r.err, false)) __builtin_trap();
    return r;
}

Outcome run_command_line(const std::vector<std::string>& args) {
    return run([&](varno::Io& io) { return varno::run(args, io); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // The first two choices as in the seeds of old; the rest after them.
    const size_t day_bytes = in.ConsumeIntegralInRange<size_t>(0, 2 * kRecord);
    const int what = in.ConsumeIntegralInRange<int>(0, 5);
    const uint8_t choice = in.ConsumeIntegral<uint8_t>();
    const std::string days = in.ConsumeBytesAsString(day_bytes);
    const std::string kindex = in.ConsumeRemainingBytesAsString();

    // Sizes no January file has: a record more than its 31, 5 GiB, 5 GiB of
    // whole records; most inputs keep their bytes as they are.
    static constexpr long long kOversized[] = {32 * kRecord, 5LL << 30, (5LL << 30) / kRecord * kRecord};
    const int size_kind = choice & 7;
    const long long oversized = size_kind >= 5 ? kOversized[size_kind - 5] : 0;
    const bool json = choice & 8;
    const bool command_line = (choice & 0x70) == 0x70;   // one input in eight

    Place& p = place();
    write(p.days, days, oversized);
    write(p.kindex, kindex, 0);
    varno::Volume& volume = *p.volume;
    const std::string v = p.dir.string();

    const Outcome checked = command_line ? run_command_line({"varno", "check", v})
                                         : run([&](varno::Io& io) { return varno::run_check(volume, io); });
    if (checked.status < 0 || checked.status > 2 || !printable(checked.out, false)) __builtin_trap();
    if (oversized && checked.out.find("BOU89JAN.bin: " + std::to_string(oversized) + " bytes is ") == std::string::npos)
        __builtin_trap();

    std::vector<std::string> info_args = {"varno", "info", v};
    if (json) info_args.push_back("--json");
    const Outcome info = command_line ? run_command_line(info_args)
                                      : run([&](varno::Io& io) { return varno::run_info(volume, json, io); });
    if (info.status != 0 || !printable(info.out, false)) __builtin_trap();

    static const char* const kFormats[] = {"iaga2002", "iaga2002", "iaga2002", "csv", "csv", "wdc"};
    static const char* const kIntervals[] = {"minute", "hour", "day", "minute", "day", "minute"};
    static const varno::Format kFormatOf[] = {varno::Format::iaga2002, varno::Format::iaga2002, varno::Format::iaga2002,
                                              varno::Format::csv,      varno::Format::csv,      varno::Format::wdc};
    static const varno::Interval kIntervalOf[] = {varno::Interval::minute, varno::Interval::hour,
                                                  varno::Interval::day,    varno::Interval::minute,
                                                  varno::Interval::day,    varno::Interval::minute};
    Outcome exported;
    if (command_line) {
        exported = run_command_line({"varno", "export", v, "--obs", "BOU", "--from", "1989-01-01", "--to", "1989-01-03",
                                     "--format", kFormats[what], "--interval", kIntervals[what], "--out", "-"});
    } else {
        varno::ExportRequest r;
        r.observatories = {"BOU"};
        r.from = {1989, 1, 1};
        r.to = {1989, 1, 3};
        r.format = kFormatOf[what];
        r.interval = kIntervalOf[what];
        r.out = "-";
        exported = run([&](varno::Io& io) { return varno::run_export(volume, r, io); });
    }
    if (exported.status < 0 || exported.status > 1) __builtin_trap();
    if (!printable(exported.out, what == 5)) __builtin_trap();
    if (what <= 2) {
        std::istringstream lines(exported.out);
        for (std::string line; std::getline(lines, line);)
            if (line.size() != 70) __builtin_trap();
    }
    if (what == 5 && exported.out.size() % 38400 != 0) __builtin_trap();
    return 0;
}
