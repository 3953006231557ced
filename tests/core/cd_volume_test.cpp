// The whole program on the CD itself: the volume made by make_volume as an
// ISO image, and the same disc as cue/bin, give every screen, file and
// printer byte that the directory volume gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cd_images.h"
#include "core/main_loop.h"
#include "tellux_test.h"

using namespace telluxtest;

namespace {

namespace fs = std::filesystem;

// BOU January and February 1989, as a directory labelled as the CD is, an
// image and a cue sheet; made once for the test program.
struct Sources {
    fs::path root, dir, iso, cue;
    Sources() {
        root = VolumeCache::instance().root / "cd";
        dir = root / "volume";
        volgen::VolumeSpec spec;
        spec.dir = dir.string();
        spec.years = {1989};
        spec.observatories = {"BOU"};
        spec.months = {1, 2};
        std::string error;
        if (!volgen::write_volume(spec, &error)) throw std::runtime_error(error);
        iso = cdtest::make_iso(dir, root / "volume.iso");
        cue = cdtest::make_cue(iso, root / "volume.cue");
    }
    static const Sources& get() {
        static const Sources sources;
        return sources;
    }
};

enum class Source { directory, image, cue_sheet };

struct Outcome {
    std::vector<std::vector<pc::Cell>> screens;   // each screen the program showed (characters and colours), in order
    std::vector<std::string> texts;               // the same as text, to look at
    std::string standard_output;
    std::map<std::string, std::string> files;  // drive C: afterwards
    std::string printer;
};

Outcome run_on(Source source, const std::vector<std::vector<uint16_t>>& reads) {
    const Sources& s = Sources::get();
    Session run;
    pc::DriveConfig l;
    l.media = pc::Media::cdrom;
    if (source == Source::directory) {
        l.host_dir = s.dir.string();
        l.label = "VOROVI1";
    } else {
        l.disc = (source == Source::image ? s.iso : s.cue).string();
    }
    run.pc.add_drive('L', l);
    Outcome out;
    run.pc.front.on_present = [&](const pc::Machine& m) {
        if (!out.screens.empty() && out.screens.back() == m.text.cells()) return;
        out.screens.push_back(m.text.cells());
        out.texts.push_back(pc::screen_dump(m));
    };
    for (const auto& keys : reads)
        for (uint16_t k : keys) run.pc.front.press(k, Session::kOnRead);
    EXPECT_EQ(run.pc.run(tellux::tellux_main), pc::ProgramEnd::Why::exit) << run.dump();
    EXPECT_TRUE(run.machine().dos.drive_problems().empty());
    out.standard_output = run.stdout_text();
    for (const auto& entry : fs::directory_iterator(run.pc.dir('C')))
        out.files[entry.path().filename().string()] = run.read_file('C', entry.path().filename().string());
    out.printer = run.pc.printer_text();
    return out;
}

const uint16_t E = key::kEnter, U = key::kUp, D = key::kDown, R = key::kRight, L = key::kLeft, Esc = key::kEsc;

// HOME up to the mode menu: 1989 (the last of the CD's five years), 31
// January to 1 February (both files of the range), BOU.
std::vector<std::vector<uint16_t>> choose(std::vector<uint16_t> mode_keys, std::vector<std::vector<uint16_t>> then) {
    std::vector<std::vector<uint16_t>> reads = {
        {E},                               // the graphics-missing message
        {ch('y'), U, E},                   // YEAR 1989
        {ch('d'), ch('a'), R, D, E, D, E}, // 31 January to 1 February
        {ch('o'), E},                      // BOU
    };
    std::vector<uint16_t> mode = {ch('m')};
    mode.insert(mode.end(), mode_keys.begin(), mode_keys.end());
    mode.push_back(E);
    reads.push_back(mode);
    reads.push_back({ch('e')});
    for (auto& r : then) reads.push_back(r);
    reads.push_back({kAltE});
    return reads;
}

TEST(CdVolume, EveryScenarioGivesTheSameScreensFilesAndPrintoutsAsTheDirectory) {
    const struct {
        const char* name;
        std::vector<std::vector<uint16_t>> reads;
        const char* shows;   // on a screen of the run, to know the scenario went where it should
    } scenarios[] = {
        {"volume discovery and the CD's year list", {{E}, {ch('y')}, {Esc}, {kAltE}}, "1985"},
        {"one-minute values text across the month boundary",
         choose({D}, {{R, R, R, R, R, R, R, R, R}, {L, L}, {ch('p')}, {Esc}}), "FEBRUARY 01, 1989"},
        {"mean hourly values text, printed and saved",
         choose({D, D, D}, {{R}, {L}, {ch('p')}, {ch('s')}, {E}, {Esc}}), "JANUARY 31, 1989"},
        {"K-index values text", choose({D, D, D, D}, {{R}, {ch('p')}, {Esc}}), "K-INDEX"},
        {"conversion to WDC records", choose({U}, {{E}}), "BOU8901A.wdc"},
    };
    for (const auto& sc : scenarios) {
        const Outcome directory = run_on(Source::directory, sc.reads);
        bool shown = false;
        for (const std::string& screen : directory.texts) shown = shown || screen.find(sc.shows) != std::string::npos;
        EXPECT_TRUE(shown) << sc.name << "\n" << (directory.texts.empty() ? "" : directory.texts.back());
        EXPECT_EQ(directory.standard_output, "USER SELECTED EXIT from -  HOME SCREEN MENU \r\n") << sc.name;
        for (Source source : {Source::image, Source::cue_sheet}) {
            const char* on = source == Source::image ? " (image)" : " (cue sheet)";
            const Outcome disc = run_on(source, sc.reads);
            ASSERT_EQ(disc.screens.size(), directory.screens.size()) << sc.name << on;
            for (size_t i = 0; i < disc.screens.size(); ++i)
                EXPECT_TRUE(disc.screens[i] == directory.screens[i])
                    << sc.name << on << ", screen " << i << ":\n" << disc.texts[i] << "instead of\n" << directory.texts[i];
            EXPECT_EQ(disc.standard_output, directory.standard_output) << sc.name << on;
            EXPECT_EQ(disc.files, directory.files) << sc.name << on;
            EXPECT_EQ(disc.printer, directory.printer) << sc.name << on;
        }
    }
}

} // namespace
