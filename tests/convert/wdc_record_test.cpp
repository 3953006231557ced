// The WDC record: value rule, columns, element order.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "convert/wdc_record.h"

namespace {

using namespace tellux;

// A day whose words say where they came from: minute m of element e holds
// 10000 * (e + 1) + m in tenths, hourly mean h of element e 5000 * (e + 1) + h.
std::unique_ptr<DayRecord> numbered_day() {
    auto day = std::make_unique<DayRecord>();
    // The characters lie low byte first, a blank and then BOU; the header shows them without the
    // blank.
    day->w[word::station_id] = int32_t(' ' | 'B' << 8 | 'O' << 16 | 'U' << 24);
    // Year and day of the year: day 5 of 1989, which the header writes as 890105.
    day->w[word::day_code] = 1989005;
    day->w[word::colatitude] = 49862;
    day->w[word::longitude] = 254763;
    for (int e = 0; e < 4; ++e) {
        // The minute ranges of the elements do not overlap (10000-11439, then 20000-21439 and so
        // on), so a value from the wrong element shows up at once.
        for (int m = 0; m < 1440; ++m) day->w[word::minutes + e * 1440 + m] = 10000 * (e + 1) + m;
        for (int h = 0; h < 24; ++h) day->w[word::hourly + e * 24 + h] = 5000 * (e + 1) + h;
    }
    return day;
}

// Columns count from 1, so column 35 is offset 34.
std::string field(const char* rec, int first_column, int width) { return std::string(rec + first_column - 1, size_t(width)); }

TEST(WdcValue, ConversionTable) {
    // D keeps its number, while H, Z and F are divided by ten with halves going to the even
    // neighbour: 125 gives 12, 135 gives 14. Too long a text loses its end, so 999998 as D becomes
    // " 99999". Cutting alone would turn 1000000 as F into " 10000"; the expected " 99999" needs a
    // limit on the value.
    const struct {
        int32_t v;
        char letter;
        const char* text;   // as "% 6ld" writes it, six characters
    } cases[] = {
        {999999, 'H', " 99999"}, {1000000, 'F', " 99999"}, {999999, 'D', " 99999"},
        {-123, 'D', "  -123"},   {214567, 'H', " 21457"},  {125, 'H', "    12"},
        {135, 'Z', "    14"},    {126, 'F', "    13"},     {-125, 'H', "   -12"},
        {0, 'Z', "     0"},      {999998, 'D', " 99999"},  {-1234567, 'D', "-12345"},
    };
    for (const auto& c : cases) {
        char rec[wdc::kRecordBytes];
        auto day = std::make_unique<DayRecord>();
        // Records run D, F, H, Z, but the day holds its elements in another order; kElementOf
        // translates.
        const int position = c.letter == 'D' ? 0 : c.letter == 'F' ? 1 : c.letter == 'H' ? 2 : 3;
        day->w[word::minutes + wdc::kElementOf[position] * 1440] = c.v;
        // The header stays zero because only the value field is compared.
        char header[wdc::kHeaderColumns] = {};
        wdc::format_record(*day, header, position, 0, rec);
        EXPECT_EQ(field(rec, 35, 6), c.text) << c.v << " " << c.letter;
    }
}

TEST(WdcRecord, HeaderColumnsAndHourlyMean) {
    auto day = numbered_day();
    char header[wdc::kHeaderColumns];
    wdc::build_header(*day, 89, 1, 5, header);
    char rec[wdc::kRecordBytes];
    wdc::format_record(*day, header, 2, 13, rec);   // H, hour 13
    EXPECT_EQ(field(rec, 1, 34), "049862254763890105H13BOUG         ");
    EXPECT_EQ(field(rec, 35, 6), "  1078");     // minute 780 of element 1: (10000 + 780) / 10
    // Sixty values of six columns start at column 35, so the last is at 35 + 59 * 6 = 389 and the
    // hourly mean follows at 395.
    EXPECT_EQ(field(rec, 389, 6), "  1084");    // minute 839
    EXPECT_EQ(field(rec, 395, 6), "   501");    // hourly mean 13: 5013 tenths
}

TEST(WdcRecord, DayIsDFHZInHourOrderWhateverTheOrientation) {
    auto day = numbered_day();
    // The orientation names other elements, yet letters and order must stay DFHZ.
    day->w[word::orientation] = int32_t('X' | 'Y' << 8 | 'Z' << 16 | 'F' << 24);
    char header[wdc::kHeaderColumns];
    wdc::build_header(*day, 89, 1, 5, header);
    std::string out(wdc::kDayBytes, '\0');
    wdc::format_day(*day, header, out.data());
    const char* letters = "DFHZ";
    const int element_base[4] = {20000, 40000, 10000, 30000};   // elements 2, 4, 1, 3
    for (int r = 0; r < wdc::kRecordsPerDay; ++r) {
        const char* rec = out.data() + r * wdc::kRecordBytes;
        // Record 30 is position 1, hour 6: F, whose first minute is 40000 + 360 = 40360, written
        // as 4036.
        const int position = r / 24, hour = r % 24;
        char want_hour[3];
        std::snprintf(want_hour, sizeof want_hour, "%02d", hour);
        ASSERT_EQ(rec[18], letters[position]) << r;
        ASSERT_EQ(field(rec, 20, 2), want_hour) << r;
        const int32_t first = element_base[position] + hour * 60;
        // The scaled elements are checked against convert_value itself, so this test covers
        // placement; the rounding is pinned by ConversionTable.
        const int32_t want = position == 0 ? first : wdc::convert_value(first, letters[position]);
        ASSERT_EQ(std::stol(field(rec, 35, 6)), want) << r;
    }
    // The second element (Y of an XYZF record) is written as D, unscaled.
    EXPECT_EQ(field(out.data(), 35, 6), " 20000");
    // Every byte must be printable, which also rules out line ends and leftover NULs between
    // records.
    for (char c : out) ASSERT_TRUE(c >= 32 && c < 127);
}

} // namespace
