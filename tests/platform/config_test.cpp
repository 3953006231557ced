// Bad PC settings are ignored and named, each with what is wrong with it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "pc/machine.h"

namespace pc {
namespace {

TEST(ConfigErrors, EachBadSettingIsNamedWithItsFault) {
    const struct {
        const char* name;
        const char* value;
        const char* told;   // in the error text; the setting is not taken
    } cases[] = {
        {"TELLUX_DRIVE_C_SIZE", "99999999999999999999", "TELLUX_DRIVE_C_SIZE: too large a number of bytes"},
        {"TELLUX_DRIVE_C_SIZE", "9223372036854775808", "TELLUX_DRIVE_C_SIZE: too large a number of bytes"},
        {"TELLUX_DRIVE_C_SIZE", "12k", "TELLUX_DRIVE_C_SIZE: not a number of bytes: 12k"},
        {"TELLUX_DRIVE_l", "/tmp", "TELLUX_DRIVE_l: names are upper case: TELLUX_DRIVE_L"},
        {"TELLUX_DRIVE_c_MEDIA", "cdrom", "TELLUX_DRIVE_c_MEDIA: names are upper case: TELLUX_DRIVE_C_MEDIA"},
        {"tellux_printer", "out.prn", "tellux_printer: names are upper case: TELLUX_PRINTER"},
        {"TELLUX_GRAPHICS", "png", "TELLUX_GRAPHICS: not kitty, sixel, iterm, symbols, blocks or none: png"},
        {"TELLUX_DISPLAY", "x11", "TELLUX_DISPLAY: not terminal, window or headless: x11"},
    };
    for (const auto& k : cases) {
        setenv(k.name, k.value, 1);
        std::string error;
        const Config config = Config::from_environment(&error);
        unsetenv(k.name);
        EXPECT_NE(error.find(k.told), std::string::npos) << k.name << "=" << k.value << ": " << error;
        EXPECT_EQ(config.drives.at('C').size_bytes, -1) << k.name;
        EXPECT_EQ(config.drives.at('C').media, Media::fixed) << k.name;
        EXPECT_FALSE(config.drives.count('L')) << k.name;
        EXPECT_EQ(config.printer, "printer.out") << k.name;
        EXPECT_EQ(config.graphics, "") << k.name;
        EXPECT_EQ(config.display, "terminal") << k.name;
    }
    // The largest size that can be held is taken.
    setenv("TELLUX_DRIVE_C_SIZE", "9223372036854775807", 1);
    std::string error;
    const Config config = Config::from_environment(&error);
    unsetenv("TELLUX_DRIVE_C_SIZE");
    EXPECT_EQ(error, "");
    EXPECT_EQ(config.drives.at('C').size_bytes, 9223372036854775807);
}

} // namespace
} // namespace pc
