// Day codes, date texts, the text date-range box and the year rebase.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

#include "ui/date_range.h"
#include "ui/home_fixture.h"

using namespace hometest;
using tellux::date_convert;

namespace {

// Mode 1 turns a day code, year * 1000 + day of the year, into text and leaves the two-digit year,
// the month and the day in the program state. Code 60 is the telling one: 31 + 29 makes it 29
// February in 1988, while in 1989 it is already 1 March.
TEST(DateConvert, DateTextsAndTheirParts) {
    Program p;
    struct Case {
        int32_t code;
        int year;
        const char* text;
        int yy, mm, dd;
    } cases[] = {
        {1988060, 1988, "FEBRUARY 29, 1988", 88, 2, 29},
        {1989060, 1989, "MARCH 01, 1989", 89, 3, 1},
        {1989036, 1989, "FEBRUARY 05, 1989", 89, 2, 5},
        {1989001, 1989, "JANUARY 01, 1989", 89, 1, 1},
        {1989365, 1989, "DECEMBER 31, 1989", 89, 12, 31},
        {1988366, 1988, "DECEMBER 31, 1988", 88, 12, 31},
    };
    for (const auto& c : cases) {
        char text[80] = {};
        EXPECT_EQ(date_convert(p.t(), 1, text, c.code, c.year), 0);
        EXPECT_STREQ(text, c.text) << c.code;
        EXPECT_EQ(p.t().date_yy, c.yy);
        EXPECT_EQ(p.t().date_mm, c.mm);
        EXPECT_EQ(p.t().date_dd, c.dd);
    }
}

// The second argument selects what date_convert does. With -2 it returns the length of the month
// named by the text, with 0 the day code at the end of the given number of months, and with -1 the
// day of the year within a code.
TEST(DateConvert, MonthEndsLengthsAndDayOfYear) {
    Program p;
    char jan[] = " JAN", feb[] = " FEB", dec[] = " DEC";
    EXPECT_EQ(date_convert(p.t(), -2, feb, 0, 1988), 29);
    EXPECT_EQ(date_convert(p.t(), -2, feb, 0, 1989), 28);
    EXPECT_EQ(date_convert(p.t(), -2, feb, 0, 0), 29);   // year 0 divides by 4
    EXPECT_EQ(date_convert(p.t(), -2, jan, 0, 1989), 31);
    EXPECT_EQ(date_convert(p.t(), -2, dec, 0, 1989), 31);
    // The number counts here, not the " JAN" passed along: 0 months give the code just before 1
    // January, and 2 months give 31 + 29 = 60 in a leap year and 59 otherwise.
    EXPECT_EQ(date_convert(p.t(), 0, jan, 0, 1988), 1988000);
    EXPECT_EQ(date_convert(p.t(), 0, jan, 2, 1988), 1988060);
    EXPECT_EQ(date_convert(p.t(), 0, jan, 2, 1989), 1989059);
    EXPECT_EQ(date_convert(p.t(), 0, jan, 12, 1989), 1989365);
    EXPECT_EQ(date_convert(p.t(), -1, jan, 1989123, 1989), 123);
}

TEST(DateConvert, UnknownMonthCodeEndsTheProgram) {
    Program p;
    char bad[] = " XYZ";
    // run returns false because the call never came back; exited tells this apart from a script
    // that ran out of keys.
    EXPECT_FALSE(p.run([&] { date_convert(p.t(), -2, bad, 0, 1989); }));
    EXPECT_TRUE(p.exited());
    EXPECT_NE(p.machine().standard_output.find("setting Date"), std::string::npos);
}

// One accepted range per row: year, keys, then what the selection holds.
struct RangeCase {
    const char* name;
    int year;
    std::vector<uint16_t> keys;
    const char* text;
    int start_month, end_month, days_of_start, days_of_end, start_day;
    int32_t start, end, end_of_file;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RangeCase. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class RangeKeys : public ::testing::TestWithParam<RangeCase> {};

// Feeds one row's keys to the box and checks everything an accepted range leaves behind: the text,
// the selection fields, the remembered month and a cleared screen.
TEST_P(RangeKeys, AcceptedRange) {
    const RangeCase& c = GetParam();
    Program p;
    auto& t = p.t();
    t.sel.year = int16_t(c.year);
    for (uint16_t k : c.keys) p.press({k});
    // 99 is none of the results the box is seen to return (0, 1 and -1), so a result that was
    // never assigned cannot pass for one.
    int result = 99;
    // If the box wants more keys than the row supplies, run returns false and the checks below are
    // not reached.
    ASSERT_TRUE(p.run([&] { result = tellux::select_date_range(t, t.home_range_text); }));
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(t.home_range_text, c.text);
    EXPECT_EQ(t.sel.start_month, c.start_month);
    EXPECT_EQ(t.sel.end_month, c.end_month);
    EXPECT_EQ(t.sel.days_of_start, c.days_of_start);
    EXPECT_EQ(t.sel.days_of_end, c.days_of_end);
    EXPECT_EQ(t.sel.start_day, c.start_day);
    EXPECT_EQ(t.sel.start, c.start);
    EXPECT_EQ(t.sel.end, c.end);
    EXPECT_EQ(t.sel.end_of_file, c.end_of_file);
    // The month list remembers the begin month, counted from 0, even when the range ends in the
    // next month.
    EXPECT_EQ(t.ui.month_item, c.start_month);
    EXPECT_EQ(t.wind.top, 2);
    // Both boxes are cleared away, frames included.
    for (int row = 2; row <= 15; ++row) EXPECT_EQ(p.text(48, row, 33), std::string(33, ' ')) << row;
}

const uint16_t E = key::kEnter, D = key::kDown, U = key::kUp, R = key::kRight, Lt = key::kLeft;

// Builds a key script from a head, one key repeated a number of times and a tail. keys({ch('B')},
// D, 28, {E, E}) gives 31 keys: B, 28 times Down and two Enters. times must not be negative, since
// it is converted to size_t.
std::vector<uint16_t> keys(std::initializer_list<uint16_t> head, uint16_t repeat = 0, int times = 0,
                           std::initializer_list<uint16_t> tail = {}) {
    std::vector<uint16_t> v(head);
    v.insert(v.end(), size_t(times), repeat);
    v.insert(v.end(), tail);
    return v;
}

// In TwoMonths, A opens January with the begin on 1, four Downs make it 5, Right takes the end to
// January 31, and twenty Downs carry it to February 20, day 31 + 20 = 51. end_of_file stays at
// 1989031, the last day of the begin month. Right treats the two rows differently: it takes the
// begin to the day before the month's last, as in MAR 30, but the end to the last day itself.
INSTANTIATE_TEST_SUITE_P(
    Ranges, RangeKeys,
    ::testing::Values(
        RangeCase{"LeapDay", 1988, keys({ch('B')}, D, 28, {E, E}), " FEB 29  to  FEB 29", 1, 1, 29, 29, 29,
                  1988060, 1988060, 1988060},
        RangeCase{"JanuaryThe31stRollsIntoFebruary", 1989, {ch('a'), R, D, E, D, E}, " JAN 31  to  FEB 01", 0, 1,
                  31, 28, 31, 1989031, 1989032, 1989031},
        RangeCase{"TwoMonths", 1989, keys({ch('A'), D, D, D, D, E, R, D}, D, 19, {E}), " JAN 05  to  FEB 20", 0,
                  1, 31, 28, 5, 1989005, 1989051, 1989031},
        RangeCase{"DecemberNeverReachesJanuary", 1989, {ch('L'), E, R, D, D, E}, " DEC 01  to  DEC 31", 11, 11,
                  31, 31, 1, 1989335, 1989365, 1989365},
        RangeCase{"UpOnTheFirstOfTheNextMonthGoesBack", 1989, {ch('A'), E, R, D, U, E}, " JAN 01  to  JAN 31", 0,
                  0, 31, 31, 1, 1989001, 1989031, 1989031},
        RangeCase{"RightInMarch", 1989, {ch('C'), R, E, R, E}, " MAR 30  to  MAR 31", 2, 2, 31, 31, 30, 1989089,
                  1989090, 1989090},
        RangeCase{"EndStopsAtTheBegin", 1989, {ch('E'), D, D, D, D, E, U, U, E}, " MAY 05  to  MAY 05", 4, 4, 31,
                  31, 5, 1989125, 1989125, 1989151},
        RangeCase{"LeftAndLimits", 1989, {ch('B'), Lt, U, R, R, Lt, E, D, Lt, E}, " FEB 01  to  FEB 02", 1, 1, 28,
                  28, 1, 1989032, 1989033, 1989059},
        RangeCase{"ArrowsThenEnterInTheMonthList", 1989, {D, D, U, U, U, E, E, E}, " DEC 01  to  DEC 01", 11, 11,
                  31, 31, 1, 1989335, 1989335, 1989365},
        RangeCase{"SecondMonthEndsAtItsLength", 1989, keys({ch('K'), E, R, D, R, D, D}, 0, 0, {Lt, E}),
                  " NOV 01  to  DEC 01", 10, 11, 30, 31, 1, 1989305, 1989335, 1989334},
        RangeCase{"YearZeroHasALeapFebruary", 0, keys({ch('b'), R, E, R, E}), " FEB 28  to  FEB 29", 1, 1, 29, 29,
                  28, 59, 60, 60}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DateRangeBox, EscapeLeavesEverythingAsItWas) {
    // ESC in the month list, and ESC in the day box after the end had moved
    // into the next month.
    for (auto script : {std::vector<uint16_t>{key::kDown, key::kEsc},
                        std::vector<uint16_t>{ch('J'), key::kRight, key::kEnter, key::kRight, key::kDown, key::kEsc}}) {
        Program p;
        auto& t = p.t();
        t.sel.year = 1989;
        std::strcpy(t.sel.obs_id, "BOU");
        // A range is accepted first so that there is something to lose: on a fresh state, fields
        // wrongly reset to their starting values would go unnoticed.
        p.press({ch('D'), key::kEnter, key::kEnter});   // April 01 to April 01 first
        ASSERT_TRUE(p.run([&] { tellux::select_date_range(t, t.home_range_text); }));
        const tellux::Selection before = t.sel;
        char text_before[80];
        // All 80 bytes are kept, so a change behind the end of the text shows up as well.
        std::memcpy(text_before, t.home_range_text, 80);

        for (uint16_t k : script) p.press({k});
        int result = 99;
        ASSERT_TRUE(p.run([&] { result = tellux::select_date_range(t, t.home_range_text); }));
        // The two scripts are told apart by their length. ESC in the month list returns -1, ESC in
        // the day box returns 1.
        EXPECT_EQ(result, script.size() == 2 ? -1 : 1);
        EXPECT_EQ(std::memcmp(&before, &t.sel, sizeof before), 0);
        EXPECT_EQ(std::memcmp(text_before, t.home_range_text, 80), 0);
        // Still April, although the first script had moved the bar and the second had already
        // picked October.
        EXPECT_EQ(t.ui.month_item, 3);
    }
}

TEST(DateRangeBox, Drawing) {
    Program p;
    auto& t = p.t();
    t.sel.year = 1989;
    // The list opens on this month, so the first Enter of the script picks March without any arrow
    // keys.
    t.ui.month_item = 2;   // opens on March
    const int L = 48, T = 2;
    p.press({key::kEnter, key::kDown, key::kEnter, key::kRight, key::kDown});
    // The keys run out while the end row waits for input, so the call is cut short there and both
    // boxes stay on the screen for the checks below. An accepted range would have cleared them.
    EXPECT_FALSE(p.run([&] { tellux::select_date_range(t, t.home_range_text); }));

    // The bytes above 0x7F are line-drawing characters of code page 437: 0xC9 and 0xBB are the
    // upper corners of a double frame, 0xCD its horizontal line.
    EXPECT_EQ(p.text(L, T, 17), "\xC9 SELECT MONTH \xCD\xBB");
    EXPECT_EQ(p.text(L + 3, T + 1, 12), "A JANUARY   ");
    EXPECT_EQ(p.text(L + 3, T + 12, 12), "L DECEMBER  ");
    // An attribute is foreground + 16 * background, here colour 11 on background 1.
    EXPECT_EQ(p.attr(L + 3, T + 1), 11 + 16);        // key letter in the highlight colour
    EXPECT_EQ(p.attr(L + 4, T + 1), kBody);
    EXPECT_EQ(uint8_t(p.text(L + 1, T + 3, 1)[0]), 251);   // March ticked
    EXPECT_EQ(p.attr(L + 3, T + 3), 11 + 16);        // and drawn normally again

    // The day box beside March: begin 02, end moved on to April 01.
    const int top = T + 2;
    EXPECT_EQ(p.text(L + 10, top, 22), "\xC9\xCD\xCD SELECT DAY(s) \xCD\xCD\xCD\xBB");
    EXPECT_EQ(p.text(L + 11, top + 1, 19), " Begin MARCH     02");
    EXPECT_EQ(p.text(L + 11, top + 2, 19), " END   APRIL     01");
    // 112 is 0 + 16 * 7, black on light grey, and covers the day number; the column before it,
    // checked last, keeps the body colour.
    EXPECT_EQ(p.attr(L + 28, top + 1), 112);         // the day fields
    EXPECT_EQ(p.attr(L + 28, top + 2), 112);
    EXPECT_EQ(p.attr(L + 27, top + 2), kBody);
}

TEST(DateRangeBox, HighlightOpensOnTheLastAcceptedMonth) {
    Program p;
    auto& t = p.t();
    t.sel.year = 1989;
    p.press({ch('g'), key::kEnter, key::kEnter});
    ASSERT_TRUE(p.run([&] { tellux::select_date_range(t, t.home_range_text); }));
    // No keys are left for the second call, so it ends at once in the month list and leaves the
    // opening position of the bar on the screen.
    EXPECT_FALSE(p.run([&] { tellux::select_date_range(t, t.home_range_text); }));
    EXPECT_EQ(p.attr(48 + 4, 2 + 7), 112);           // G JULY under the bar
    EXPECT_EQ(p.attr(48 + 3, 2 + 7), 4 + 16 * 7);    // its key letter in red
    // January is in plain body colour, so the bar did not start at the top of the list.
    EXPECT_EQ(p.attr(48 + 4, 2 + 1), kBody);
}

// Alt-E ends the program wherever the box is waiting: in the month list, in the begin row and in
// the end row.
TEST(DateRangeBox, AltEInEitherPart) {
    for (auto script : {std::vector<uint16_t>{kAltE}, std::vector<uint16_t>{key::kEnter, kAltE},
                        std::vector<uint16_t>{key::kEnter, key::kEnter, kAltE}}) {
        Program p;
        auto& t = p.t();
        for (uint16_t k : script) p.press({k});
        EXPECT_FALSE(p.run([&] { tellux::select_date_range(t, t.home_range_text); }));
        EXPECT_TRUE(p.exited());
        // The text printed at the end names the menu that was open. One key means the month list;
        // both longer scripts are in the day box by then.
        const char* expected = script.size() == 1 ? "Month Selection Menu" : "Month/DAY selection menu";
        EXPECT_NE(p.machine().standard_output.find(expected), std::string::npos) << script.size();
    }
}

// A range set as the box would set it, then the year changed.
struct RebaseCase {
    const char* name;
    int old_year;
    std::vector<uint16_t> keys;
    int new_year;
    const char* text;
    int days_of_start, days_of_end, start_day;
    int32_t start, end, end_of_file;
};

// Serves the failure messages of the Rebase cases, as the one for RangeCase does above.
void PrintTo(const RebaseCase& c, std::ostream* os) { *os << c.name; }

class Rebase : public ::testing::TestWithParam<RebaseCase> {};

// Makes a range through the box in the old year, so rebase_range_year starts from fields the
// program itself has set.
TEST_P(Rebase, AfterTheYearMenu) {
    const RebaseCase& c = GetParam();
    Program p;
    auto& t = p.t();
    t.sel.year = int16_t(c.old_year);
    for (uint16_t k : c.keys) p.press({k});
    ASSERT_TRUE(p.run([&] { tellux::select_date_range(t, t.home_range_text); }));
    // The new year has to be in the selection before the rebase, which takes it from there and not
    // as an argument.
    t.sel.year = int16_t(c.new_year);
    tellux::rebase_range_year(t, t.home_range_text);
    EXPECT_STREQ(t.home_range_text, c.text);
    EXPECT_EQ(t.sel.days_of_start, c.days_of_start);
    EXPECT_EQ(t.sel.days_of_end, c.days_of_end);
    EXPECT_EQ(t.sel.start_day, c.start_day);
    EXPECT_EQ(t.sel.start, c.start);
    EXPECT_EQ(t.sel.end, c.end);
    EXPECT_EQ(t.sel.end_of_file, c.end_of_file);
}

// A range ending on 29 February is cut back to the 28th in a common year, day 31 + 28 = 59. A
// range in March keeps its days and text but its codes move: March 5 is day 65 in 1988 and day 64
// in 1989. Year 0 counts as a leap year, so a range chosen before any year can also hold a
// February 29 that must give way.
INSTANTIATE_TEST_SUITE_P(
    Years, Rebase,
    ::testing::Values(
        RebaseCase{"February10To29", 1988, keys({ch('B')}, D, 9, {E, R, E}), 1989, " FEB 10  to  FEB 28", 28, 28,
                   10, 1989041, 1989059, 1989059},
        RebaseCase{"LeapDayBothEnds", 1988, keys({ch('B')}, D, 28, {E, E}), 1989, " FEB 28  to  FEB 28", 28, 28, 28,
                   1989059, 1989059, 1989059},
        RebaseCase{"IntoFebruary29", 1988, keys({ch('A'), D, D, E, R, D, R, E}), 1987, " JAN 03  to  FEB 28", 31,
                   28, 3, 1987003, 1987059, 1987031},
        RebaseCase{"MarchOnlyMovesItsCodes", 1988, keys({ch('C'), D, D, D, D, E}, D, 15, {E}), 1989,
                   " MAR 05  to  MAR 20", 31, 31, 5, 1989064, 1989079, 1989090},
        RebaseCase{"ChosenBeforeAnyYear", 0, keys({ch('B')}, D, 28, {E, E}), 1985, " FEB 28  to  FEB 28", 28, 28,
                   28, 1985059, 1985059, 1985059}),
    [](const auto& info) { return std::string(info.param.name); });

// With no range chosen, a year change must not make one up: the selection stays the same byte for
// byte and the text stays empty.
TEST(Rebase, NoRangeNoChange) {
    Program p;
    auto& t = p.t();
    t.sel.year = 1989;
    const tellux::Selection before = t.sel;
    tellux::rebase_range_year(t, t.home_range_text);
    EXPECT_EQ(std::memcmp(&before, &t.sel, sizeof before), 0);
    EXPECT_STREQ(t.home_range_text, "");
}

} // namespace

namespace {

TEST(DateRangeBox, HelpInEitherPartComesBack) {
    Program p;
    auto& t = p.t();
    t.sel.year = 1989;
    p.press({key::kF1});
    // F1 is the only key, so the call is cut short with the help still open and its title can be
    // looked for. The next call then starts the month list afresh on the same program state.
    EXPECT_FALSE(p.run([&] { tellux::select_date_range(t, t.home_range_text); }));
    EXPECT_TRUE(p.shows(" HELP:  DATE RANGE SELECTION "));

    // Help in the month list and in both day rows; the range still comes out.
    p.press({key::kF1, key::kEsc, ch('c'), key::kF1, key::kEsc, key::kDown, key::kEnter, key::kF1, key::kEsc,
             key::kRight, key::kEnter});
    int result = 99;
    // Each ESC must close just the help. If one also reached the box behind it, the range would be
    // given up and the result would be -1 or 1 instead of 0.
    ASSERT_TRUE(p.run([&] { result = tellux::select_date_range(t, t.home_range_text); }));
    EXPECT_EQ(result, 0);
    // The Down after the second help moves the begin to 02 and the Right after the third takes the
    // end to 31, so both rows still take keys once their help is closed.
    EXPECT_STREQ(t.home_range_text, " MAR 02  to  MAR 31");
}

} // namespace
