// The mean hourly values text module on a small hand-made volume: paging
// across the month boundary, the range messages, the missing values, and
// the printed and saved range byte for byte.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <csignal>
#include <sys/resource.h>

#include "reports/text_modules.h"
#include "tellux_test.h"

namespace {

using namespace tellux;
namespace key = pc::key;
namespace fs = std::filesystem;
using telluxtest::ch;

// 30 January to 2 February 1989, BOU. Day codes 1989030 ... 1989033.
constexpr int32_t kFirst = 1989030, kLast = 1989033;
const char* const kObsName = "Boulder, CO       ";

// The hourly means and daily means the volume holds; two values are missing
// and one is above 999000, which the reader counts as missing.
int32_t stored_hour(int32_t code, int e, int h) {
    if (code == 1989031 && e == 2 && h == 5) return 999999;
    if (code == 1989032 && e == 0 && h == 23) return 999500;
    return (e + 1) * 100000 + (code % 1000) * 100 + h;
}
int32_t shown_hour(int32_t code, int e, int h) {
    const int32_t v = stored_hour(code, e, h);
    return v > 999000 ? 999999 : v;
}
int32_t daily_mean(int32_t code, int e) {
    if (code == 1989031 && e == 3) return 999999;
    return (e + 1) * 100000 + (code % 1000) * 100 + 99;
}

void write_month(const fs::path& file, int days, int32_t first_code) {
    std::ofstream out(file, std::ios::binary);
    std::vector<int32_t> w(5888);
    for (int day = 0; day < days; ++day) {
        const int32_t code = first_code + day;
        std::fill(w.begin(), w.end(), 0);
        w[0] = 1;
        w[1] = code;
        for (int e = 0; e < 4; ++e) {
            for (int h = 0; h < 24; ++h) w[5776 + e * 24 + h] = stored_hour(code, e, h);
            w[5872 + e] = daily_mean(code, e);
        }
        for (int32_t v : w) {
            const uint32_t u = uint32_t(v);
            const char bytes[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
            out.write(bytes, 4);
        }
    }
}

std::string fmt(const char* f, auto... args) {
    char text[200];
    std::snprintf(text, sizeof text, f, args...);
    return text;
}

std::string long_date(int32_t code) {
    const int doy = code % 1000;
    return doy <= 31 ? fmt("JANUARY %02d, 1989", doy) : fmt("FEBRUARY %02d, 1989", doy - 31);
}

const char* const kLabels[4] = {"  (H) Horizontal Intensity in 0.1 nT", "  (D) Declination in 0.1 minutes",
                                "  (Z) Vertical Intensity in 0.1 nT", "  (F) Total Intensity in 0.1 nT"};

std::string hour_line(int32_t code, int e, int line) {
    std::string s = line == 0 ? "          Hour 00" : fmt("               %02d", line * 8);
    for (int h = line * 8; h < line * 8 + 8; ++h) s += fmt("% 7ld", long(shown_hour(code, e, h)));
    return s;
}

// One day as the printer (file false) or the saved file gets it.
std::string day_text(int32_t code, bool file) {
    const char* le = file ? "\r" : "\r\n";
    const long doy = code % 1000;
    std::string s = file ? fmt("\rMEAN HOURLY VALUES %20s%20s day %3ld\r", kObsName, long_date(code).c_str(), doy)
                         : fmt("%s%s day %ld\r\n", kObsName, long_date(code).c_str(), doy);
    for (int e = 0; e < 4; ++e) {
        s += fmt("      %-41s Mean Daily Value =", kLabels[e]) + fmt("%7ld%s", long(daily_mean(code, e)), le);
        for (int line = 0; line < 3; ++line) s += hour_line(code, e, line) + le;
        s += le;
    }
    return s;
}

constexpr std::time_t kPrintTime = 600184989;   // Sat Jan  7 14:03:09 1989 UTC
const std::string kTitle = "                           MEAN HOURLY VALUES\r\n\n";
const std::string kPrintedOn =
    "\n\n\n                                             Printed On  Sat Jan  7 14:03:09 1989\n\f\r";
const std::string kHeader[2] = {
    std::string("\033@\033l\a\033!\024\033!\b") + "            QUENDRA\n" + "        VARNO\n" +
        "\033!\004\033A\b\033l\001\022" + "\r\n" + kTitle,
    std::string("\033E\033&a7L\033(10U\033(s0p10.00h12.0v0s3b3T") + "                  QUENDRA\r\n" +
        "              VARNO\r\n" + "\033&a7L\033(10U\033(s0p12.00h10.0v0s0b3T\033&l8D" + "\r\n" + kTitle,
};
const std::string kFooter[2] = {"\033!\004" + kPrintedOn, kPrintedOn};

std::string printout(int type) {
    std::string s = kHeader[type];
    for (int32_t d = kFirst; d <= kLast; ++d) {
        s += day_text(d, false);
        if (d == kFirst + 2) s += kFooter[type] + kHeader[type];   // three days a page
    }
    return s + kFooter[type];
}

std::string saved_range(int32_t from = kFirst, int32_t to = kLast) {
    std::string s;
    for (int32_t d = from; d <= to; ++d) s += day_text(d, true);
    return s;
}

// A headless display that lets the test look at (and act on) every screen
// the program presents.
struct WatchingFront : pc::HeadlessFrontEnd {
    std::function<void(pc::Machine&)> on_present;
    pc::Machine* machine = nullptr;
    void present(const pc::Machine& m) override {
        HeadlessFrontEnd::present(m);
        if (on_present && machine) on_present(*machine);
    }
};

struct Module {
    pc::TestPc pc;
    WatchingFront front;
    std::unique_ptr<pc::Machine> machine;
    std::unique_ptr<Tellux> tellux;
    int result = 0;

    explicit Module(const std::function<void(pc::TestPc&)>& more_drives = nullptr) {
        const fs::path l = pc.make_drive('L', pc::Media::cdrom);
        fs::create_directories(l / "MAG1989" / "BOU");
        write_month(l / "MAG1989" / "BOU" / "BOU89JAN.bin", 31, 1989001);
        write_month(l / "MAG1989" / "BOU" / "BOU89FEB.bin", 28, 1989032);
        if (more_drives) more_drives(pc);
        pc.clock = pc::VirtualClock(kPrintTime);
        machine = std::make_unique<pc::Machine>(pc.config, front, pc.clock, pc.printer);
        front.machine = machine.get();
        tellux = std::make_unique<Tellux>(*machine);
        Tellux& t = *tellux;
        telluxtest::set_default_preferences(t);
        t.screen_rows = 25;
        Selection& s = t.sel;
        s.year = 1989;
        s.start_month = 0;
        s.end_month = 1;
        s.days_of_start = 31;
        s.days_of_end = 28;
        s.start_day = 30;
        s.start = kFirst;
        s.end = kLast;
        s.end_of_file = 1989031;
        std::strcpy(s.start_month_name, "JAN");
        std::strcpy(s.end_month_name, "FEB");
        std::strcpy(s.obs_id, "BOU");
        std::strcpy(s.obs_name, kObsName);
        t.wind.left = 48;
        t.wind.top = 2;
    }
    Tellux& t() { return *tellux; }
    void keys(std::initializer_list<uint16_t> k) {
        for (uint16_t w : k) front.press(w);
    }
    // True when the module returned; false when it waits for a key past the
    // script, showing its page.
    bool run() {
        try {
            result = run_mean_hourly_text(*tellux);
            return true;
        } catch (const pc::ProgramEnd& end) {
            why = end.why;
            return false;
        }
    }
    pc::ProgramEnd::Why why = pc::ProgramEnd::Why::script_done;
    std::string row(int r) { return pc::screen_row(*machine, r); }
    std::string text(int col, int r, int n) { return pc::screen_text(*machine, col, r, n); }
    uint8_t attr(int col, int r) { return pc::screen_attr(*machine, col, r); }
    std::string file(char drive, const std::string& name) {
        std::ifstream in(pc.dir(drive) / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

std::string padded(std::string s) {
    s.resize(80, ' ');
    return s;
}

// The page of a day as the screen shows it, rows 6 to 22.
void expect_page(Module& m, int32_t code) {
    EXPECT_EQ(m.row(6), padded(fmt("   %s day %d", long_date(code).c_str(), code % 1000)));
    for (int e = 0; e < 4; ++e) {
        const int r = 7 + 4 * e;
        EXPECT_EQ(m.text(1, r, 73), fmt("      %-41s Mean Daily Value =%7ld", kLabels[e], long(daily_mean(code, e))))
            << long_date(code) << " element " << e;
        for (int line = 0; line < 3; ++line)
            EXPECT_EQ(m.text(1, r + 1 + line, 73), hour_line(code, e, line)) << long_date(code) << " element " << e;
    }
}

TEST(MeanHourlyText, StartsOnTheFirstDayWithTitles) {
    Module m;
    ASSERT_FALSE(m.run());
    EXPECT_EQ(m.text(24, 3, 33), "MEAN HOURLY VALUES - Boulder, CO ");
    EXPECT_EQ(m.text(21, 4, 40), "JANUARY 30, 1989  to  FEBRUARY 02, 1989 ");
    EXPECT_EQ(m.text(1, 25, 9), " ALT Exit");
    expect_page(m, kFirst);
}

TEST(MeanHourlyText, PagesAcrossTheMonthBoundary) {
    struct Case {
        std::initializer_list<uint16_t> keys;
        int32_t shown;
    } cases[] = {
        {{key::kRight, key::kRight}, 1989032},                  // third day: 1 February, end-month values
        {{key::kRight, key::kRight, key::kLeft}, 1989031},      // back into January
        {{key::kPgDn, key::kEnter, key::kPgUp, key::kPgDn, key::kRight}, 1989033},
        {{key::kRight, key::kRight, key::kLeft, key::kLeft}, kFirst},
        {{key::kRight, key::kRight, ch('b')}, kFirst},
        {{key::kRight, key::kRight, ch('x'), key::kUp}, 1989032},   // other keys are ignored
        {{key::kRight, ch('d'), key::kEsc}, 1989031},                // date range dialog cancelled
        {{key::kRight, ch('o'), key::kEsc}, 1989031},                // observatory menu cancelled
    };
    for (const Case& c : cases) {
        Module m;
        m.keys(c.keys);
        ASSERT_FALSE(m.run());
        expect_page(m, c.shown);
    }
}

TEST(MeanHourlyText, MissingValuesStandOutOnTheScreen) {
    Module m;
    m.keys({key::kRight});   // 31 January
    ASSERT_FALSE(m.run());
    const uint8_t missing = 7 + 16 * 1;   // light grey on the blue background
    EXPECT_EQ(m.text(54, 16, 6), "999999");
    EXPECT_EQ(m.attr(55, 16), missing);
    EXPECT_EQ(m.attr(48, 16), telluxtest::kBodyAttr);
    EXPECT_EQ(m.text(68, 19, 6), "999999");   // the element's daily mean
    EXPECT_EQ(m.attr(70, 19), missing);
    EXPECT_EQ(m.attr(70, 7), telluxtest::kFrameAttr);

    Module dark;   // a dark grey text colour takes black for missing values
    dark.t().wind.textcolor = 8;
    dark.keys({key::kRight});
    ASSERT_FALSE(dark.run());
    EXPECT_EQ(dark.attr(55, 16), 0 + 16 * 1);
}

TEST(MeanHourlyText, RangeMessagesAtBothEnds) {
    Module m;
    std::vector<std::string> messages;
    m.front.on_present = [&](pc::Machine& pcm) {
        const std::string top = pc::screen_row(pcm, 1);
        if (top.find("Date Range") != std::string::npos && (messages.empty() || messages.back() != top))
            messages.push_back(top);
    };
    m.keys({key::kLeft, key::kRight, key::kRight, key::kRight, key::kRight, key::kEsc});
    ASSERT_TRUE(m.run());
    EXPECT_EQ(m.result, -1);
    ASSERT_EQ(messages.size(), 2u);
    const std::string start = "Start of Date Range - Select HOME, O, D, B, or \x1a to Continue.";
    const std::string end = " End of Date Range - Select HOME, O, D, B, or \x1b to Continue.";
    EXPECT_EQ(messages[0], padded(std::string(11, ' ') + start));
    EXPECT_EQ(messages[1], padded(std::string(11, ' ') + end));
    EXPECT_EQ(m.front.bells, 2);
    expect_page(m, kLast);   // the last day stays
}

TEST(MeanHourlyText, AltEEndsTheProgramNamingTheModule) {
    Module m;
    m.keys({key::kRight, telluxtest::kAltE});
    ASSERT_FALSE(m.run());
    EXPECT_EQ(m.why, pc::ProgramEnd::Why::exit);
    EXPECT_NE(m.machine->standard_output.find("Mean Hourly Values ASCII text module"), std::string::npos)
        << m.machine->standard_output;
}

TEST(MeanHourlyText, PrintsTheRangeOnBothPrinters) {
    for (int type : {0, 1}) {
        Module m;
        m.t().printer_type = int16_t(type);
        m.keys({ch('p')});
        m.front.press(key::kEsc, 1000000);   // typed after the printout, not during it
        ASSERT_TRUE(m.run());
        EXPECT_EQ(m.result, -1);
        const std::string printed(m.pc.printer.bytes.begin(), m.pc.printer.bytes.end());
        EXPECT_EQ(printed, printout(type)) << "printer type " << type;
    }
}

TEST(MeanHourlyText, EscStopsThePrintoutWithTheAbortLines) {
    Module m;
    m.keys({ch('P')});
    m.front.press(key::kEsc, 5);   // arrives at the sixth look at the keyboard
    m.keys({key::kEsc});
    ASSERT_TRUE(m.run());
    const std::string printed(m.pc.printer.bytes.begin(), m.pc.printer.bytes.end());
    const std::string abort = "\r\n\n\nUSER SELECTED ABORT\n     USER SELECTED ABORT\n"
                              "          USER SELECTED ABORT\n\f\033@";
    ASSERT_GE(printed.size(), abort.size());
    const std::string before = printed.substr(0, printed.size() - abort.size());
    EXPECT_EQ(printed.substr(before.size()), abort);
    // Twelve looks a day, one before each line of hours: stopped before the
    // second element's last line; no footer follows.
    const std::string full = printout(0);
    const size_t cut = full.find(hour_line(kFirst, 1, 2));
    EXPECT_EQ(before, full.substr(0, cut));
    EXPECT_EQ(printed.find("Printed On"), std::string::npos);
}

TEST(MeanHourlyText, SavesTheRangeWithCarriageReturnsOnly) {
    Module m;
    m.keys({ch('s'), key::kEnter, key::kEsc});
    ASSERT_TRUE(m.run());
    const std::string saved = m.file('C', "BOU8901A.mva");
    EXPECT_EQ(saved, saved_range());
    EXPECT_EQ(saved.find('\n'), std::string::npos);
    EXPECT_EQ(m.t().reports.out_stream, nullptr);
    EXPECT_TRUE(m.pc.printer.bytes.empty());
}

// A finished save names its file in the title bar until the next key (the
// ESC here, which the module then takes), and on standard error at the end.
TEST(MeanHourlyText, ASaveNamesItsFileUntilTheNextKey) {
    Module m;
    std::vector<std::string> title_rows;
    m.front.on_present = [&](pc::Machine& pcm) { title_rows.push_back(pc::screen_row(pcm, 1)); };
    m.keys({ch('s'), key::kEnter, key::kEsc});
    ASSERT_TRUE(m.run());
    EXPECT_EQ(m.result, -1);
    const auto named = std::find_if(title_rows.begin(), title_rows.end(), [](const std::string& r) {
        return r.find(" Saved as C:\\BOU8901A.mva ") != std::string::npos;
    });
    ASSERT_NE(named, title_rows.end());
    EXPECT_EQ(pc::screen_row(*m.machine, 1).find("Saved as"), std::string::npos);
    EXPECT_NE(m.machine->standard_error.find("TELLUX: C:\\BOU8901A.mva saved as /"), std::string::npos)
        << m.machine->standard_error;
}

TEST(MeanHourlyText, FullHardDiskKeepsEveryFinishedDay) {
    const size_t day = day_text(kFirst, true).size();   // every day takes the same bytes
    struct Case {
        int64_t disk;
        int32_t last_saved;   // kFirst - 1: none
        std::string through;
    } cases[] = {
        {int64_t(2 * day + 1010), kFirst + 1, "(through JANUARY 31, 1989)."},
        {int64_t(day + 1000), kFirst - 1, "(through  No Record Written)."},
    };
    for (const Case& c : cases) {
        Module m([&](pc::TestPc& pc) { pc.make_drive('E', pc::Media::fixed, c.disk); });
        std::strcpy(m.t().sel.output_drive, "E:");
        bool dialog = false;
        m.front.on_present = [&](pc::Machine& pcm) {
            for (int r = 1; r <= 25 && !dialog; ++r)
                dialog = pc::screen_row(pcm, r).find("  " + c.through) != std::string::npos;
        };
        m.keys({ch('s'), key::kEnter, key::kEnter});   // ENTER in the dialog: back to HOME
        ASSERT_TRUE(m.run());
        EXPECT_EQ(m.result, -1);
        EXPECT_TRUE(dialog) << c.through;
        EXPECT_EQ(m.file('E', "BOU8901A.mva"), c.last_saved < kFirst ? "" : saved_range(kFirst, c.last_saved));
    }
}

TEST(MeanHourlyText, FullRemovableDiskGoesOnInANewFileOnTheNextDisk) {
    const size_t day = day_text(kFirst, true).size();
    Module m([&](pc::TestPc& pc) { pc.make_drive('A', pc::Media::removable, int64_t(2 * day + 1010)); });
    std::strcpy(m.t().sel.output_drive, "A:");
    const fs::path shelf = m.pc.dir('A').parent_path() / "first-disk.mva";
    m.front.on_present = [&](pc::Machine& pcm) {
        // The user takes the full disk out and puts in a blank one.
        for (int r = 1; r <= 25; ++r)
            if (pc::screen_row(pcm, r).find("PLEASE insert a BLANK FORMATTED DISK") != std::string::npos &&
                !fs::exists(shelf))
                fs::rename(m.pc.dir('A') / "BOU8901A.mva", shelf);
    };
    m.keys({ch('s'), key::kEnter, key::kEnter, key::kEnter, key::kEsc});
    ASSERT_TRUE(m.run());
    std::ifstream in(shelf, std::ios::binary);
    const std::string first((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(first, saved_range(kFirst, kFirst + 1));
    EXPECT_EQ(m.file('A', "BOU8901A.mva"), saved_range(kFirst + 2, kLast));
}

// The host refuses to let any file grow past a size, as a disk that another
// program fills between the free-space test and the write: the write comes
// back short although the test passed.
struct FileSizeLimit {
    rlimit before{};
    void (*handler)(int) = SIG_DFL;
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before);
        handler = std::signal(SIGXFSZ, SIG_IGN);   // a refused write, not the end of the process
        rlimit r = before;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, handler);
    }
};

// The third day's write fails after its space test passed: the file is cut
// back to the two whole days; from a floppy the third day goes again, whole,
// into the new file.
TEST(MeanHourlyText, AWriteThatFailsAfterTheSpaceTestKeepsOnlyWholeDays) {
    const size_t day = day_text(kFirst, true).size();
    for (bool floppy : {false, true}) {
        const char drive = floppy ? 'A' : 'E';
        Module m([&](pc::TestPc& pc) { pc.make_drive(drive, floppy ? pc::Media::removable : pc::Media::fixed, 100000); });
        std::strcpy(m.t().sel.output_drive, floppy ? "A:" : "E:");
        const fs::path shelf = m.pc.dir(drive).parent_path() / "first-disk.mva";
        bool told = false;
        m.front.on_present = [&](pc::Machine& pcm) {
            for (int r = 1; r <= 25; ++r)
                if (pc::screen_row(pcm, r).find("(through JANUARY 31, 1989)") != std::string::npos) told = true;
            // From the floppy the user takes the full disk out and puts in a blank one.
            if (floppy && told && !fs::exists(shelf) && fs::exists(m.pc.dir('A') / "BOU8901A.mva"))
                fs::rename(m.pc.dir('A') / "BOU8901A.mva", shelf);
        };
        m.keys({ch('s'), key::kEnter, key::kEnter});   // save, the proposed name, ENTER in the dialog
        if (floppy) m.keys({key::kEnter, key::kEsc});  // the next disk's name; leave
        {
            FileSizeLimit limit(rlim_t(2 * day + 300));
            ASSERT_TRUE(m.run()) << floppy;
        }
        EXPECT_EQ(m.result, -1);
        EXPECT_TRUE(told) << floppy;
        std::ifstream in(floppy ? shelf : m.pc.dir('E') / "BOU8901A.mva", std::ios::binary);
        const std::string first((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(first, saved_range(kFirst, kFirst + 1)) << floppy;
        if (floppy) {
            EXPECT_EQ(m.file('A', "BOU8901A.mva"), saved_range(kFirst + 2, kLast));
        }
    }
}

// 1 February's record holds the day code of 4 February: the module says so
// when it starts, shows the day without values, and prints and saves the
// other days only, none of them under another day's date.
TEST(MeanHourlyText, ADamagedDayIsNamedShownWithoutValuesAndLeftOut) {
    auto damage = [](Module& m) {
        std::fstream f(m.pc.dir('L') / "MAG1989" / "BOU" / "BOU89FEB.bin", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4);
        const char code[4] = {char(1989035 & 0xFF), char((1989035 >> 8) & 0xFF), char((1989035 >> 16) & 0xFF), 0};
        f.write(code, 4);
    };
    const std::string first_three = day_text(kFirst, true) + day_text(kFirst + 1, true) + day_text(kLast, true);
    {
        Module m;
        damage(m);
        std::string popup;
        m.front.on_present = [&](pc::Machine& mm) {
            const std::string screen = pc::screen_dump(mm);
            if (popup.empty() && screen.find("DAMAGED DAY RECORD") != std::string::npos) popup = screen;
        };
        m.keys({key::kEnter, key::kRight, key::kRight});   // the pop-up, then on to 1 February
        ASSERT_FALSE(m.run());
        for (const char* text : {"L:\\mag1989\\BOU\\BOU89FEB.bin", "FEBRUARY 01, 1989 (day 32):",
                                 "its day code reads 1989035.", "This day is shown without values and is"})
            EXPECT_NE(popup.find(text), std::string::npos) << text << "\n" << popup;
        EXPECT_EQ(m.row(6), padded("   FEBRUARY 01, 1989 day 32   DAMAGED RECORD - NO VALUES"));
        EXPECT_EQ(m.attr(30, 6), 14 + 16 * 1);
        EXPECT_EQ(m.text(1, 7, 73), fmt("      %-41s Mean Daily Value =%7ld", kLabels[0], 999999L));
        EXPECT_EQ(m.text(1, 8, 73), "          Hour 00" + std::string() + [] {
            std::string v;
            for (int i = 0; i < 8; ++i) v += " 999999";
            return v;
        }());
    }
    {
        Module m;
        damage(m);
        m.keys({key::kEnter, ch('s'), key::kEnter, key::kEsc});
        ASSERT_TRUE(m.run());
        EXPECT_EQ(m.file('C', "BOU8901A.mva"), first_three);
    }
    {
        Module m;
        damage(m);
        m.keys({key::kEnter, ch('p')});
        m.front.press(key::kEsc, 1000000);   // typed after the printout, not during it
        ASSERT_TRUE(m.run());
        const std::string printed(m.pc.printer.bytes.begin(), m.pc.printer.bytes.end());
        EXPECT_EQ(printed, kHeader[0] + day_text(kFirst, false) + day_text(kFirst + 1, false) + day_text(kLast, false) +
                               kFooter[0]);
    }
}

} // namespace
