#include "data/volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/exit_codes.h"
#include "tellux_test.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> years_of(const tellux::Tellux& t) {
    std::vector<std::string> v;
    for (int i = 0; i < t.year_dir_count; ++i) v.push_back(t.year_dirs[i]);
    return v;
}

// Directories are made one after another; the drive lists them in that order
// where the host's clock tells their births apart.
void make_dirs(const fs::path& root, const std::vector<std::string>& names) {
    for (const auto& n : names) fs::create_directory(root / n);
}

TEST(DataVolume, YearDirectoriesAreListedAndSorted) {
    struct Case {
        const char* what;
        std::vector<std::string> dirs;
        std::vector<std::string> years;
    };
    const std::vector<Case> cases = {
        {"hard-disk copy in reverse order", {"MAG1986", "MAG1985"}, {"MAG1985", "MAG1986"}},
        {"MAG2 directories win over MAG1", {"MAG1988", "MAG2001", "MAG1989", "MAG2000"}, {"MAG2000", "MAG2001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        telluxtest::Session run;
        make_dirs(run.pc.make_drive('L'), c.dirs);
        auto& t = run.t();
        ASSERT_TRUE(run.call([&] { tellux::check_data_volume(t, 0); }));
        EXPECT_EQ(years_of(t), c.years);
    }
}

TEST(DataVolume, TwelveDirectoriesGiveTheFirstTenFound) {
    telluxtest::Session run;
    const fs::path root = run.pc.make_drive('L');
    const std::vector<std::string> order = {"MAG1990", "MAG1985", "MAG1999", "MAG1986", "MAG1993", "MAG1987",
                                            "MAG1998", "MAG1988", "MAG1991", "MAG1989", "MAG1980", "MAG1981"};
    make_dirs(root, order);
    auto& t = run.t();
    // Which ten come first is the drive's listing order; ask the drive for it,
    // since a busy host can give directories made in one clock tick any order.
    std::vector<std::string> first_ten;
    pc::FindData fd;
    auto& dos = run.pc.machine().dos;
    for (int r = dos.find_first("L:\\MAG1*", pc::attr::directory, fd); r == 0 && first_ten.size() < 10;
         r = dos.find_next(fd))
        first_ten.push_back(fd.name);
    ASSERT_EQ(first_ten.size(), 10u);
    ASSERT_TRUE(run.call([&] { tellux::check_data_volume(t, 0); }));
    std::sort(first_ten.begin(), first_ten.end());
    EXPECT_EQ(years_of(t), first_ten);
}

TEST(DataVolume, TheCdLabelGivesTheFixedYearsAndTheSelectionIsCleared) {
    telluxtest::Session run;
    pc::DriveConfig cd;
    cd.host_dir = run.pc.make_drive('X').string();
    cd.media = pc::Media::cdrom;
    cd.label = "VOROVI1";
    make_dirs(cd.host_dir, {"MAG1988"});
    run.pc.add_drive('L', cd);
    auto& t = run.t();
    t.sel.year = 1989;
    t.sel.start_month = 3;
    std::strcpy(t.sel.obs_id, "BOU");
    std::strcpy(t.home_year_text, "1989");
    std::strcpy(t.home_range_text, "APRIL 01 - APRIL 02");
    std::strcpy(t.home_obs_text, " BOU Boulder, CO       ");
    ASSERT_TRUE(run.call([&] { tellux::check_data_volume(t, 1); }));
    EXPECT_EQ(years_of(t), (std::vector<std::string>{"MAG1985", "MAG1986", "MAG1987", "MAG1988", "MAG1989"}));
    EXPECT_EQ(t.sel.year, 0);
    EXPECT_EQ(t.sel.start_month, -1);
    EXPECT_STREQ(t.sel.obs_id, "");
    EXPECT_STREQ(t.home_year_text, "");
    EXPECT_STREQ(t.home_range_text, "");
    EXPECT_STREQ(t.home_obs_text, "");
}

TEST(DataVolume, AFileNamedLikeAYearIsNoDirectory) {
    telluxtest::Session run;
    const fs::path root = run.pc.make_drive('L');
    std::ofstream(root / "MAG1987") << "not a directory";
    make_dirs(root, {"MAG1988"});
    std::ofstream(root / "MAG1990") << "nor this";
    auto& t = run.t();
    ASSERT_TRUE(run.call([&] { tellux::check_data_volume(t, 0); }));
    EXPECT_EQ(years_of(t), (std::vector<std::string>{"MAG1988"}));
}

TEST(DataVolume, AnotherDriveLetterIsAskedForUntilYearsAreFound) {
    telluxtest::Session run;
    const fs::path l = run.pc.make_drive('L');
    std::ofstream(l / "MAG1987") << "only a file";
    make_dirs(run.pc.make_drive('M'), {"MAG1989"});
    auto& t = run.t();
    bool asked = false, asked_at_start_position = false;
    run.pc.front.on_present = [&](const pc::Machine& m) {
        if (pc::screen_row(m, 8).find(" INPUT DEVICE ERROR ") != std::string::npos) {
            asked = true;
            asked_at_start_position = pc::screen_text(m, 20, 8, 1) == "\xC9" &&
                                      pc::screen_text(m, 21, 9, 34) == " TELLUX  was unable  to find  the " &&
                                      pc::screen_row(m, 10).find("proper file directories! Please") != std::string::npos &&
                                      pc::screen_text(m, 21, 13, 2) == " >";
        }
    };
    run.press({telluxtest::ch('q'), telluxtest::ch('m')});   // Q: does not exist, then M:
    ASSERT_TRUE(run.call([&] { tellux::check_data_volume(t, 0); }));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(asked_at_start_position);
    EXPECT_STREQ(t.sel.cdrom_drive, "M:");
    EXPECT_EQ(years_of(t), (std::vector<std::string>{"MAG1989"}));
}

TEST(DataVolume, AltEAtTheDrivePromptEndsTheProgram) {
    telluxtest::Session run;
    run.pc.make_drive('L');
    auto& t = run.t();
    bool at_preferences_position = false;   // called from the preferences: column 40, row 9
    run.pc.front.on_present = [&](const pc::Machine& m) {
        if (pc::screen_text(m, 40, 9, 1) == "\xC9" && pc::screen_row(m, 9).find(" INPUT DEVICE ERROR ") != std::string::npos)
            at_preferences_position = true;
    };
    run.press(telluxtest::kAltE);
    EXPECT_FALSE(run.call([&] { tellux::check_data_volume(t, 1); }));
    EXPECT_TRUE(at_preferences_position);
    EXPECT_TRUE(run.exited());
    EXPECT_NE(run.stdout_text().find(tellux::exit_line(0)), std::string::npos);
    EXPECT_NE(run.stdout_text().find("STARTUP - Unable to find year directories"), std::string::npos);
}

TEST(DataVolume, KeysThatAreNoDriveLetterFailTheNextSearch) {
    telluxtest::Session run;
    run.pc.make_drive('L');
    make_dirs(run.pc.make_drive('M'), {"MAG1989"});
    auto& t = run.t();
    int prompts = 0;
    run.pc.front.on_present = [&](const pc::Machine& m) {
        if (pc::screen_row(m, 8).find(" INPUT DEVICE ERROR ") != std::string::npos) ++prompts;
    };
    // A digit, F1 (no character at all), a backslash, a colon, then m.
    run.press({telluxtest::ch('5'), pc::key::kF1, telluxtest::ch('\\'), telluxtest::ch(':'), telluxtest::ch('m')});
    ASSERT_TRUE(run.call([&] { tellux::check_data_volume(t, 0); }));
    EXPECT_GE(prompts, 5);
    EXPECT_STREQ(t.sel.cdrom_drive, "M:");
    EXPECT_EQ(years_of(t), (std::vector<std::string>{"MAG1989"}));
}

} // namespace
