#include "data/readers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/exit_codes.h"
#include "data/volume_files.h"
#include "make_volume/record_format.h"
#include "reports/text_modules.h"
#include "volume_fixture.h"

namespace {

using namespace datatest;
using tellux::DayRecord;
using tellux::read_day;

TEST(VolumeFiles, MonthLengthsAndFebruaryFiles) {
    const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 0; m < 12; ++m) {
        EXPECT_EQ(tellux::days_in_month(1989, m), lengths[m]);
        EXPECT_EQ(tellux::days_in_month(1988, m), m == 1 ? 29 : lengths[m]);
    }
    struct Case { int year; long bytes; int32_t last_code; };
    for (const Case c : {Case{1988, 683008, 1988060}, Case{1989, 659456, 1989059}}) {
        const auto file = shared_volume() / ("MAG" + std::to_string(c.year)) / "BOU" /
                          tellux::day_file_name("BOU", c.year, "FEB");
        EXPECT_EQ(long(fs::file_size(file)), c.bytes);
        EXPECT_EQ(tellux::day_file_bytes(c.year, 1), c.bytes);
        EXPECT_EQ(record_of(file, c.bytes / tellux::kDayBytes - 1).day_code(), c.last_code);
    }
}

TEST(VolumeFiles, NamesUseTheYearsLastTwoDigits) {
    EXPECT_EQ(tellux::day_file_name("BOU", 1989, "JAN"), "BOU89JAN.bin");
    EXPECT_EQ(tellux::day_file_name("BOU", 2001, "JAN"), "BOU01JAN.bin");
    EXPECT_EQ(tellux::kindex_file_name("FRD", 1985), "FRD85K.dka");
    EXPECT_EQ(tellux::kindex_file_name("FRD", 2010), "FRD10K.dka");
    EXPECT_EQ(tellux::volume_path("L:", 1989, "BOU", "BOU89JAN.bin"), "L:\\mag1989\\BOU\\BOU89JAN.bin");
}

TEST(DayRecordFormat, WordsAreLittleEndianAndTextWordsPrintable) {
    uint8_t bytes[tellux::kDayBytes] = {};
    const uint8_t id[4] = {0, 'B', 'O', 'U'};
    std::memcpy(bytes, id, 4);
    tellux::encode_word(1989001, bytes + 4);
    tellux::encode_word(-5220, bytes + 28);
    std::memcpy(bytes + 36, "RC\0\0", 4);
    std::memcpy(bytes + 20, "XYZF", 4);
    EXPECT_EQ(bytes[4], 0x89);   // 1989001 = 0x001E5989
    DayRecord r;
    tellux::decode_day_record(bytes, r);
    EXPECT_EQ(r.day_code(), 1989001);
    EXPECT_EQ(r.w[tellux::word::d_conversion], -5220);
    EXPECT_EQ(tellux::station_code(r), "BOU");
    EXPECT_EQ(tellux::word_text(r.w[tellux::word::station_id]), " BOU");
    EXPECT_EQ(tellux::word_text(r.w[tellux::word::instrument]), "RC  ");
    EXPECT_EQ(tellux::word_code(r.w[tellux::word::instrument]), "RC");
    EXPECT_EQ(tellux::orientation_letter(r), 'X');
}

class ReadDay : public ::testing::Test {
protected:
    void SetUp() override { map_shared_volume(run); }
    tellux::Tellux& t() { return run.t(); }
    void open(int year, int sm, int sd, int em, int ed) {
        set_range(t(), "BOU", year, sm, sd, em, ed);
        ASSERT_EQ(tellux::open_range_files(t()), 0);
        EXPECT_EQ(read_day(t(), 0, -6, buf), 0);
        EXPECT_EQ(buf.day_code(), 0);
    }
    // Calls read_day and checks its result and the day now in the buffer.
    void step(int direction, int flag, int32_t returned, int32_t holds) {
        SCOPED_TRACE(testing::Message() << "direction " << direction << " flag " << flag);
        EXPECT_EQ(read_day(t(), direction, flag, buf), returned);
        EXPECT_EQ(buf.day_code(), holds);
    }
    telluxtest::Session run;
    DayRecord buf;
};

TEST_F(ReadDay, WalksForwardAndBackAcrossTheMonthBoundary) {
    open(1989, 0, 28, 1, 3);
    EXPECT_STREQ(t().sel.infile[0], "L:\\mag1989\\BOU\\BOU89JAN.bin");
    EXPECT_STREQ(t().sel.infile[1], "L:\\mag1989\\BOU\\BOU89FEB.bin");
    EXPECT_EQ(t().sel.start_offset, 27 * tellux::kDayBytes);
    for (int d = 28; d <= 31; ++d) step(1, 0, code(1989, 0, d), code(1989, 0, d));
    for (int d = 1; d <= 3; ++d) step(0, 0, code(1989, 1, d), code(1989, 1, d));
    step(1, 0, code(1989, 1, 3), code(1989, 1, 3));   // past the end: nothing read

    // Back one returns the day held before the call.
    step(-1, 0, code(1989, 1, 3), code(1989, 1, 2));
    step(-1, 0, code(1989, 1, 2), code(1989, 1, 1));
    step(-1, 0, code(1989, 1, 1), code(1989, 0, 31));  // into the start month
    step(-1, 0, code(1989, 0, 31), code(1989, 0, 30));
    step(-1, 0, code(1989, 0, 30), code(1989, 0, 29));
    step(-1, 0, code(1989, 0, 29), code(1989, 0, 28));
    step(-1, 0, code(1989, 0, 28), code(1989, 0, 28));  // before the start: nothing read
    step(1, 0, code(1989, 0, 29), code(1989, 0, 29));   // the walk goes on from there

    // Back two returns the new day, across the boundary from each side.
    for (int d = 30; d <= 31; ++d) step(1, 0, code(1989, 0, d), code(1989, 0, d));
    for (int d = 1; d <= 3; ++d) step(1, 0, code(1989, 1, d), code(1989, 1, d));
    step(-2, 0, code(1989, 1, 1), code(1989, 1, 1));    // 3 Feb -> 1 Feb
    step(1, 0, code(1989, 1, 2), code(1989, 1, 2));
    step(-2, 0, code(1989, 0, 31), code(1989, 0, 31));  // 2 Feb -> 31 Jan
    step(1, 0, code(1989, 1, 1), code(1989, 1, 1));
    step(-2, 0, code(1989, 0, 30), code(1989, 0, 30));  // 1 Feb -> 30 Jan
    step(1, 0, code(1989, 0, 31), code(1989, 0, 31));
    step(1, 0, code(1989, 1, 1), code(1989, 1, 1));     // and forward again into February
}

TEST_F(ReadDay, FlagOneRereadsTheDayAndGoesBackOneWithinAMonth) {
    open(1988, 6, 1, 7, 31);
    for (int d = 1; d <= 5; ++d) step(1, 1, code(1988, 6, d), code(1988, 6, d));
    step(-1, 1, code(1988, 6, 5), code(1988, 6, 5));    // the same day again
    step(-2, 1, code(1988, 6, 4), code(1988, 6, 4));    // the day before
    step(-2, 1, code(1988, 6, 3), code(1988, 6, 3));
    step(-1, 1, code(1988, 6, 3), code(1988, 6, 3));
}

TEST_F(ReadDay, OneDayRangeReopensAndRereadsTheDay) {
    open(1989, 6, 14, 6, 14);
    for (int i = 0; i < 3; ++i) step(1, 0, code(1989, 6, 14), code(1989, 6, 14));
    step(-1, 0, code(1989, 6, 14), code(1989, 6, 14));  // the start: nothing read
}

TEST_F(ReadDay, RangeBeginningOnTheMonthsLastDay) {
    open(1988, 0, 31, 1, 2);
    step(1, 0, code(1988, 0, 31), code(1988, 0, 31));   // last record of the start file
    step(1, 0, code(1988, 1, 1), code(1988, 1, 1));     // then the end month's first
    step(1, 0, code(1988, 1, 2), code(1988, 1, 2));
    step(1, 0, code(1988, 1, 2), code(1988, 1, 2));
    step(-1, 0, code(1988, 1, 2), code(1988, 1, 1));
    step(-1, 0, code(1988, 1, 1), code(1988, 0, 31));
}

TEST_F(ReadDay, RecordsAreDecodedWhole) {
    open(1989, 6, 1, 6, 31);
    read_day(t(), 1, 0, buf);
    const DayRecord direct = record_of(shared_volume() / "MAG1989/BOU/BOU89JUL.bin", 0);
    EXPECT_EQ(std::memcmp(buf.w, direct.w, sizeof buf.w), 0);
    EXPECT_EQ(tellux::station_code(buf), "BOU");
}

TEST(ReadDayErrors, TruncatedFileEndsWithReadingFile) {
    telluxtest::Session run;
    const fs::path dir = copy_volume(run);
    fs::resize_file(dir / "MAG1989/BOU/BOU89JAN.bin", 10 * tellux::kDayBytes + 5000);
    auto& t = run.t();
    set_range(t, "BOU", 1989, 0, 1, 0, 31);
    DayRecord buf;
    int days_read = 0;
    EXPECT_FALSE(run.call([&] {
        ASSERT_EQ(tellux::open_range_files(t), 0);
        read_day(t, 0, -6, buf);
        for (;;) {
            read_day(t, 1, 0, buf);
            ++days_read;
        }
    }));
    EXPECT_TRUE(run.exited());
    EXPECT_EQ(days_read, 10);
    EXPECT_NE(run.stdout_text().find(tellux::exit_line(104)), std::string::npos) << run.stdout_text();
    EXPECT_NE(run.stdout_text().find("reading file"), std::string::npos);
    // The exit line names neither; standard error, shown after it, does.
    EXPECT_EQ(run.machine().standard_error,
              "TELLUX: L:\\mag1989\\BOU\\BOU89JAN.bin is cut short: the record of JANUARY 11, 1989 (day 11) is not "
              "whole\n");
}

TEST(ReadDayErrors, TruncatedFileEndsTheMeanHourlyCollection) {
    telluxtest::Session run;
    const fs::path dir = copy_volume(run);
    fs::resize_file(dir / "MAG1989/BOU/BOU89AUG.bin", 3 * tellux::kDayBytes + 23104 + 200);   // 4 August cut short
    auto& t = run.t();
    set_range(t, "BOU", 1989, 6, 20, 7, 10);
    std::vector<int32_t> hourly(tellux::kHourlySlots), daily(tellux::kDailySlots);
    EXPECT_FALSE(run.call([&] { tellux::read_hourly_range(t, 0, daily.data(), hourly.data()); }));
    EXPECT_NE(run.stdout_text().find(tellux::exit_line(115)), std::string::npos) << run.stdout_text();
    EXPECT_EQ(run.machine().standard_error,
              "TELLUX: L:\\mag1989\\BOU\\BOU89AUG.bin is cut short: the record of AUGUST 04, 1989 (day 216) is not "
              "whole\n");
    EXPECT_EQ(hourly[2992 + 2 * 24], record_of(dir / "MAG1989/BOU/BOU89AUG.bin", 2).hour(0, 0));   // 3 August read
}

TEST(ReadDayErrors, UnknownDirectionIsFatal) {
    telluxtest::Session run;
    map_shared_volume(run);
    set_range(run.t(), "BOU", 1989, 0, 1, 0, 31);
    DayRecord buf;
    EXPECT_FALSE(run.call([&] {
        tellux::open_range_files(run.t());
        read_day(run.t(), 0, -6, buf);
        read_day(run.t(), 3, 0, buf);
    }));
    EXPECT_NE(run.stdout_text().find(tellux::exit_line(103)), std::string::npos);
}

// The hourly part of a record as the mean-hourly collection stores it.
int32_t collected(int32_t v) { return v > 999000 ? 999999 : v; }

TEST(ReadHourlyRange, JulyAndAugustFillTheirSlots) {
    telluxtest::Session run;
    const fs::path dir = copy_volume(run);
    // An hourly mean of 999500 and one of 999001 are missing; a daily mean of
    // 999500 is copied as it stands.
    const fs::path jul = dir / "MAG1989/BOU/BOU89JUL.bin";
    {
        std::fstream f(jul, std::ios::in | std::ios::out | std::ios::binary);
        uint8_t w[4];
        tellux::encode_word(999500, w);
        f.seekp(2 * tellux::kDayBytes + 23104 + 4 * 5);   // 3 July, H, hour 5
        f.write(reinterpret_cast<char*>(w), 4);
        f.seekp(2 * tellux::kDayBytes + 23488 + 4 * 2);   // 3 July, daily Z
        f.write(reinterpret_cast<char*>(w), 4);
        tellux::encode_word(999001, w);
        f.seekp(3 * tellux::kDayBytes + 23104 + 96 + 4 * 7);   // 4 July, D, hour 7
        f.write(reinterpret_cast<char*>(w), 4);
    }
    auto& t = run.t();
    set_range(t, "BOU", 1989, 6, 1, 7, 31);
    std::vector<int32_t> hourly(tellux::kHourlySlots, -1), daily(tellux::kDailySlots, -1);
    int base = -1;
    ASSERT_TRUE(run.call([&] { base = tellux::read_hourly_range(t, 0, daily.data(), hourly.data()); }));
    EXPECT_EQ(base, 0);

    std::vector<bool> written(tellux::kHourlySlots, false);
    for (int month = 0; month < 2; ++month) {
        const fs::path file = dir / "MAG1989/BOU" / (month == 0 ? "BOU89JUL.bin" : "BOU89AUG.bin");
        for (int d = 1; d <= 31; ++d) {
            const DayRecord r = record_of(file, d - 1);
            const int k = month * 31 + d - 1;
            for (int e = 0; e < 4; ++e) {
                for (int h = 0; h < 24; ++h) {
                    const int slot = month * 2992 + e * 744 + (d - 1) * 24 + h;
                    ASSERT_EQ(hourly[slot], collected(r.hour(e, h))) << "slot " << slot;
                    written[slot] = true;
                }
                ASSERT_EQ(daily[k * 4 + e], r.daily_mean(e)) << "day " << k;
            }
            const int ak_slot = month == 0 ? 6000 + k : 6030 + d;
            EXPECT_EQ(hourly[ak_slot], r.ak());
            written[ak_slot] = true;
        }
    }
    for (int slot = 0; slot < tellux::kHourlySlots; ++slot)
        if (!written[slot]) {
            ASSERT_EQ(hourly[slot], 999999) << "slot " << slot;
        }
    EXPECT_EQ(hourly[2 * 24 + 5], 999999);
    EXPECT_EQ(hourly[744 + 3 * 24 + 7], 999999);
    EXPECT_EQ(daily[2 * 4 + 2], 999500);
    EXPECT_NE(daily[247], 999999);
}

TEST(ReadHourlyRange, StartDayOffsetsTheBlocksAndTheWaitBoxShows) {
    telluxtest::Session run;
    map_shared_volume(run);
    auto& t = run.t();
    set_range(t, "BOU", 1988, 0, 5, 1, 24);
    bool box_seen = false;
    run.pc.front.on_present = [&](const pc::Machine& m) {
        if (pc::screen_text(m, 24, 7, 33) == "  RETRIEVING MEAN HOURLY VALUES  " &&
            pc::screen_text(m, 24, 9, 33) == "          PLEASE WAIT            " &&
            pc::screen_text(m, 23, 6, 1) == "\xC9" && pc::screen_text(m, 57, 12, 1) == "\xBC" &&
            m.text.cursor_col == 45 && m.text.cursor_row == 9 &&
            m.text.at(57, 12).attr == t.wind.bkborder * 16 + t.wind.fgborder &&
            (m.text.at(26, 7).attr & 15) == t.wind.errorcolor)
            box_seen = true;
    };
    std::vector<int32_t> hourly(tellux::kHourlySlots), daily(tellux::kDailySlots);
    ASSERT_TRUE(run.call([&] { EXPECT_EQ(tellux::read_hourly_range(t, 0, daily.data(), hourly.data()), 96); }));
    EXPECT_TRUE(box_seen);
    EXPECT_FALSE(run.shows("PLEASE WAIT"));
    const DayRecord first = record_of(shared_volume() / "MAG1988/BOU/BOU88JAN.bin", 4);
    EXPECT_EQ(hourly[96], collected(first.hour(0, 0)));
    EXPECT_EQ(hourly[95], 999999);
    EXPECT_EQ(daily[4], first.daily_mean(0));
    EXPECT_EQ(hourly[6000], first.ak());
    const DayRecord last = record_of(shared_volume() / "MAG1988/BOU/BOU88FEB.bin", 23);
    EXPECT_EQ(hourly[2992 + 3 * 744 + 23 * 24 + 23], collected(last.hour(3, 23)));
    EXPECT_EQ(hourly[6030 + 24], last.ak());
    EXPECT_EQ(daily[4 + 4 * (27 + 24 - 1) + 3], last.daily_mean(3));
}

// From a plot (mode 1) nothing is drawn on the text screen: the graphics
// drawing colour becomes the error colour, and the values are the same.
TEST(ReadHourlyRange, FromAPlotSetsTheDrawingColourOnly) {
    telluxtest::Session run;
    map_shared_volume(run);
    run.pc.front.graphics = true;
    auto& t = run.t();
    auto& g = run.machine().graphics;
    ASSERT_EQ(g.init(g.detect()), pc::GraphicsError::none);
    g.set_colour(3);
    set_range(t, "BOU", 1988, 0, 5, 1, 24);
    std::vector<int32_t> plot(tellux::kHourlySlots), text(tellux::kHourlySlots), daily(tellux::kDailySlots);
    bool text_drawn = false;
    run.pc.front.on_present = [&](const pc::Machine& m) { text_drawn |= pc::screen_text(m, 24, 9, 33) != std::string(33, ' '); };
    ASSERT_TRUE(run.call([&] { EXPECT_EQ(tellux::read_hourly_range(t, 1, daily.data(), plot.data()), 96); }));
    EXPECT_FALSE(text_drawn);
    EXPECT_EQ(g.colour(), t.wind.errorcolor);
    EXPECT_EQ(run.machine().video_mode(), pc::kModeEga640x350);
    ASSERT_TRUE(run.call([&] { tellux::read_hourly_range(t, 0, daily.data(), text.data()); }));
    EXPECT_EQ(plot, text);
}

TEST(KindexFile, DayLinesAreFoundBehindTheHeadings) {
    telluxtest::Session run;
    map_shared_volume(run);
    auto& t = run.t();
    set_range(t, "BOU", 1988, 11, 1, 11, 31);
    ASSERT_EQ(tellux::open_kindex_file(t), 0);
    EXPECT_STREQ(t.sel.out_file, "L:\\mag1988\\BOU\\BOU88K.dka");
    std::vector<std::string> lines;
    char buf[200];
    while (t.data.kindex_stream->gets(buf, 80)) {
        std::string line(buf);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        EXPECT_EQ(line.size(), 78u) << lines.size();
        lines.push_back(line);
    }
    // The heading of the network's DKA files: its lines hold no day number.
    const size_t heading = volgen::kKindexHeadingLines;
    ASSERT_EQ(lines.size(), heading + 366u);
    for (int d : {1, 2, 3, 60, 366}) {
        const int i = tellux::find_kindex_line(lines, d);
        EXPECT_EQ(i, d + int(heading) - 1);
        EXPECT_EQ(tellux::kindex_day_number(lines[size_t(i)].c_str()), d);
    }
    EXPECT_EQ(lines[heading].substr(3, 9), "01-JAN-88");
}

TEST(KindexFile, GarbageLinesAreSkippedOrNotFound) {
    const std::vector<std::string> lines = {
        "",                                   // empty
        "short",                              // ends before the day column
        std::string("\x01\xff\x00junk", 7),   // binary bytes
        "              12x garbage",          // a number, but not day 3
        "   03-JAN-88    3    1.0",           // day 3 with blanks in front
        "              99999999999999",       // a runaway number
    };
    EXPECT_EQ(tellux::kindex_day_number(lines[0].c_str()), 0);
    EXPECT_EQ(tellux::kindex_day_number(lines[1].c_str()), 0);
    EXPECT_EQ(tellux::find_kindex_line(lines, 3), 4);
    EXPECT_EQ(tellux::find_kindex_line(lines, 1), -1);
    EXPECT_EQ(tellux::find_kindex_line(lines, 400), -1);
    EXPECT_EQ(tellux::kindex_day_number(lines[5].c_str()), 999999);
}

TEST(MissingFiles, RangeWithoutItsFileIsRefusedWithAPopUp) {
    struct Case { const char* obs; int year; int sm, em; const char* path; };
    const Case cases[] = {
        {"BSL", 1986, 2, 3, "L:\\mag1986\\BSL\\BSL86MAR.bin"},   // before the station existed
        {"BSL", 1986, 3, 4, "L:\\mag1986\\BSL\\BSL86MAY.bin"},   // the end month's file
        {"FRD", 1989, 0, 0, "L:\\mag1989\\FRD\\FRD89JAN.bin"},   // no directory at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        telluxtest::Session run;
        map_shared_volume(run);
        auto& t = run.t();
        set_range(t, c.obs, c.year, c.sm, 1, c.em, 2);
        run.fill_screen('.', 7);
        bool popup = false;
        run.pc.front.on_present = [&](const pc::Machine& m) {
            for (int r = 1; r <= 25; ++r)
                if (pc::screen_row(m, r).find(c.path) != std::string::npos) popup = true;
        };
        run.press(telluxtest::ch('x'));
        int result = 0;
        ASSERT_TRUE(run.call([&] { result = tellux::open_range_files(t); }));
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(popup);
        EXPECT_EQ(run.pc.front.bells, 1);
        EXPECT_EQ(run.row(12), std::string(80, '.'));   // the screen is back
        EXPECT_EQ(t.data.data_stream[0], nullptr);
        EXPECT_EQ(t.data.data_stream[1], nullptr);
        // A module started anyway cannot read: the first positioning fails.
        DayRecord buf;
        EXPECT_FALSE(run.call([&] { tellux::read_day(t, 0, -6, buf); }));
        EXPECT_NE(run.stdout_text().find(tellux::exit_line(108)), std::string::npos);
    }
}

TEST(MissingFiles, MeanHourlyCollectionOfAMissingRangeReadsNothing) {
    telluxtest::Session run;
    map_shared_volume(run);
    auto& t = run.t();
    set_range(t, "BSL", 1986, 2, 10, 3, 5);
    run.press(telluxtest::ch(' '));
    std::vector<int32_t> hourly(tellux::kHourlySlots, 0), daily(tellux::kDailySlots, 0);
    int base = -1;
    ASSERT_TRUE(run.call([&] { base = tellux::read_hourly_range(t, 0, daily.data(), hourly.data()); }));
    EXPECT_EQ(base, 9 * 24);
    EXPECT_EQ(std::count(hourly.begin(), hourly.end(), 999999), tellux::kHourlySlots);
    EXPECT_EQ(std::count(daily.begin(), daily.end(), 999999), tellux::kDailySlots);
}

TEST(MissingFiles, KindexFileMissingAndAltEAtThePopUp) {
    telluxtest::Session run;
    map_shared_volume(run);
    auto& t = run.t();
    set_range(t, "FRD", 1989, 0, 1, 0, 2);
    run.press(telluxtest::ch(' '));
    int result = 0;
    ASSERT_TRUE(run.call([&] { result = tellux::open_kindex_file(t); }));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(t.data.kindex_stream, nullptr);
    EXPECT_STREQ(t.sel.out_file, "L:\\mag1989\\FRD\\FRD89K.dka");

    run.press(telluxtest::kAltE);
    EXPECT_FALSE(run.call([&] { tellux::open_kindex_file(t); }));
    EXPECT_NE(run.stdout_text().find(tellux::exit_line(1)), std::string::npos);
}

} // namespace

namespace {

// A K-index file damaged in the ways a bad copy gives: binary junk, a line
// of thousands of characters, lines without a day number. The K-index mode
// still finds each day's line behind them.
TEST(KindexFile, DamagedFileStillGivesEachDaysLine) {
    auto line = [](int doy) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "   %02d-JAN-89  %03d    1.0  2.0  3.0  1.0    2.0  3.0  1.0  2.0       15       9",
                      doy, doy);
        return std::string(buf);
    };
    std::string file = std::string(78, 'H') + "\r\n" + std::string(78, ' ') + "\r\n" + std::string(78, '=') + "\r\n";
    file += line(1) + "\r\n";
    file += "\x01\xff\xfe junk \x7f\x1b[2J\r\n";
    file += line(2) + "\r\n";
    file += std::string(5000, 'x') + "\r\n";
    file += "              no day here\r\n";
    file += "              -7\r\n";
    file += line(3) + "\r\n";
    for (int d = 1; d <= 3; ++d) {
        SCOPED_TRACE(d);
        telluxtest::Session run;
        const fs::path dir = run.pc.make_drive('L');
        fs::create_directories(dir / "MAG1989/BOU");
        std::ofstream(dir / "MAG1989/BOU/BOU89K.dka", std::ios::binary) << file;
        auto& t = run.t();
        set_range(t, "BOU", 1989, 0, d, 0, d);
        run.press(pc::key::kEsc);
        ASSERT_TRUE(run.call([&] {
            ASSERT_EQ(tellux::open_kindex_file(t), 0);
            tellux::run_kindex_text(t, 3);
        }));
        EXPECT_TRUE(run.shows(line(d).substr(0, 60)));
    }
}

// Names of the range that stand for the wrong kind of entry: a year
// "directory" that is a file is a missing file (the pop-up); a day file or
// K-index file that is a directory exists but cannot be opened.
TEST(MissingFiles, EntriesOfTheWrongKind) {
    struct Case { const char* what; bool kindex; int exit_code; };
    const Case cases[] = {
        {"MAG1989 is a file", false, -1},
        {"MAG1989 is a file", true, -1},
        {"BOU89JAN.bin is a directory", false, 106},
        {"BOU89FEB.bin is a directory", false, 107},
        {"BOU89K.dka is a directory", true, 109},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        telluxtest::Session run;
        const fs::path dir = run.pc.make_drive('L');
        if (c.exit_code < 0) {
            std::ofstream(dir / "MAG1989") << "a file";
        } else {
            const fs::path bou = dir / "MAG1989/BOU";
            fs::create_directories(bou / (c.exit_code == 106 ? "BOU89JAN.bin" : c.exit_code == 107 ? "BOU89FEB.bin" : "BOU89K.dka"));
            if (c.exit_code == 107) std::ofstream(bou / "BOU89JAN.bin") << "";
        }
        auto& t = run.t();
        set_range(t, "BOU", 1989, 0, 30, 1, 2);
        run.press(telluxtest::ch(' '));
        int result = 0;
        const bool returned =
            run.call([&] { result = c.kindex ? tellux::open_kindex_file(t) : tellux::open_range_files(t); });
        if (c.exit_code < 0) {
            EXPECT_TRUE(returned);
            EXPECT_EQ(result, -1);
        } else {
            EXPECT_FALSE(returned);
            EXPECT_NE(run.stdout_text().find(tellux::exit_line(c.exit_code)), std::string::npos) << run.stdout_text();
        }
    }
}

} // namespace
