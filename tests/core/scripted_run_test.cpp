// TELLUX run as a script runs it: keys on standard input, the headless PC
// (a colour EGA unless told otherwise), the last screen left as a PNG. The
// keys are the README's: the one-minute plot of BOU for 1 January 1989.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "core/main_loop.h"
#include "make_volume/volume_writer.h"
#include "pc/run.h"
#include "png_read.h"

namespace {

namespace fs = std::filesystem;

const char kPlotKeys[] = " \r\033[B\r\033[B\r\r\r\r\033[B\r\r\033[B\r\r\033[B\r";

class ScriptedRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tellux-scripted-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
        fs::create_directories(dir / "c");
        volgen::VolumeSpec spec;
        spec.dir = (dir / "volume").string();
        spec.observatories = {"BOU"};
        spec.months = {1};
        std::string error;
        ASSERT_TRUE(volgen::write_volume(spec, &error)) << error;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs TELLUX with the keys on standard input and the settings given;
    // standard output and error go to one file, returned.
    std::string run(const std::string& keys, const std::map<std::string, std::string>& settings, int* status) {
        const fs::path in = dir / "keys", out = dir / "shell";
        std::ofstream(in, std::ios::binary) << keys;
        std::map<std::string, std::string> env = {{"TELLUX_DISPLAY", "headless"},
                                                  {"TELLUX_DRIVE_C", (dir / "c").string()},
                                                  {"TELLUX_DRIVE_L", (dir / "volume").string()},
                                                  {"TELLUX_DRIVE_L_MEDIA", "cdrom"}};
        for (const auto& [name, value] : settings) env[name] = value;
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        std::fflush(stdout);
        std::fflush(stderr);
        const int saved_in = dup(STDIN_FILENO), saved_out = dup(STDOUT_FILENO), saved_err = dup(STDERR_FILENO);
        const int key_file = open(in.c_str(), O_RDONLY);
        const int shell = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(key_file, STDIN_FILENO);
        dup2(shell, STDOUT_FILENO);
        dup2(shell, STDERR_FILENO);
        std::clearerr(stdin);
        *status = pc::run_program([](pc::Machine& m) { tellux::tellux_main(m); });
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(saved_in, STDIN_FILENO);
        dup2(saved_out, STDOUT_FILENO);
        dup2(saved_err, STDERR_FILENO);
        std::clearerr(stdin);
        for (int fd : {saved_in, saved_out, saved_err, key_file, shell}) close(fd);
        for (const auto& [name, value] : env) unsetenv(name.c_str());
        std::ifstream text(out, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(text)), {});
    }

    fs::path dir;
};

TEST_F(ScriptedRun, ScreenshotOfAPlot) {
    const fs::path png_path = dir / "plot.png";
    int status = -1;
    const std::string shell = run(kPlotKeys, {{"TELLUX_SCREENSHOT", png_path.string()}}, &status);
    EXPECT_EQ(status, 0) << shell;
    // The page's texts stand in for the screen on standard output.
    EXPECT_NE(shell.find("JANUARY 01, 1989"), std::string::npos) << shell;
    EXPECT_NE(shell.find("ALT Exit"), std::string::npos) << shell;

    const pc::testing::PngFile png = pc::testing::read_png_file(png_path.string());
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 350);
    // The four traces in their colours: H light green, D light magenta, Z light cyan, F brown.
    std::map<uint32_t, int> count;
    for (uint32_t p : png.pixels) ++count[p];
    for (uint32_t trace : {0x55FF55u, 0xFF55FFu, 0x55FFFFu, 0xAA5500u}) EXPECT_GT(count[trace], 300) << std::hex << trace;
    // The key bars on the first and last text line: blue bars.
    EXPECT_EQ(png.at(0, 0), 0x0000AAu);
    EXPECT_EQ(png.at(0, 349), 0x0000AAu);
}

// The text-only PC: ENTER at its message that graphics are missing, and the
// run ends at HOME; the screenshot is that text screen.
TEST_F(ScriptedRun, WithoutGraphicsTheScreenshotIsText) {
    const fs::path png_path = dir / "text.png";
    int status = -1;
    const std::string shell = run("\r", {{"TELLUX_SCREENSHOT", png_path.string()}, {"TELLUX_GRAPHICS", "none"}}, &status);
    EXPECT_EQ(status, 0) << shell;
    EXPECT_NE(shell.find("HOME"), std::string::npos) << shell;
    const pc::testing::PngFile png = pc::testing::read_png_file(png_path.string());
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 350);
    EXPECT_EQ(png.at(639, 7), 0xAAAAAAu);     // the title bar: black on light grey
    EXPECT_EQ(png.at(639, 100), 0x0000AAu);   // the body: blue
}

// A drive setting that names nothing: the run ends at the volume's error
// box, and the note on the setting starts on a line of its own.
TEST_F(ScriptedRun, ABadDriveSettingIsNotedBelowTheLastScreen) {
    int status = -1;
    const std::string shell = run("x", {{"TELLUX_DRIVE_L", (dir / "nowhere").string()}, {"TELLUX_GRAPHICS", "none"}}, &status);
    EXPECT_EQ(status, 0) << shell;
    EXPECT_NE(shell.find("INPUT DEVICE ERROR"), std::string::npos) << shell;
    EXPECT_NE(shell.find("-exit to DOS\nTELLUX settings ignored:\n"), std::string::npos) << shell;
}

} // namespace
