// File names as a user types them (or a damaged setting holds them), put
// through the DOS layer: opening, creating, writing, removing, renaming and
// searching. Whatever the name, nothing outside the drives' directories is
// touched and the data volume (a CD-ROM drive) keeps every byte.
#include <string>
#include <vector>

#include "fuzz_pc.h"
#include "pc/dos.h"

namespace {

// Every entry beside drive C:'s with its size (the drives' common
// directory and the volume): what must not change.
std::vector<std::pair<std::string, uintmax_t>> all_but_c(fuzzpc::FuzzPc& pc) {
    std::vector<std::pair<std::string, uintmax_t>> out;
    const std::string c_dir = pc.dir('C').string();
    std::error_code ec;
    for (auto it = fuzzpc::fs::recursive_directory_iterator(pc.dir('C').parent_path(), ec);
         !ec && it != decltype(it)(); it.increment(ec)) {
        const std::string p = it->path().string();
        if (p == c_dir || p.compare(0, c_dir.size() + 1, c_dir + "/") == 0) continue;
        out.emplace_back(p, it->is_regular_file() ? it->file_size() : 0);
    }
    return out;
}

std::string a_name(FuzzedDataProvider& in) {
    static const char* const kStarts[] = {"", "C:", "L:", "C:\\", "L:\\MAG1989\\BOU\\", "..\\", "C:..\\..\\",
                                          "\\\\", "A:", "PRN", "NUL", "CON", "L:\\mag1989\\bou\\bou89jan.bin"};
    std::string name = kStarts[in.ConsumeIntegralInRange<size_t>(0, std::size(kStarts) - 1)];
    return name + in.ConsumeRandomLengthString(40);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    fuzzpc::FuzzPc& pc = fuzzpc::FuzzPc::instance();
    // The volume: one month file, as the tree has it.
    static const auto volume_before = [&] {
        const std::vector<uint8_t> bytes(100, 7);
        fuzzpc::write_host_file(pc.dir('L') / "MAG1989" / "BOU" / "BOU89JAN.bin", bytes);
        return all_but_c(pc);
    }();
    pc::Machine& m = pc.fresh_machine();
    pc::Dos& dos = m.dos;

    std::vector<int> handles;
    const int steps = in.ConsumeIntegralInRange<int>(1, 12);
    for (int i = 0; i < steps && in.remaining_bytes() > 0; ++i) {
        switch (in.ConsumeIntegralInRange<int>(0, 7)) {
        case 0: {
            static const int kFlags[] = {pc::open_flag::read,
                                         pc::open_flag::write | pc::open_flag::create | pc::open_flag::truncate,
                                         pc::open_flag::write | pc::open_flag::create | pc::open_flag::exclusive,
                                         pc::open_flag::read_write | pc::open_flag::text,
                                         pc::open_flag::write | pc::open_flag::create | pc::open_flag::text};
            const int h = dos.open(a_name(in), kFlags[in.ConsumeIntegralInRange<int>(0, 4)]);
            if (h >= 0) handles.push_back(h);
            break;
        }
        case 1:
            if (!handles.empty()) {
                const std::string text = in.ConsumeRandomLengthString(64);
                dos.write(handles[in.ConsumeIntegralInRange<size_t>(0, handles.size() - 1)], text.data(),
                          long(text.size()));
            }
            break;
        case 2: dos.remove(a_name(in)); break;
        case 3: {
            const std::string from = a_name(in);
            dos.rename(from, a_name(in));
            break;
        }
        case 4: {
            pc::FindData found;
            int n = 0;
            for (int r = dos.find_first(a_name(in), in.ConsumeIntegral<uint8_t>(), found); r == 0 && n < 50;
                 r = dos.find_next(found))
                ++n;
            break;
        }
        case 5: {
            static const char* const kModes[] = {"r", "rb", "w", "wb", "a", "r+b", "ab"};
            if (pc::File* f = dos.fopen(a_name(in), kModes[in.ConsumeIntegralInRange<int>(0, 6)])) {
                f->puts(in.ConsumeRandomLengthString(32).c_str());
                char line[80];
                f->seek(0, SEEK_SET);
                f->gets(line, sizeof line);
                dos.fclose(f);
            }
            break;
        }
        case 6: {
            char letter = 0;
            const std::string host = dos.resolve(a_name(in), &letter);
            if (!host.empty()) {
                const fuzzpc::fs::path root = pc.dir(letter >= 'a' ? char(letter - 32) : letter);
                const auto rel = fuzzpc::fs::path(host).lexically_normal().lexically_relative(root);
                if (rel.empty() || *rel.begin() == "..") __builtin_trap();   // resolved outside its drive
            }
            break;
        }
        default:
            if (!handles.empty()) {
                dos.close(handles.back());
                handles.pop_back();
            }
            break;
        }
    }
    for (int h : handles) dos.close(h);
    // Nothing beside the drives, nothing changed on the volume.
    if (all_but_c(pc) != volume_before) __builtin_trap();
    return 0;
}
