// The volume on drive L: of a headless PC, read through its DOS layer as
// TELLUX reads it: names matched without regard to case, the drive a
// read-only CD-ROM drive.
#include "varno/volume.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "data/day_record.h"
#include "pc/dos.h"
#include "pc/headless.h"
#include "pc/machine.h"
#include "varno/printable.h"

namespace varno {

namespace {

namespace fs = std::filesystem;

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string describe(pc::DosError e) {
    switch (e) {
    case pc::DosError::file_not_found: return "no such file";
    case pc::DosError::path_not_found: return "no such directory";
    case pc::DosError::access_denied: return "access denied";
    case pc::DosError::too_many_open: return "too many open files";
    default: return "DOS error " + std::to_string(pc::dos_error_code(e));
    }
}

// A DOS handle of the volume's drive, closed when it goes.
class DosFile : public VolumeFile {
public:
    DosFile(pc::Dos& dos, int handle, int64_t size) : dos_(dos), handle_(handle), size_(size) {}
    ~DosFile() override { dos_.close(handle_); }
    int64_t size() const override { return size_; }
    long read(void* into, long n, std::string* error) override {
        const long got = dos_.read(handle_, into, n);
        if (got < 0 && error) *error = "read error (" + describe(dos_.last_error()) + ")";
        return got;
    }

private:
    pc::Dos& dos_;
    int handle_;
    int64_t size_;
};

class DosVolume : public Volume {
public:
    DosVolume(std::string source, pc::DriveConfig drive) : source_(std::move(source)) {
        pc::Config config;
        drive.media = pc::Media::cdrom;
        config.drives[kDrive] = drive;
        // C: must exist on every PC; it is the volume too (or, for a disc,
        // the directory that holds it), and nothing is written through
        // either letter.
        pc::DriveConfig c = drive;
        if (!drive.disc.empty()) {
            c = pc::DriveConfig{};
            c.host_dir = fs::path(drive.disc).parent_path().string();
            c.media = pc::Media::cdrom;
        }
        config.drives['C'] = c;
        config.display = "headless";
        front_.graphics = true;
        machine_ = std::make_unique<pc::Machine>(config, front_, clock_, printer_);
        machine_->dos.write_protect(kDrive);
        machine_->dos.write_protect('C');
    }

    const std::string& source() const override { return source_; }

    std::vector<std::string> disc_problems() override {
        std::vector<std::string> out;
        const std::string drive = std::string(1, kDrive) + ": ";
        for (const std::string& p : machine_->dos.drive_problems())
            out.push_back(p.rfind(drive, 0) == 0 ? p.substr(drive.size()) : p);
        return out;
    }

    std::string label() override {
        pc::FindData found;
        if (machine_->dos.find_first(root() + "*.*", pc::attr::volume_label, found) == 0) return found.name;
        return {};
    }

    std::vector<int> years() override {
        std::vector<int> out;
        for (const auto& entry : directories(root() + "MAG*")) {
            if (entry.size() != 7) continue;
            int year = 0;
            bool digits = true;
            for (int i = 3; i < 7; ++i) {
                if (!std::isdigit(static_cast<unsigned char>(entry[size_t(i)]))) digits = false;
                year = year * 10 + (entry[size_t(i)] - '0');
            }
            if (digits) out.push_back(year);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    std::vector<std::string> observatories(int year) override {
        std::vector<std::string> out;
        for (const auto& entry : directories(year_dir(year) + "*.*"))
            if (entry != "." && entry != "..") out.push_back(upper(entry));
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    std::optional<std::string> find_file(int year, const std::string& obs, const std::string& name) override {
        pc::FindData found;
        if (machine_->dos.find_first(obs_dir(year, obs) + name, 0, found) != 0) return std::nullopt;
        return found.name;
    }

    std::optional<std::vector<uint8_t>> read_file(int year, const std::string& obs, const std::string& name,
                                                  std::string* error) override {
        auto file = open_file(year, obs, name, error);
        if (!file) return std::nullopt;
        std::vector<uint8_t> bytes;
        if (file->size() > 0) bytes.reserve(size_t(file->size()));
        uint8_t buffer[1 << 16];
        for (;;) {
            const long n = file->read(buffer, sizeof buffer, error);
            if (n < 0) return std::nullopt;
            if (n == 0) break;
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        return bytes;
    }

    std::unique_ptr<VolumeFile> open_file(int year, const std::string& obs, const std::string& name,
                                          std::string* error) override {
        auto& dos = machine_->dos;
        const int handle = dos.open(obs_dir(year, obs) + name, pc::open_flag::read);
        if (handle < 0) {
            if (error) *error = describe(dos.last_error());
            return nullptr;
        }
        const long end = dos.seek(handle, 0, SEEK_END);
        if (end < 0 || dos.seek(handle, 0, SEEK_SET) != 0) {
            if (error) *error = "read error (" + describe(dos.last_error()) + ")";
            dos.close(handle);
            return nullptr;
        }
        return std::make_unique<DosFile>(dos, handle, end);
    }

    std::string place(int year, const std::string& obs, const std::string& name) override {
        return "MAG" + std::to_string(year) + "/" + printable(obs) + "/" + printable(name);
    }

    pc::Machine& machine() override { return *machine_; }

private:
    static std::string root() { return std::string(1, kDrive) + ":\\"; }
    static std::string year_dir(int year) { return root() + "MAG" + std::to_string(year) + "\\"; }
    static std::string obs_dir(int year, const std::string& obs) { return year_dir(year) + obs + "\\"; }

    std::vector<std::string> directories(const std::string& pattern) {
        std::vector<std::string> out;
        pc::FindData found;
        for (int r = machine_->dos.find_first(pattern, pc::attr::directory, found); r == 0;
             r = machine_->dos.find_next(found))
            if (found.attributes & pc::attr::directory) out.push_back(found.name);
        return out;
    }

    std::string source_;
    pc::HeadlessFrontEnd front_;
    pc::VirtualClock clock_;
    pc::MemoryPrinterSink printer_;
    std::unique_ptr<pc::Machine> machine_;
};

} // namespace

std::unique_ptr<Volume> open_volume(const std::string& path, std::string* error) {
    std::error_code ec;
    const fs::path host = fs::absolute(path, ec);
    if (ec || !fs::exists(host, ec)) {
        if (error) *error = path + ": no such file or directory";
        return nullptr;
    }
    // A directory, or a disc: an image file, a cue sheet, a device.
    const pc::DriveConfig drive = pc::drive_at(host.string());
    auto volume = std::make_unique<DosVolume>(path, drive);
    if (volume->years().empty()) {
        const std::vector<std::string> problems = volume->disc_problems();
        if (error)
            *error = !problems.empty() ? problems.front()
                     : drive.disc.empty() ? path + ": no MAG<year> directories: not a data volume"
                                          : path + ": no MAG<year> directories on the disc: not a data volume";
        return nullptr;
    }
    return volume;
}

} // namespace varno
