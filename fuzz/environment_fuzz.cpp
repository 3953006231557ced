// The PC's settings from the environment: the fuzzer's lines NAME=VALUE
// become this process's TELLUX_ variables (all others stay as they are),
// then Config::from_environment reads them.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_pc.h"

extern char** environ;

namespace {

void clear_tellux_variables() {
    std::vector<std::string> names;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TELLUX_", 7) == 0) names.emplace_back(*e, std::strcspn(*e, "="));
    for (const std::string& n : names) unsetenv(n.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    clear_tellux_variables();
    static const char* const kNames[] = {"TELLUX_DRIVE_", "TELLUX_PRINTER", "TELLUX_DISPLAY", "TELLUX_GRAPHICS",
                                         "TELLUX_SCREENSHOT"};
    static const char* const kParts[] = {"", "_MEDIA", "_SIZE", "_LABEL", "_media", "_SIZ"};
    while (in.remaining_bytes() > 0) {
        std::string name = kNames[in.ConsumeIntegralInRange<int>(0, 4)];
        if (name == "TELLUX_DRIVE_") {
            name += char(in.ConsumeIntegralInRange<int>(0x21, 0x7E));
            name += kParts[in.ConsumeIntegralInRange<int>(0, 5)];
        }
        if (in.ConsumeIntegralInRange<int>(0, 7) == 0) name += in.ConsumeRandomLengthString(8);
        std::string value = in.ConsumeRandomLengthString(64);
        if (name.find('=') != std::string::npos || name.find('\0') != std::string::npos) continue;
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::string errors;
    const pc::Config config = pc::Config::from_environment(&errors);
    if (config.drives.find('C') == config.drives.end()) __builtin_trap();   // C: is always there
    for (const auto& [letter, drive] : config.drives) {
        if (letter < 'A' || letter > 'Z') __builtin_trap();
        if (drive.size_bytes < -1) __builtin_trap();
    }
    clear_tellux_variables();
    return 0;
}
