// The WDC record: value rule, columns, element letters and order, in the
// 1993 layout of output mode 6 and in the current one.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "convert/wdc_record.h"

namespace {

using namespace tellux;
using wdc::Layout;

constexpr int32_t kHdzf = int32_t('H' | 'D' << 8 | 'Z' << 16 | 'F' << 24);
constexpr int32_t kXyzf = int32_t('X' | 'Y' << 8 | 'Z' << 16 | 'F' << 24);

// A day whose words say where they came from: minute m of element e holds
// 10000 * (e + 1) + m in tenths, hourly mean h of element e 5000 * (e + 1) + h.
std::unique_ptr<DayRecord> numbered_day(int32_t orientation = kHdzf) {
    auto day = std::make_unique<DayRecord>();
    day->w[word::station_id] = int32_t(' ' | 'B' << 8 | 'O' << 16 | 'U' << 24);
    day->w[word::day_code] = 1989005;
    day->w[word::colatitude] = 49862;
    day->w[word::longitude] = 254763;
    day->w[word::orientation] = orientation;
    for (int e = 0; e < 4; ++e) {
        for (int m = 0; m < 1440; ++m) day->w[word::minutes + e * 1440 + m] = 10000 * (e + 1) + m;
        for (int h = 0; h < 24; ++h) day->w[word::hourly + e * 24 + h] = 5000 * (e + 1) + h;
    }
    return day;
}

// Columns count from 1, so column 35 is offset 34.
std::string field(const char* rec, int first_column, int width) { return std::string(rec + first_column - 1, size_t(width)); }

// The first minute value of the record of `letter`, hour 0, as written.
std::string first_value(int32_t orientation, char letter, int32_t v, Layout layout) {
    auto day = std::make_unique<DayRecord>();
    day->w[word::orientation] = orientation;
    const wdc::ElementOrder order = wdc::element_order(*day);
    int position = 0;
    while (position < 3 && order.letter[position] != letter) ++position;
    day->w[word::minutes + order.element[position] * 1440] = v;
    char header[wdc::kHeaderColumns] = {};
    std::string rec(size_t(wdc::record_bytes(layout)), '\0');
    wdc::format_record(*day, header, position, 0, rec.data(), layout);
    return field(rec.data(), 35, 6);
}

TEST(WdcValue, ConversionTable) {
    const struct {
        const char* what;
        int32_t orientation;
        char letter;
        int32_t v;
        const char* mode6;     // as mode 6 writes it, six characters
        const char* current;   // in the current layout
    } cases[] = {
        {"missing", kHdzf, 'H', 999999, " 99999", "999999"},
        {"above missing", kHdzf, 'F', 1000000, " 99999", "999999"},
        {"missing D", kHdzf, 'D', 999999, " 99999", "999999"},
        {"missing Y", kXyzf, 'Y', 999999, " 99999", "999999"},
        {"just below missing, D", kHdzf, 'D', 999998, " 99999", "999998"},
        {"D is unscaled", kHdzf, 'D', -123, "  -123", "  -123"},
        {"H to whole nT", kHdzf, 'H', 214567, " 21457", " 21457"},
        {"half to even, down", kHdzf, 'H', 125, "    12", "    12"},
        {"half to even, up", kHdzf, 'Z', 135, "    14", "    14"},
        {"above the half", kHdzf, 'F', 126, "    13", "    13"},
        {"zero", kHdzf, 'Z', 0, "     0", "     0"},
        {"negative .4", kHdzf, 'Z', -124, "   -12", "   -12"},
        {"negative .5 to even, down", kHdzf, 'Z', -125, "   -12", "   -12"},
        {"negative .6", kHdzf, 'Z', -126, "   -13", "   -13"},
        {"negative .5 to even, up", kXyzf, 'Y', -135, "   -14", "   -14"},
        {"minus a half is zero", kXyzf, 'Y', -5, "     0", "     0"},
        {"minus one and a half", kXyzf, 'X', -15, "    -2", "    -2"},
        {"Y is tenths of nT", kXyzf, 'Y', 53466, "  5347", "  5347"},
        // Mode 6 keeps the first six characters of "% 6ld"; the current
        // layout writes a value that its six columns cannot hold as missing.
        {"too long for six columns", kHdzf, 'D', -1234567, "-12345", "999999"},
        {"six digits", kHdzf, 'D', 123456, " 12345", "123456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(first_value(c.orientation, c.letter, c.v, Layout::exchange_1993), c.mode6);
        EXPECT_EQ(first_value(c.orientation, c.letter, c.v, Layout::current), c.current);
    }
}

TEST(WdcRecord, HeaderColumnsAndHourlyMean) {
    auto day = numbered_day();
    char header[wdc::kHeaderColumns];
    wdc::build_header(*day, 89, 1, 5, header);
    char rec[wdc::kRecordBytes + 2];
    wdc::format_record(*day, header, 2, 13, rec);   // H, hour 13
    EXPECT_EQ(field(rec, 1, 34), "049862254763890105H13BOUG         ");
    EXPECT_EQ(field(rec, 35, 6), "  1078");     // minute 780 of element 1: (10000 + 780) / 10
    EXPECT_EQ(field(rec, 389, 6), "  1084");    // minute 839
    EXPECT_EQ(field(rec, 395, 6), "   501");    // hourly mean 13: 5013 tenths

    wdc::set_current_columns(header, 1989);
    wdc::format_record(*day, header, 2, 13, rec, Layout::current);
    EXPECT_EQ(field(rec, 1, 34), "049862254763890105H13BOUG9D       ");
    EXPECT_EQ(field(rec, 395, 8), "   501\r\n");
    for (const auto& [year, digit] : {std::pair{1989, '9'}, {2014, '0'}, {1887, '8'}}) {
        wdc::set_current_columns(header, year);
        EXPECT_EQ(header[25], digit) << year;
    }
}

// What mode 6 wrote for an H, D, Z, F day before X and Y had their letters:
// the rule of the conversion applied to the numbered day's positive tenths.
std::string hdzf_day_as_before(const DayRecord& day, const char header[wdc::kHeaderColumns]) {
    std::string out;
    const char letters[] = "DFHZ";
    const int element[] = {1, 3, 0, 2};
    auto value = [](int32_t v, char letter) {
        if (letter != 'D') v = (v + ((v / 10) % 2 ? 5 : 4)) / 10;
        char text[16];
        std::snprintf(text, sizeof text, "% 6ld", long(v));
        return std::string(text).substr(0, 6);
    };
    for (int p = 0; p < 4; ++p)
        for (int hour = 0; hour < 24; ++hour) {
            std::string rec(header, wdc::kHeaderColumns);
            rec[18] = letters[p];
            rec[19] = char('0' + hour / 10);
            rec[20] = char('0' + hour % 10);
            for (int m = 0; m < 60; ++m) rec += value(day.minute(element[p], hour * 60 + m), letters[p]);
            rec += value(day.hour(element[p], hour), letters[p]);
            out += rec;
        }
    return out;
}

TEST(WdcRecord, DaysInFileOrderWithTheLettersOfTheirElements) {
    const struct {
        const char* what;
        int32_t orientation;
        Layout layout;
        const char* letters;
        int element_base[4];   // where the values of each position come from
    } cases[] = {
        {"H, D, Z, F as mode 6 wrote it", kHdzf, Layout::exchange_1993, "DFHZ", {20000, 40000, 10000, 30000}},
        {"H, D, Z, F, current layout", kHdzf, Layout::current, "DFHZ", {20000, 40000, 10000, 30000}},
        {"X, Y, Z, F as mode 6 writes it", kXyzf, Layout::exchange_1993, "FXYZ", {40000, 10000, 20000, 30000}},
        {"X, Y, Z, F, current layout", kXyzf, Layout::current, "FXYZ", {40000, 10000, 20000, 30000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto day = numbered_day(c.orientation);
        char header[wdc::kHeaderColumns];
        wdc::build_header(*day, 89, 1, 5, header);
        if (c.layout == Layout::current) wdc::set_current_columns(header, 1989);
        const int bytes = wdc::record_bytes(c.layout);
        std::string out(size_t(wdc::day_bytes(c.layout)), '\0');
        wdc::format_day(*day, header, out.data(), c.layout);
        for (int r = 0; r < wdc::kRecordsPerDay; ++r) {
            const char* rec = out.data() + r * bytes;
            const int position = r / 24, hour = r % 24;
            char want_hour[3];
            std::snprintf(want_hour, sizeof want_hour, "%02d", hour);
            ASSERT_EQ(rec[18], c.letters[position]) << r;
            ASSERT_EQ(field(rec, 20, 2), want_hour) << r;
            const int32_t first = c.element_base[position] + hour * 60;
            const int32_t want = c.letters[position] == 'D' ? first : (first + ((first / 10) % 2 ? 5 : 4)) / 10;
            ASSERT_EQ(std::stol(field(rec, 35, 6)), want) << r;
            if (c.layout == Layout::current) {
                ASSERT_EQ(field(rec, 401, 2), "\r\n") << r;
            }
        }
        for (size_t i = 0; i < out.size(); ++i) {
            if (c.layout == Layout::exchange_1993 || i % size_t(bytes) < wdc::kRecordBytes) {
                ASSERT_TRUE(out[i] >= 32 && out[i] < 127) << i;
            }
        }
        if (c.orientation == kHdzf && c.layout == Layout::exchange_1993) {
            EXPECT_TRUE(out == hdzf_day_as_before(*day, header)) << "an H, D, Z, F day is byte for byte as before";
        }
    }
    // Y of an X, Y, Z, F day is tenths of nT like X: element 2's first
    // minute (20000 tenths) is the third record group's, as 2000 nT.
    auto day = numbered_day(kXyzf);
    char header[wdc::kHeaderColumns];
    wdc::build_header(*day, 89, 1, 5, header);
    std::string out(wdc::kDayBytes, '\0');
    wdc::format_day(*day, header, out.data());
    EXPECT_EQ(field(out.data() + 48 * wdc::kRecordBytes, 19, 3), "Y00");
    EXPECT_EQ(field(out.data() + 48 * wdc::kRecordBytes, 35, 6), "  2000");
}

} // namespace
