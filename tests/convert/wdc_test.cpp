// Converting a range of the generated volume to a .wdc file: the file, the
// progress lines, interruptions and full disks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include "convert/wdc.h"
#include "convert/wdc_record.h"
#include "core/main_loop.h"
#include "data/readers.h"
#include "tellux_test.h"

using namespace telluxtest;
using tellux::wdc::kDayBytes;
using tellux::wdc::kRecordBytes;

namespace {

// Looks at the keyboard during one day: before it, before each of the four
// elements and 24 hours of each, before the write.
constexpr int kPollsPerDay = 1 + 4 + 96 + 1;

// A conversion set up as run_text_mode leaves it: a volume with January 1989 of
// BOU and BRW, the range chosen, the files open.
struct Conversion {
    Session run;
    explicit Conversion(int first_day = 5, int last_day = 5, std::function<void(Session&)> drives = {}) {
        if (drives) drives(run);
        std::string error;
        EXPECT_TRUE(run.add_volume({1989}, {"BOU", "BRW"}, {1}, &error)) << error;
        run.select(1989, "BOU", "Boulder, CO", 0, first_day, 0, last_day);
    }
    int convert() {
        int result = 99;
        EXPECT_TRUE(run.call([&] {
            tellux::open_range_files(run.t());
            result = tellux::convert_to_wdc(run.t());
        })) << run.dump();
        return result;
    }
    // The day record of a January day as it lies on the volume.
    std::unique_ptr<tellux::DayRecord> day_on_volume(const char* obs, int day) {
        auto rec = std::make_unique<tellux::DayRecord>();
        std::ifstream in(run.pc.dir('L') / "MAG1989" / obs / (std::string(obs) + "89JAN.bin"), std::ios::binary);
        in.seekg(std::streamoff(day - 1) * tellux::kDayBytes);
        in.read(reinterpret_cast<char*>(rec->w), tellux::kDayBytes);
        return rec;
    }
};

std::string record(const std::string& file, int index) { return file.substr(size_t(index) * kRecordBytes, kRecordBytes); }

TEST(WdcConversion, OneDayIsOneFileOf38400Bytes) {
    Conversion c;
    std::string header_rows;
    c.run.pc.front.on_present = [&](const pc::Machine& m) {
        if (header_rows.empty() && pc::screen_text(m, 26, 10, 10) == "PROCESSING")
            for (int row = 2; row <= 6; ++row) header_rows += pc::screen_text(m, 1, row, 40) + "|";
    };
    c.run.press_on_read({key::kEnter});   // the proposed name C:\BOU8901A.wdc
    EXPECT_EQ(c.convert(), -1);
    const std::string file = c.run.read_file('C', "BOU8901A.wdc");
    ASSERT_EQ(file.size(), size_t(kDayBytes));

    auto day = c.day_on_volume("BOU", 5);
    char colat[8], lon[8];
    std::snprintf(colat, sizeof colat, "%06d", day->w[tellux::word::colatitude]);
    std::snprintf(lon, sizeof lon, "%06d", day->w[tellux::word::longitude]);
    const std::string head = std::string(colat, 6) + std::string(lon, 6) + "890105";
    EXPECT_EQ(record(file, 0).substr(0, 34), head + "D00BOUG" + std::string(9, ' '));
    EXPECT_EQ(record(file, 95).substr(0, 34), head + "Z23BOUG" + std::string(9, ' '));
    // D is written unscaled: minute 0 and the hourly mean of hour 0.
    EXPECT_EQ(std::stol(record(file, 0).substr(34, 6)), day->minute(1, 0));
    EXPECT_EQ(std::stol(record(file, 0).substr(394, 6)), day->hour(1, 0));

    auto pad = [](std::string s) { return s + std::string(40 - s.size(), ' ') + "|"; };
    EXPECT_EQ(header_rows, pad("Writing File C:\\BOU8901A.wdc") + pad("Station ID   BOU") + pad("Location     Boulder, CO") +
                               pad("Starting Day JANUARY 05, 1989") + pad("Ending Day   JANUARY 05, 1989"));
    EXPECT_EQ(c.run.t().data.data_stream[0], nullptr);   // everything closed
    EXPECT_EQ(c.run.t().reports.out_handle, -1);
    EXPECT_EQ(c.run.text(26, 10, 7), "       ");       // and the body cleared
}

TEST(WdcConversion, EveryDayOfTheRangeInOrderWithItsProgressLine) {
    Conversion c(29, 31);
    std::set<std::string> written;
    c.run.pc.front.on_present = [&](const pc::Machine& m) {
        for (int row = 10; row <= 12; ++row) {
            const std::string line = pc::screen_text(m, 26, row, 27);
            if (line.rfind("WRITTEN", 0) == 0) written.insert(line);
        }
    };
    c.run.press_on_read({key::kEnter});
    EXPECT_EQ(c.convert(), -1);
    const std::string file = c.run.read_file('C', "BOU8901A.wdc");
    ASSERT_EQ(file.size(), size_t(3 * kDayBytes));
    for (int d = 0; d < 3; ++d) EXPECT_EQ(record(file, d * 96).substr(12, 6), "8901" + std::to_string(29 + d)) << d;
    EXPECT_EQ(written, (std::set<std::string>{"WRITTEN    JANUARY 29, 1989", "WRITTEN    JANUARY 30, 1989",
                                              "WRITTEN    JANUARY 31, 1989"}));
}

TEST(WdcConversion, InterruptKeepsTheCompletedDays) {
    const struct {
        const char* name;
        uint16_t first, second;
        int result;
    } cases[] = {
        {"o then ENTER", ch('o'), key::kEnter, -2},
        {"d then ENTER", ch('d'), key::kEnter, -3},
        {"ESC then ENTER", key::kEsc, key::kEnter, -1},
        {"HOME then x", key::kHome, ch('x'), -1},
    };
    for (const auto& k : cases) {
        Conversion c(5, 9);
        c.run.press_on_read({key::kEnter});
        c.run.press(k.first, kPollsPerDay * 2 + 30);   // in the third day
        c.run.press_on_read({k.second});
        EXPECT_EQ(c.convert(), k.result) << k.name;
        EXPECT_EQ(c.run.read_file('C', "BOU8901A.wdc").size(), size_t(2 * kDayBytes)) << k.name;
        EXPECT_EQ(c.run.t().reports.out_handle, -1) << k.name;
        // The file is closed: it can be opened for writing again.
        const int h = c.run.machine().dos.open("C:\\BOU8901A.wdc", pc::open_flag::write);
        EXPECT_GE(h, 5) << k.name;
    }
}

TEST(WdcConversion, RemovableDiskFullContinuesInANewFileOnTheNextDisk) {
    // Room for two days and the margin of the third's test, not for a third.
    Conversion c(5, 7, [](Session& run) { run.pc.make_drive('A', pc::Media::removable, 2 * kDayBytes + 39400); });
    // Beside the drives of this run, so that runs side by side never share it.
    const std::filesystem::path removed = c.run.pc.dir('A').parent_path() / "removed-disk";
    std::filesystem::create_directories(removed);
    std::strcpy(c.run.t().sel.output_drive, "A:");
    bool swapped = false;
    c.run.pc.front.on_present = [&](const pc::Machine& m) {
        if (swapped || pc::screen_row(m, 8).find("INSUFFICIENT DISK SPACE") == std::string::npos) return;
        // The user takes the full disk out and puts a blank one in.
        swapped = true;
        for (auto& f : std::filesystem::directory_iterator(c.run.pc.dir('A')))
            std::filesystem::rename(f.path(), removed / f.path().filename());
    };
    c.run.press_on_read({key::kEnter, key::kEnter, key::kEnter});   // name, new disk, new name
    EXPECT_EQ(c.convert(), -1);
    ASSERT_TRUE(swapped);
    std::ifstream first(removed / "BOU8901A.wdc", std::ios::binary);
    const std::string full((std::istreambuf_iterator<char>(first)), {});
    EXPECT_EQ(full.size(), size_t(2 * kDayBytes));
    EXPECT_EQ(record(full, 96).substr(12, 6), "890106");
    const std::string next = c.run.read_file('A', "BOU8901A.wdc");
    ASSERT_EQ(next.size(), size_t(kDayBytes));
    EXPECT_EQ(record(next, 0).substr(12, 6), "890107");
}

// The user names the next disk's file: the header says where the days go now.
TEST(WdcConversion, ANewFileNamedOnTheNextDiskIsShownInTheHeader) {
    Conversion c(5, 6, [](Session& run) { run.pc.make_drive('A', pc::Media::removable, kDayBytes + 39400); });
    std::strcpy(c.run.t().sel.output_drive, "A:");
    std::string header_after_swap;
    c.run.pc.front.on_present = [&](const pc::Machine& m) {
        if (pc::screen_text(m, 26, 11, 27) == "PROCESSING JANUARY 06, 1989")
            header_after_swap = pc::screen_text(m, 1, 2, 30);
    };
    c.run.press_on_read({key::kEnter, key::kEnter, ch('n')});   // name, the full-disk dialog, another name
    for (char k : std::string("A:NEXT.WDC")) c.run.press_on_read({ch(k)});
    c.run.press_on_read({key::kEnter});
    EXPECT_EQ(c.convert(), -1);
    EXPECT_EQ(c.run.read_file('A', "BOU8901A.wdc").size(), size_t(kDayBytes));
    EXPECT_EQ(c.run.read_file('A', "NEXT.WDC").substr(12, 6), "890106");
    EXPECT_EQ(header_after_swap, "Writing File A:NEXT.WDC       ");
}

// No new file on the next disk (ESC at its name): the conversion ends there
// and the full disk's file keeps its days.
TEST(WdcConversion, NoNewFileOnTheNextDiskEndsTheConversion) {
    Conversion c(5, 7, [](Session& run) { run.pc.make_drive('A', pc::Media::removable, kDayBytes + 39400); });
    std::strcpy(c.run.t().sel.output_drive, "A:");
    c.run.press_on_read({key::kEnter, key::kEnter, key::kEsc});   // name, the full-disk dialog, no new name
    EXPECT_EQ(c.convert(), -1);
    EXPECT_EQ(c.run.read_file('A', "BOU8901A.wdc").size(), size_t(kDayBytes));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(c.run.pc.dir('A')), {}), 1);
    EXPECT_EQ(c.run.t().reports.out_handle, -1);
}

TEST(WdcConversion, FixedDiskFullStopsAndKeepsBothFiles) {
    Conversion c(5, 9, [](Session& run) { run.pc.make_drive('D', pc::Media::fixed, 100 + 2 * kDayBytes + 39400); });
    std::strcpy(c.run.t().sel.output_drive, "D:");
    c.run.write_file('D', "BOU8901A.wdc", std::string(100, 'p'));   // an earlier conversion
    c.run.press_on_read({key::kEnter, key::kEnter});                // the proposed B name; the full-disk dialog
    EXPECT_EQ(c.convert(), -1);
    EXPECT_EQ(c.run.read_file('D', "BOU8901A.wdc"), std::string(100, 'p'));
    const std::string file = c.run.read_file('D', "BOU8901B.wdc");
    ASSERT_EQ(file.size(), size_t(2 * kDayBytes));
    EXPECT_EQ(record(file, 191).substr(12, 9), "890106Z23");
    EXPECT_FALSE(std::filesystem::exists(c.run.file('D', "BOU8901C.wdc")));
}

TEST(WdcConversion, ADayThatDoesNotReachTheDiskWholeEndsTheConversion) {
    const struct {
        const char* failing;   // the day whose write finds the disk taken
        const char* told;      // what the message says the file holds
        int whole_days;
    } cases[] = {
        {"PROCESSING JANUARY 06, 1989", "whole day through JANUARY 05, 1989.", 1},
        {"PROCESSING JANUARY 05, 1989", "no whole", 0},
    };
    for (const auto& k : cases) {
        Conversion c(5, 9, [](Session& run) { run.pc.make_drive('D', pc::Media::fixed, 10 * kDayBytes); });
        std::strcpy(c.run.t().sel.output_drive, "D:");
        bool filled = false, told = false;
        c.run.pc.front.on_present = [&](const pc::Machine& m) {
            // Another program takes the disk, all but 1000 bytes, while the day is prepared.
            if (!filled && pc::screen_text(m, 26, 10 + k.whole_days, 27) == k.failing) {
                filled = true;
                const size_t used = size_t(k.whole_days) * kDayBytes;
                c.run.take_disk('D', "OTHER.DAT", size_t(10 * kDayBytes) - used - 1000);
            }
            for (int row = 8; row <= 16; ++row)
                if (pc::screen_row(m, row).find(k.told) != std::string::npos) told = true;
        };
        c.run.press_on_read({key::kEnter, key::kEnter});
        EXPECT_EQ(c.convert(), -1) << k.failing;
        EXPECT_TRUE(filled) << k.failing;
        EXPECT_TRUE(told) << k.failing;
        const std::string file = c.run.read_file('D', "BOU8901A.wdc");
        // What fitted of the failing day was cut off again, and is free again.
        EXPECT_EQ(file.size(), size_t(k.whole_days * kDayBytes)) << k.failing;
        pc::DiskFree df;
        ASSERT_EQ(c.run.machine().dos.disk_free(4, df), 0);
        EXPECT_EQ(df.free_clusters, 1000u) << k.failing;
        if (k.whole_days == 1) {
            EXPECT_EQ(record(file, 95).substr(12, 9), "890105Z23");
        }
    }
}

// run_text_mode takes the user where the interrupt dialog said, then
// converts again with the new (or, after ESC, the same) selection.
TEST(WdcConversion, InterruptDestinationsLeadToTheMenuAndAFreshConversion) {
    const struct {
        const char* name;
        uint16_t first;
        std::vector<uint16_t> menu_keys;
        const char* second_file;
        const char* second_head;   // observatory and date of the second file's first record
    } cases[] = {
        {"o, BRW", ch('o'), {key::kDown, key::kEnter}, "BRW8901A.wdc", "890105D00BRW"},
        {"o, ESC", ch('o'), {key::kEsc}, "BOU8901B.wdc", "890105D00BOU"},
        {"d, 1 January", ch('d'), {ch('a'), key::kEnter, key::kEnter}, "BOU8901B.wdc", "890101D00BOU"},
    };
    for (const auto& k : cases) {
        Conversion c(5, 5);
        auto& t = c.run.t();
        c.run.press_on_read({key::kEnter});
        c.run.press(k.first, 10);   // during the first day
        c.run.press_on_read({key::kEnter});
        for (uint16_t m : k.menu_keys) c.run.press_on_read({m});
        c.run.press_on_read({key::kEnter});   // the second file's name
        int result = 99;
        ASSERT_TRUE(c.run.call([&] { result = tellux::run_text_mode(t, 6); })) << k.name << "\n" << c.run.dump();
        EXPECT_EQ(result, -1) << k.name;
        EXPECT_EQ(c.run.read_file('C', "BOU8901A.wdc").size(), 0u) << k.name;
        const std::string second = c.run.read_file('C', k.second_file);
        ASSERT_EQ(second.size(), size_t(kDayBytes)) << k.name;
        EXPECT_EQ(second.substr(12, 12), k.second_head) << k.name;
    }
}

} // namespace

// Day codes as damaged volumes hold them: one day's code that of another
// day, garbage, or every code off by one.
namespace damage {

void set_day_code(const std::filesystem::path& file, int day, int32_t code) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    uint8_t bytes[4];
    tellux::encode_word(code, bytes);
    f.seekp(std::streamoff(day - 1) * tellux::kDayBytes + 4);
    f.write(reinterpret_cast<const char*>(bytes), 4);
}

} // namespace damage

TEST(WdcConversion, ADamagedDayIsLeftOutAndNamedWithItsFile) {
    const struct {
        const char* name;
        int32_t code_of_day_7;
    } cases[] = {
        {"code of a later day", 1989047},   // would end the range at once
        {"code of an earlier day", 1989002},
        {"garbage", int32_t(0xDEADBEEF)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Conversion c(5, 9);
        damage::set_day_code(c.run.pc.dir('L') / "MAG1989/BOU/BOU89JAN.bin", 7, k.code_of_day_7);
        std::vector<std::string> popups;
        std::set<std::string> progress;
        c.run.pc.front.on_present = [&](const pc::Machine& m) {
            const std::string screen = pc::screen_dump(m);
            if (screen.find("DAMAGED DAY RECORD") != std::string::npos &&
                (popups.empty() || popups.back() != screen))
                popups.push_back(screen);
            for (int row = 10; row <= 12; ++row) progress.insert(pc::screen_text(m, 26, row, 27));
        };
        c.run.press_on_read({key::kEnter, key::kEnter, key::kEnter});   // the file name, go on, the closing note
        EXPECT_EQ(c.convert(), -1);

        const std::string file = c.run.read_file('C', "BOU8901A.wdc");
        ASSERT_EQ(file.size(), size_t(4 * kDayBytes));
        const char* dates[4] = {"890105", "890106", "890108", "890109"};
        for (int d = 0; d < 4; ++d) {
            EXPECT_EQ(record(file, d * 96).substr(12, 6), dates[d]) << d;
            EXPECT_EQ(record(file, d * 96 + 95).substr(12, 6), dates[d]) << d;
        }
        // The 8th's values are the 8th's, not the damaged 7th's.
        auto day8 = c.day_on_volume("BOU", 8);
        EXPECT_EQ(std::stol(record(file, 2 * 96).substr(34, 6)), day8->minute(1, 0));

        ASSERT_EQ(popups.size(), 2u);
        for (const char* text : {"L:\\mag1989\\BOU\\BOU89JAN.bin", "JANUARY 07, 1989 (day 7):",
                                 "The day is left out of the output file.", "ESC stop"})
            EXPECT_NE(popups[0].find(text), std::string::npos) << text << "\n" << popups[0];
        EXPECT_NE(popups[0].find("its day code reads " + std::to_string(k.code_of_day_7) + "."), std::string::npos)
            << popups[0];
        // The closing note: the file is done, but not whole.
        for (const char* text : {"JANUARY 07, 1989 (day 7):", "This day is not in the output file", "C:\\BOU8901A.wdc"})
            EXPECT_NE(popups[1].find(text), std::string::npos) << text << "\n" << popups[1];
        EXPECT_EQ(progress.count("LEFT OUT   JANUARY 07, 1989"), 1u);
    }
}

TEST(WdcConversion, CodesOffByOneStopAtTheFirstDayWhenTheUserSaysSo) {
    Conversion c(5, 9);
    const auto month = c.run.pc.dir('L') / "MAG1989/BOU/BOU89JAN.bin";
    for (int day = 1; day <= 31; ++day) damage::set_day_code(month, day, 1989000 + day + 1);
    std::string popup;
    c.run.pc.front.on_present = [&](const pc::Machine& m) {
        const std::string screen = pc::screen_dump(m);
        if (popup.empty() && screen.find("DAMAGED DAY RECORD") != std::string::npos) popup = screen;
    };
    c.run.press_on_read({key::kEnter, key::kEsc});
    EXPECT_EQ(c.convert(), -1);
    EXPECT_NE(popup.find("JANUARY 05, 1989 (day 5):"), std::string::npos) << popup;
    EXPECT_NE(popup.find("its day code reads 1989006."), std::string::npos) << popup;
    EXPECT_EQ(c.run.read_file('C', "BOU8901A.wdc"), "");   // no day under another day's date
    EXPECT_EQ(c.run.t().reports.out_handle, -1);
}
