// varno's reading of a volume: a January file of BOU (whole records or not,
// any bytes) and its year's K-index file, through check, info and each
// export format to standard output. Export lines of IAGA-2002 are always 70
// characters, WDC records whole, DKA day lines 69 characters, and the exit
// statuses are the documented ones.
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_pc.h"
#include "varno/cli.h"

namespace {

namespace fs = std::filesystem;

fs::path volume_dir() {
    static const fs::path dir = [] {
        const fs::path d = fuzzpc::FuzzPc::instance().dir('L').parent_path() / "varno";
        fs::create_directories(d / "MAG1989" / "BOU");
        return d;
    }();
    return dir;
}

void write(const fs::path& p, const std::string& bytes) {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

int run(const std::vector<std::string>& args, std::string* out = nullptr) {
    std::ostringstream o, e;
    varno::Io io{o, e, false};
    const int status = varno::run(args, io);
    if (out) *out = o.str();
    return status;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const size_t day_bytes = in.ConsumeIntegralInRange<size_t>(0, 2 * 23552);
    const int what = in.ConsumeIntegralInRange<int>(0, 7);
    const std::string days = in.ConsumeBytesAsString(day_bytes);
    const std::string kindex = in.ConsumeRemainingBytesAsString();
    const fs::path volume = volume_dir();
    write(volume / "MAG1989" / "BOU" / "BOU89JAN.bin", days);
    write(volume / "MAG1989" / "BOU" / "BOU89K.dka", kindex);

    const std::string v = volume.string();
    const int checked = run({"varno", "check", v});
    if (checked < 0 || checked > 2) __builtin_trap();
    if (run({"varno", "info", v, "--json"}) != 0) __builtin_trap();

    static const char* const kFormats[] = {"iaga2002", "iaga2002", "iaga2002", "csv",
                                           "csv",      "wdc",      "wdc-current", "dka"};
    static const char* const kIntervals[] = {"minute", "hour", "day", "minute", "day", "minute", "minute", "minute"};
    std::vector<std::string> args = {"varno",    "export",         v,      "--obs",           "BOU",
                                     "--from",   "1989-01-01",     "--to", "1989-01-03",      "--format",
                                     kFormats[what], "--interval", kIntervals[what], "--out", "-"};
    if (what == 4) args.push_back("--kindex");
    std::string out;
    const int exported = run(args, &out);
    if (exported < 0 || exported > 1) __builtin_trap();
    if (what <= 2) {
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line.size() != 70) __builtin_trap();
    }
    if (what == 5 && out.size() % 38400 != 0) __builtin_trap();
    if (what == 6) {
        if (out.size() % (96 * 402) != 0) __builtin_trap();
        for (size_t at = 400; at < out.size(); at += 402)
            if (out[at] != '\r' || out[at + 1] != '\n') __builtin_trap();
    }
    // DKA: the eight heading lines, then day lines of 69 characters, every
    // line ended by CR LF.
    if (what == 7 && !out.empty()) {
        int line = 0;
        size_t at = 0;
        for (size_t end; (end = out.find("\r\n", at)) != std::string::npos; at = end + 2, ++line)
            if (line >= 8 && end - at != 69) __builtin_trap();
        if (at != out.size() || line < 9) __builtin_trap();
    }
    return 0;
}
