// The machine and its settings.
#include "pc/machine.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

namespace fs = std::filesystem;

namespace pc {

Machine::Machine(const Config& config, FrontEnd& front_end, Clock& clk, PrinterSink& printer_sink)
    : console(*this), graphics(*this), keyboard(*this), printer(printer_sink), dos(config.drives, printer), clock(clk),
      front(front_end) {}

void Machine::set_video_mode(int mode) {
    switch (mode) {
    case kModeEga640x350:
        ega.clear_page(0);
        ega.clear_page(1);
        ega.palette = EgaSurface::kDefaultPalette;
        ega.reset_registers();
        ega.active_page = ega.visual_page = 0;
        video_mode_ = kModeEga640x350;
        break;
    case kModeText4350:
        text.set_rows(front.tall_mode_rows());
        video_mode_ = kModeText4350;
        break;
    default:
        text.set_rows(25);
        video_mode_ = kModeText80;
        break;
    }
}

int Machine::run_command(const std::string& command_line) {
    std::string words;
    for (char c : command_line) {
        char lower = char(std::tolower(uint8_t(c)));
        if (lower == ' ' && (words.empty() || words.back() == ' ')) continue;
        words += lower;
    }
    while (!words.empty() && words.back() == ' ') words.pop_back();
    if (words == "mode co80") {
        console.bios_set_video_mode(kModeText80);
        return 0;
    }
    return -1;
}

void Machine::delay_ms(int64_t ms) {
    present();
    clock.sleep_ms(ms);
}

void Machine::end_program(ProgramEnd::Why why) {
    ProgramEnd end;
    end.why = why;
    throw end;
}

namespace {
const char* env(const std::string& name) { return std::getenv(name.c_str()); }

// TELLUX_DRIVE_<X>, TELLUX_DRIVE_<X>_MEDIA, _SIZE, _LABEL, TELLUX_PRINTER,
// TELLUX_DISPLAY, TELLUX_GRAPHICS, TELLUX_SCREENSHOT.
bool is_setting_name(const std::string& name) {
    if (name == "TELLUX_PRINTER" || name == "TELLUX_DISPLAY" || name == "TELLUX_GRAPHICS" ||
        name == "TELLUX_SCREENSHOT")
        return true;
    const std::string drive = "TELLUX_DRIVE_";
    if (name.compare(0, drive.size(), drive) != 0 || name.size() <= drive.size()) return false;
    const char letter = name[drive.size()];
    if (letter < 'A' || letter > 'Z') return false;
    const std::string rest = name.substr(drive.size() + 1);
    return rest.empty() || rest == "_MEDIA" || rest == "_SIZE" || rest == "_LABEL";
}

void note(std::string* error, const std::string& text) {
    if (!error) return;
    if (!error->empty()) *error += "\n";
    *error += text;
}
} // namespace

Config Config::from_environment(std::string* error) {
    Config config;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string base = std::string("TELLUX_DRIVE_") + letter;
        const char* dir = env(base);
        const bool mapped = dir && *dir;
        if (!mapped && letter != 'C') {
            // Settings of a drive that is not there would otherwise vanish unseen.
            for (const char* part : {"_MEDIA", "_SIZE", "_LABEL"})
                if (env(base + part)) note(error, base + part + ": drive " + letter + ": is not mapped (" + base + ")");
            continue;
        }
        // Fixed now, so that a later change of the working directory moves no drive.
        // C: is the working directory unless mapped, and takes its other settings either way.
        std::error_code ec;
        DriveConfig drive;
        if (mapped) {
            drive = drive_at(dir);
            if (drive.disc.empty() && !fs::is_directory(drive.host_dir, ec))
                note(error, base + ": no such directory (yet): " + drive.host_dir);
        } else {
            const fs::path host = fs::current_path(ec);
            drive.host_dir = ec ? "." : host.string();
        }
        if (const char* media = env(base + "_MEDIA"); media && !drive.disc.empty()) {
            if (std::string(media) != "cdrom") note(error, base + "_MEDIA: a disc is a cdrom drive: " + media);
        } else if (media) {
            std::string m = media;
            if (m == "fixed") drive.media = Media::fixed;
            else if (m == "removable") drive.media = Media::removable;
            else if (m == "cdrom") drive.media = Media::cdrom;
            else note(error, base + "_MEDIA: not fixed, removable or cdrom: " + m);
        }
        if (const char* size = env(base + "_SIZE"); size && !drive.disc.empty()) {
            note(error, base + "_SIZE: a disc has the size it has: " + size);
        } else if (size) {
            char* end = nullptr;
            errno = 0;
            long long bytes = std::strtoll(size, &end, 10);
            if (end == size || *end || bytes < 0)
                note(error, base + "_SIZE: not a number of bytes: " + size);
            else if (errno == ERANGE)
                note(error, base + "_SIZE: too large a number of bytes (at most " +
                                std::to_string(std::numeric_limits<long long>::max()) + "): " + size);
            else
                drive.size_bytes = bytes;
        }
        if (const char* label = env(base + "_LABEL")) drive.label = label;
        config.drives[letter] = drive;
    }
    // A setting spelled in lower case anywhere ("TELLUX_DRIVE_l") would be
    // ignored without a word.
    for (char** entry = environ; *entry; ++entry) {
        const std::string name(*entry, std::strcspn(*entry, "="));
        std::string upper = name;
        for (char& c : upper) c = char(std::toupper(uint8_t(c)));
        if (upper != name && is_setting_name(upper))
            note(error, name + ": names are upper case: " + upper);
    }
    if (const char* printer = env("TELLUX_PRINTER"); printer && *printer) config.printer = printer;
    if (const char* display = env("TELLUX_DISPLAY"); display && *display) {
        std::string d = display;
        if (d == "terminal" || d == "window" || d == "headless")
            config.display = d;
        else
            note(error, "TELLUX_DISPLAY: not terminal, window or headless: " + d);
    }
    if (const char* graphics = env("TELLUX_GRAPHICS"); graphics && *graphics) {
        std::string g = graphics;
        if (g == "kitty" || g == "sixel" || g == "iterm" || g == "symbols" || g == "blocks" || g == "none")
            config.graphics = g;
        else
            note(error, "TELLUX_GRAPHICS: not kitty, sixel, iterm, symbols, blocks or none: " + g);
    }
    if (const char* shot = env("TELLUX_SCREENSHOT"); shot && *shot) config.screenshot = shot;
    return config;
}

} // namespace pc
