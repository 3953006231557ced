// CD images of any shape as drive L:: the bytes of an ISO 9660 image, or
// the track of a cue sheet (in each data mode, under the names a sheet may
// give it, beside a decoy disc.bin, at times with a cue sheet of the
// fuzzer's own), mounted through the DOS layer; the tree walked
// with find first / next, every file opened, sought and read: each name
// listed once, and opening it opens the file of the size listed. A problem
// line that does not name the image is a fault.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <fuzzer/FuzzedDataProvider.h>

#include "pc/dos.h"
#include "pc/headless.h"
#include "pc/printer.h"
#include "src/dos/dos_names.h"

namespace {

namespace fs = std::filesystem;

const fs::path& work_dir() {
    static const fs::path dir = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("tellux-fuzz-cd-" + std::to_string(::getpid()));
        fs::create_directories(d);
        std::atexit([] { fs::remove_all(work_dir()); });
        return d;
    }();
    return dir;
}

struct Walk {
    pc::Dos& dos;
    FuzzedDataProvider& in;
    int entries_left = 400;

    void file(const std::string& path, int64_t size) {
        const int h = dos.open(path, pc::open_flag::read);
        if (h < 0) return;
        std::vector<uint8_t> buf(8192);
        for (int i = 0; i < 4; ++i) {
            const long at = long(in.ConsumeIntegralInRange<int64_t>(-10, size + 10));
            const long pos = dos.seek(h, at, SEEK_SET);
            if (at >= 0 && pos != at) __builtin_trap();
            const long got = dos.read(h, buf.data(), long(buf.size()));
            if (got > long(buf.size()) || (got > 0 && at + got > size)) __builtin_trap();
        }
        if (dos.seek(h, 0, SEEK_END) != size) __builtin_trap();
        dos.close(h);
        pc::File* f = dos.fopen(path, "r");   // a text stream to its end
        if (f) {
            int64_t n = 0;
            while (f->getc() != EOF && ++n <= size) {}
            if (n > size) __builtin_trap();
            dos.fclose(f);
        }
    }

    void dir(const std::string& path, int depth) {
        pc::FindData fd;
        std::vector<std::pair<std::string, pc::FindData>> found;
        for (int r = dos.find_first(path + "*.*", pc::attr::directory, fd); r == 0 && entries_left-- > 0;
             r = dos.find_next(fd))
            found.emplace_back(fd.name, fd);
        for (size_t i = 0; i < found.size(); ++i)   // one entry to a DOS name
            for (size_t j = 0; j < i; ++j)
                if (pc::same_name_ignoring_case(found[i].first, found[j].first)) __builtin_trap();
        for (const auto& [name, entry] : found) {
            if (!(entry.attributes & pc::attr::read_only)) __builtin_trap();   // a CD has nothing else
            if (entry.attributes & pc::attr::directory) {
                if (depth < 8) dir(path + name + "\\", depth + 1);
            } else if (pc::dos_device(name) == pc::DosDevice::none) {
                file(path + name, entry.size);   // a disc's NUL.TXT opens the device, as on DOS
            }
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // The image from the front; from the end its kind, then the positions read.
    constexpr size_t kChoiceBytes = 48;
    const bool raw = in.ConsumeBool();
    // The track file a sheet names (the sheet's FILE line, not the name
    // beside the sheet, is what is read: a decoy disc.bin stands there when
    // another is named), the name as the sheet writes it, and the mode.
    struct Track {
        const char* file;
        const char* named;
    };
    static constexpr Track kTracks[] = {{"disc.bin", "\"disc.bin\""},
                                        {"track01.bin", "\"track01.bin\""},
                                        {"track 1.bin", "\"TRACK 1.BIN\""},
                                        {"rips/t.bin", "rips/t.bin"},
                                        {"disc.bin", "\"gone.bin\""}};
    static constexpr const char* kModes[] = {"MODE1/2352", "MODE2/2352", "MODE1/2048", "MODE2/2336", "AUDIO"};
    const Track& track = kTracks[raw ? in.ConsumeIntegralInRange<size_t>(0, std::size(kTracks) - 1) : 0];
    std::string cue = std::string("FILE ") + track.named + " BINARY\n  TRACK 01 " +
                      kModes[raw ? in.ConsumeIntegralInRange<size_t>(0, std::size(kModes) - 1) : 0] +
                      "\n    INDEX 01 00:00:00\n";
    // A cue sheet of the fuzzer's own now and then, else the one above.
    if (raw && in.ConsumeIntegralInRange<int>(0, 3) == 0) cue = in.ConsumeRandomLengthString(256);
    const size_t rest = in.remaining_bytes();
    const std::vector<char> image = in.ConsumeBytes<char>(rest > kChoiceBytes ? rest - kChoiceBytes : 0);
    const fs::path source = work_dir() / (raw ? "disc.cue" : "disc.iso");
    {
        std::error_code ec;
        for (const Track& t : kTracks) fs::remove(work_dir() / t.file, ec);
        const fs::path file = work_dir() / (raw ? track.file : "disc.iso");
        fs::create_directories(file.parent_path(), ec);
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(image.data(), std::streamsize(image.size()));
        if (raw && std::string(track.file) != "disc.bin") std::ofstream(work_dir() / "disc.bin") << "not this one";
        if (raw) std::ofstream(source, std::ios::trunc) << cue;
    }
    pc::MemoryPrinterSink sink;
    pc::Printer printer(sink);
    pc::DriveConfig l;
    l.disc = source.string();
    pc::Dos dos({{'L', l}}, printer);
    for (const std::string& p : dos.drive_problems())
        if (p.rfind("L: " + source.string() + ": ", 0) != 0) __builtin_trap();
    Walk walk{dos, in};
    walk.dir("L:\\", 0);
    pc::FindData label;
    dos.find_first("L:\\*.*", pc::attr::volume_label, label);
    return 0;
}
