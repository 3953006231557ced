// The drive table: which kind of drive a setting makes. The one place that
// knows the kinds.
#include "drive.h"

#include <cctype>
#include <filesystem>

#include "disc_drive.h"
#include "host_drive.h"
#include "memory_drive.h"

namespace fs = std::filesystem;

namespace pc {

// An image file, a cue sheet or a CD device is a disc, not a directory.
DriveConfig drive_at(const std::string& host_path) {
    DriveConfig drive;
    std::error_code ec;
    const fs::path host = fs::absolute(host_path, ec);
    const std::string where = ec ? host_path : host.lexically_normal().string();
    const fs::file_status st = fs::status(host, ec);
    bool disc = false;
    if (!ec && fs::exists(st)) {
        disc = !fs::is_directory(st);
    } else {
        std::string ext = host.extension().string();
        for (char& c : ext) c = char(std::tolower(uint8_t(c)));
        disc = ext == ".iso" || ext == ".cue";
    }
    if (disc) {
        drive.disc = where;
        drive.media = Media::cdrom;
    } else {
        drive.host_dir = where;
    }
    return drive;
}

std::map<char, std::unique_ptr<Drive>> mount_drives(std::map<char, DriveConfig> configs,
                                                    std::vector<std::string>& problems) {
    std::map<char, std::unique_ptr<Drive>> drives;
    auto host_share = std::make_shared<HostDrive::Share>();
    for (auto& [letter, config] : configs) {
        if (config.memory) {
            drives[letter] = std::make_unique<MemoryDrive>(std::move(config));
            continue;
        }
        if (config.disc.empty()) {
            drives[letter] = std::make_unique<HostDrive>(std::move(config), host_share);
            continue;
        }
        std::vector<std::string> disc_problems;
        drives[letter] = DiscDrive::mount(std::move(config), disc_problems);
        for (const std::string& p : disc_problems) problems.push_back(std::string(1, letter) + ": " + p);
    }
    return drives;
}

} // namespace pc
