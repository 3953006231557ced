// From start-up to ALT-E on the HOME screen, with and without graphics.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "core/exit_codes.h"
#include "core/main_loop.h"
#include "tellux_test.h"

using namespace telluxtest;

namespace {

struct Seen {
    bool title_bar = false;          // "QUENDRA - VARNO" at column 15 of row 1, attribute 112
    bool key_line = false;           // " ALT E " " -exit to DOS" on row 25
    bool graphics_message = false;
    bool graphics_mode = false;      // a look at the keyboard in mode 0x10
};

std::shared_ptr<Seen> watch(Session& run) {
    auto seen = std::make_shared<Seen>();
    run.pc.front.on_present = [seen](const pc::Machine& m) {
        if (m.video_mode() == pc::kModeEga640x350) {
            seen->graphics_mode = true;
            return;
        }
        if (pc::screen_text(m, 15, 1, 15) == "QUENDRA - VARNO" && pc::screen_attr(m, 15, 1) == 112)
            seen->title_bar = true;
        if (pc::screen_text(m, 1, 25, 20) == " ALT E  -exit to DOS" && pc::screen_attr(m, 1, 25) == (0x70 | 14))
            seen->key_line = true;
        for (int row = 1; row <= 25; ++row)
            if (pc::screen_row(m, row).find("GRAPHIC'S SYSTEM MESSAGE") != std::string::npos)
                seen->graphics_message = true;
    };
    return seen;
}

TEST(StartUp, WithoutGraphicsTheMessageIsTheOnlyPauseAndAltEEndsAtHome) {
    Session run;
    ASSERT_TRUE(run.add_volume());
    auto seen = watch(run);
    run.press({key::kEnter, kAltE});   // the graphics-missing message, then HOME
    EXPECT_EQ(run.pc.run(tellux::tellux_main), pc::ProgramEnd::Why::exit);
    EXPECT_EQ(run.stdout_text(), "USER SELECTED EXIT from -  HOME SCREEN MENU \r\n");
    EXPECT_TRUE(seen->graphics_message);
    EXPECT_TRUE(seen->title_bar);
    EXPECT_TRUE(seen->key_line);
    EXPECT_FALSE(seen->graphics_mode);
    EXPECT_EQ(run.machine().video_mode(), pc::kModeText80);
    EXPECT_EQ(run.row(1).substr(0, 44), "USER SELECTED EXIT from -  HOME SCREEN MENU ");
}

TEST(StartUp, WithGraphicsThePictureWaitsForAKey) {
    Session run;
    ASSERT_TRUE(run.add_volume());
    run.pc.front.graphics = true;
    auto seen = watch(run);
    run.press({ch('x'), kAltE});   // the start-up picture, then HOME
    EXPECT_EQ(run.pc.run(tellux::tellux_main), pc::ProgramEnd::Why::exit);
    EXPECT_EQ(run.stdout_text(), "USER SELECTED EXIT from -  HOME SCREEN MENU \r\n");
    EXPECT_TRUE(seen->graphics_mode);
    EXPECT_FALSE(seen->graphics_message);
    EXPECT_TRUE(seen->title_bar);
}

TEST(StartUp, PictureSwitchOffGoesStraightToHome) {
    Session run;
    ASSERT_TRUE(run.add_volume());
    run.write_file('C', "VARNO_CD.CFG",
                   "wind.textcolor = 10\nwind.bkcolor   = 1\nwind.fgborder  = 11\nwindo.errorcolor= 14\n"
                   "output drive = C:\nCD-ROM drive = L:\ndisable\nDOT_MATRIX PRINTER");
    run.pc.front.graphics = true;
    watch(run);
    run.press(kAltE);
    EXPECT_EQ(run.pc.run(tellux::tellux_main), pc::ProgramEnd::Why::exit);
    EXPECT_EQ(run.stdout_text(), "USER SELECTED EXIT from -  HOME SCREEN MENU \r\n");
}

// The first complete pass: choices on the HOME screen, mode 6 executed,
// back on HOME, ALT-E.
TEST(MainLoop, ConversionFromTheHomeScreenAndBack) {
    Session run;
    ASSERT_TRUE(run.add_volume({1989}, {"BOU"}, {1}));
    run.press_on_read({key::kEnter});                                 // graphics-missing message
    run.press_on_read({ch('y'), key::kEnter});                        // YEAR 1989
    run.press_on_read({ch('d'), ch('a'), key::kEnter, key::kDown, key::kEnter});   // 1 to 2 January
    run.press_on_read({ch('o'), key::kEnter});                        // BOU
    run.press_on_read({ch('m'), key::kUp, key::kEnter});              // VARNO TO WDC FORMAT - DISK
    run.press_on_read({ch('e'), key::kEnter});                        // execute; the proposed file name
    run.press_on_read({kAltE});                                       // HOME again
    EXPECT_EQ(run.pc.run(tellux::tellux_main), pc::ProgramEnd::Why::exit) << run.dump();
    EXPECT_EQ(run.stdout_text(), "USER SELECTED EXIT from -  HOME SCREEN MENU \r\n");
    const std::string file = run.read_file('C', "BOU8901A.wdc");
    ASSERT_EQ(file.size(), 2u * 38400u);
    EXPECT_EQ(file.substr(12, 12), "890101D00BOU");
    EXPECT_EQ(file.substr(38400 + 12, 12), "890102D00BOU");
}

TEST(MainLoop, AMissingDataFileLeadsBackToHomeWithoutTheModule) {
    for (int mode : {6, 5, 4}) {
        Session run;
        ASSERT_TRUE(run.add_volume({1989}, {"BOU"}, {1}));
        run.select(1989, "BOU", "Boulder, CO", 1, 3, 1, 4);   // February is not on the volume
        run.press_on_read({key::kEnter});                     // the missing-file message
        int result = 99;
        ASSERT_TRUE(run.call([&] { result = tellux::run_text_mode(run.t(), mode); })) << mode << run.dump();
        EXPECT_EQ(result, -1) << mode;
        EXPECT_TRUE(std::filesystem::is_empty(run.pc.dir('C'))) << mode;   // no output file was asked for
    }
}

// A module that asks to be run again (1, after a new date range) is run
// again at once for the new range, without the HOME screen between.
TEST(MainLoop, TextModuleAskingToRunAgainShowsTheNewRange) {
    Session run;
    ASSERT_TRUE(run.add_volume({1989}, {"BOU"}, {1}));
    run.select(1989, "BOU", "Boulder, CO", 0, 5, 0, 5);
    std::vector<std::string> headings;   // the day pages' first lines, as they came
    run.pc.front.on_present = [&](const pc::Machine& m) {
        const std::string row = pc::screen_row(m, 2).substr(0, 34);
        if (row.find(" day ") != std::string::npos && (headings.empty() || headings.back() != row)) headings.push_back(row);
    };
    run.press_on_read({ch('d'), ch('a'), key::kLeft, key::kEnter, key::kEnter});   // 1 to 1 January
    run.press_on_read({key::kEsc});
    int result = 99;
    ASSERT_TRUE(run.call([&] { result = tellux::run_text_mode(run.t(), 4); })) << run.dump();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(run.t().sel.start, 1989001);
    EXPECT_EQ(headings, (std::vector<std::string>{"Boulder, CO JANUARY 05, 1989 day 5",
                                                  "Boulder, CO JANUARY 01, 1989 day 1"}));
}

// The K-index mode reads the year's K-index file only: no day-record file
// is open while its module runs.
TEST(MainLoop, KindexModeOpensOnlyTheKindexFile) {
    Session run;
    ASSERT_TRUE(run.add_volume({1989}, {"BOU"}, {1}));
    run.select(1989, "BOU", "Boulder, CO", 0, 5, 0, 5);
    bool kindex_open = false, day_file_open = false;
    run.pc.front.on_present = [&](const pc::Machine&) {
        kindex_open = kindex_open || run.t().data.kindex_stream != nullptr;
        day_file_open = day_file_open || run.t().data.data_stream[0] != nullptr || run.t().data.data_stream[1] != nullptr;
    };
    run.press_on_read({key::kEsc});
    int result = 99;
    ASSERT_TRUE(run.call([&] { result = tellux::run_text_mode(run.t(), 3); })) << run.dump();
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(kindex_open);
    EXPECT_FALSE(day_file_open);
}

// A graphics library that cannot take the driver, or cannot set the mode,
// ends the start-up with its exit line, whatever the display.
TEST(StartUp, GraphicsFailuresEndTheProgram) {
    struct Case {
        bool refuse_driver, refuse_mode;
        int code;
    };
    for (const Case c : {Case{true, false, 111}, Case{false, true, 112}}) {
        Session run;
        ASSERT_TRUE(run.add_volume());
        run.pc.front.graphics = true;
        run.machine().graphics.faults.refuse_driver = c.refuse_driver;
        run.machine().graphics.faults.refuse_mode = c.refuse_mode;
        EXPECT_EQ(run.pc.run(tellux::tellux_main), pc::ProgramEnd::Why::exit) << c.code;
        EXPECT_EQ(run.stdout_text(), tellux::exit_line(c.code)) << c.code;
        EXPECT_EQ(run.machine().video_mode(), pc::kModeText80) << c.code;
    }
}

} // namespace
