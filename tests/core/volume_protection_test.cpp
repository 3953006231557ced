// The data volume is never written: every save that aims at the drive that
// holds it, whatever that drive's media kind, is refused with the output
// drive's file error and leaves every file of the volume as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "tellux_test.h"

using namespace telluxtest;
namespace fs = std::filesystem;

namespace {

// Every entry under a directory with a checksum of its bytes (FNV-1a), so
// that a file created, cut, renamed or deleted shows as a difference.
std::map<std::string, std::string> checksums(const fs::path& root) {
    std::map<std::string, std::string> sums;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(e.path(), root).string();
        if (e.is_directory()) {
            sums[name] = "dir";
            continue;
        }
        std::ifstream in(e.path(), std::ios::binary);
        uint64_t h = 1469598103934665603ull;
        size_t size = 0;
        for (std::istreambuf_iterator<char> it(in), end; it != end; ++it, ++size)
            h = (h ^ uint8_t(*it)) * 1099511628211ull;
        sums[name] = std::to_string(size) + ":" + std::to_string(h);
    }
    return sums;
}

// Keys from the start to EXECUTE of a mode: 1 to 2 January 1989 at BOU; the
// mode menu's entry is reached with Down from the first (ONE MINUTE PLOT).
std::vector<uint16_t> to_execute(int downs_in_mode_menu) {
    std::vector<uint16_t> keys = {key::kEnter,                                   // graphics missing
                                  ch('y'), key::kEnter,                          // 1989
                                  ch('d'), ch('a'), key::kEnter, key::kDown, key::kEnter,   // 1 to 2 January
                                  ch('o'), key::kEnter,                          // BOU
                                  ch('m')};
    for (int i = 0; i < downs_in_mode_menu; ++i) keys.push_back(key::kDown);
    keys.push_back(key::kEnter);
    keys.push_back(ch('e'));
    return keys;
}

void type_name(std::vector<uint16_t>& keys, const std::string& name) {
    for (char c : name) keys.push_back(ch(c));
    keys.push_back(key::kEnter);
}

struct Case {
    const char* what;
    const char* config;             // VARNO_CD.CFG, or nullptr for none
    std::vector<uint16_t> keys;     // from the start to HOME again
    bool full_floppy = false;       // output drive A:, a floppy too small for the save
};

// Typed names at OVERWRITE and generated names on the volume's drive, in each
// module that saves, on a copy of the CD mapped as each kind of drive. After
// a typed name, "y" answers OVERWRITE (or the file error that stands in its
// place) and ESC leaves what follows; ESC on HOME does nothing.
TEST(VolumeProtection, NoSaveChangesAFileOfTheDataVolume) {
    const std::string day_file = "L:\\MAG1989\\BOU\\BOU89JAN.BIN";
    const std::string kindex_file = "L:\\MAG1989\\BOU\\BOU89K.DKA";
    const std::string colours = "wind.textcolor = 10\nwind.bkcolor   = 1\nwind.fgborder  = 11\nwindo.errorcolor= 14\n";
    const std::string output_on_l = colours + "output drive = L:\nCD-ROM drive = L:\ndisable\nDOT_MATRIX PRINTER";
    const std::string output_on_a = colours + "output drive = A:\nCD-ROM drive = L:\ndisable\nDOT_MATRIX PRINTER";
    auto typed = [&](int mode_downs, bool save_key, const std::string& name) {
        std::vector<uint16_t> keys = to_execute(mode_downs);
        if (save_key) keys.push_back(ch('s'));
        keys.push_back(ch('n'));   // not the proposed name
        type_name(keys, name);
        keys.insert(keys.end(), {ch('y'), key::kEsc, key::kEsc});
        return keys;
    };
    auto generated = [&](int mode_downs, bool save_key) {
        std::vector<uint16_t> keys = to_execute(mode_downs);
        if (save_key) keys.push_back(ch('s'));
        keys.insert(keys.end(), {key::kEnter, key::kEnter, key::kEsc, key::kEsc});
        return keys;
    };
    // The disk-change path: the floppy fills, ENTER asks for a name on the
    // next disk, and the name typed is the day file.
    std::vector<uint16_t> next_disk = to_execute(1);
    next_disk.insert(next_disk.end(), {ch('s'), key::kEnter, key::kEnter, ch('n')});
    type_name(next_disk, day_file);
    next_disk.insert(next_disk.end(), {ch('y'), key::kEsc, key::kEsc});
    const std::vector<Case> cases = {
        {"one-minute text, typed day file", nullptr, typed(1, true, day_file)},
        {"mean hourly text, typed day file", nullptr, typed(3, true, day_file)},
        {"K-index text, typed K-index file", nullptr, typed(4, true, kindex_file)},
        {"WDC conversion, typed day file", nullptr, typed(5, false, day_file)},
        {"one-minute text, output drive L:", output_on_l.c_str(), generated(1, true)},
        {"mean hourly text, output drive L:", output_on_l.c_str(), generated(3, true)},
        {"WDC conversion, output drive L:", output_on_l.c_str(), generated(5, false)},
        {"one-minute text, typed day file for the next floppy", output_on_a.c_str(), next_disk, true},
    };
    for (pc::Media media : {pc::Media::fixed, pc::Media::removable, pc::Media::cdrom}) {
        for (const Case& k : cases) {
            const std::string what = std::string(k.what) + " on a " +
                                     (media == pc::Media::fixed       ? "fixed"
                                      : media == pc::Media::removable ? "removable"
                                                                      : "cdrom") +
                                     " drive";
            Session run;
            ASSERT_TRUE(run.add_volume({1989}, {"BOU"}, {1}));
            run.pc.config.drives['L'].media = media;
            if (k.config) run.write_file('C', "VARNO_CD.CFG", k.config);
            if (k.full_floppy) run.pc.make_drive('A', pc::Media::removable, 2000);
            const fs::path volume = run.pc.dir('L');
            const auto before = checksums(volume);
            bool refused = false, full = false;
            run.pc.front.on_present = [&](const pc::Machine& m) {
                for (int r = 1; r <= 25; ++r) {
                    if (pc::screen_row(m, r).find(" FILE ERROR ") != std::string::npos) refused = true;
                    if (pc::screen_row(m, r).find(" INSUFFICIENT DISK SPACE ") != std::string::npos) full = true;
                }
            };
            for (uint16_t key : k.keys) run.press_on_read({key});
            run.press_on_read({kAltE});
            EXPECT_EQ(run.pc.run(tellux::tellux_main), pc::ProgramEnd::Why::exit) << what << "\n" << run.dump();
            EXPECT_EQ(run.stdout_text(), "USER SELECTED EXIT from -  HOME SCREEN MENU \r\n") << what << "\n"
                                                                                              << run.dump();
            EXPECT_TRUE(refused) << what;
            EXPECT_EQ(full, k.full_floppy) << what;
            EXPECT_EQ(checksums(volume), before) << what;
        }
    }
}

// The volume copied into the current directory, drive C:, which also holds
// the settings: saving them would write on the volume's drive, so the
// program ends with the settings file's creation error and the directory
// stays as it was.
TEST(VolumeProtection, SettingsAreNotSavedOnTheVolumesDrive) {
    Session run;
    ASSERT_TRUE(run.add_volume({1989}, {"BOU"}, {1}));
    fs::copy(run.pc.dir('L'), run.pc.dir('C'), fs::copy_options::recursive);
    run.write_file('C', "VARNO_CD.CFG", "wind.textcolor = 10\nwind.bkcolor   = 1\nwind.fgborder  = 11\n"
                                        "windo.errorcolor= 14\noutput drive = C:\nCD-ROM drive = C:\n"
                                        "disable\nDOT_MATRIX PRINTER");
    const auto before = checksums(run.pc.dir('C'));
    // Preferences, F3, ENTER; at the save choice a key to "Use / save", ENTER.
    run.press_on_read({key::kEnter, ch('p'), 0x3D00, key::kEnter, key::kDown, key::kEnter});
    EXPECT_EQ(run.pc.run(tellux::tellux_main), pc::ProgramEnd::Why::exit) << run.dump();
    EXPECT_EQ(run.stdout_text(), "FORCED EXIT SYSTEM ERROR -  File creation error during write of parameter file\r\n");
    EXPECT_EQ(checksums(run.pc.dir('C')), before);
}

} // namespace
