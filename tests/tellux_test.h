// A TELLUX run on the headless PC for tests: a fresh machine (drive C: on a
// temporary directory, virtual clock, memory printer, scripted keys) and a
// fresh program state holding the settings of a run without VARNO_CD.CFG.
//
//   telluxtest::Session run;                 // optionally run.pc.make_drive('L') first
//   run.press({key::kDown, key::kEnter});
//   bool returned = run.call([&] { result = some_screen(run.t()); });
//   // returned false: the program ended (run.exited(), run.stdout_text())
//   // or the script ran out while a key was awaited (run.script_done()).
#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/tellux.h"
#include "make_volume/volume_writer.h"
#include "pc/headless.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace telluxtest {

namespace key = pc::key;
constexpr uint16_t kAltE = 0x1200;
inline uint16_t ch(char c) { return key::from_ascii(uint8_t(c)); }

// Attributes of the default colours.
constexpr uint8_t kBodyAttr = 10 + 16 * 1;    // textcolor on bkcolor
constexpr uint8_t kFrameAttr = 11 + 16 * 1;   // fgborder on bkborder

// The settings load_preferences makes when there is no VARNO_CD.CFG.
inline void set_default_preferences(tellux::Tellux& t) {
    t.wind.textcolor = 10;
    t.wind.bkcolor = 1;
    t.wind.fgborder = 11;
    t.wind.errorcolor = 14;
    t.wind.bkborder = t.wind.bkcolor;
    tellux::set_double_line_frame(t.wind);
    t.wind.border = 1;
    std::strcpy(t.sel.cdrom_drive, "L:");
    std::strcpy(t.sel.output_drive, "C:");
    t.startup_picture = 1;
    t.printer_type = 0;
}

// The year, observatory and range fields as the date-range box leaves them,
// for a range from start_day of start_month (0-11) to end_day of end_month
// (the same or the next month).
inline void set_range_fields(tellux::Selection& s, int year, const char* obs_id, int start_month, int start_day,
                             int end_month, int end_day) {
    static const char* const kCodes[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    auto length = [year](int m) {
        static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        return m == 1 && year % 4 == 0 ? 29 : kDays[m];
    };
    s.year = int16_t(year);
    std::snprintf(s.obs_id, sizeof s.obs_id, "%s", obs_id);
    s.start_month = int16_t(start_month);
    s.end_month = int16_t(end_month);
    s.days_of_start = int16_t(length(start_month));
    s.days_of_end = int16_t(length(end_month));
    s.start_day = int16_t(start_day);
    int through = 0;
    for (int m = 0; m <= start_month; ++m) through += length(m);
    s.end_of_file = year * 1000 + through;
    s.start = s.end_of_file - s.days_of_start + start_day;
    s.end = end_month == start_month ? s.end_of_file - s.days_of_start + end_day : s.end_of_file + end_day;
    std::snprintf(s.start_month_name, sizeof s.start_month_name, "%s", kCodes[start_month]);
    std::snprintf(s.end_month_name, sizeof s.end_month_name, "%s", kCodes[end_month]);
}

// Volumes already generated in this test program, by what they hold.
struct VolumeCache {
    std::filesystem::path root;
    std::map<std::string, std::filesystem::path> dirs;
    static VolumeCache& instance() {
        static VolumeCache cache;
        return cache;
    }
    VolumeCache() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tellux-volumes-XXXXXX").string();
        if (mkdtemp(pattern.data())) root = pattern;
    }
    ~VolumeCache() {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
};

class Session {
public:
    Session() = default;

    // Drives must be added (pc.make_drive) before the first of these.
    pc::Machine& machine() { return pc.machine(); }
    tellux::Tellux& t() {
        if (!t_) {
            t_ = std::make_unique<tellux::Tellux>(pc.machine());
            t_->screen_rows = 25;
            t_->sel.start = 0;
            t_->sel.start_month = -1;
            set_default_preferences(*t_);
        }
        return *t_;
    }

    // A generated data volume on drive L: (a CD-ROM drive), before the
    // first machine() or t(). False (with the message in *error) on failure.
    // Each volume is generated once per test program and copied after that.
    bool add_volume(std::vector<int> years = {1989}, std::vector<std::string> observatories = {"BOU"},
                    std::vector<int> months = {1, 2}, std::string* error = nullptr) {
        volgen::VolumeSpec spec;
        spec.years = std::move(years);
        spec.observatories = std::move(observatories);
        spec.months = std::move(months);
        std::string key;
        for (int y : spec.years) key += std::to_string(y) + ",";
        for (const auto& o : spec.observatories) key += o + ",";
        for (int m : spec.months) key += std::to_string(m) + ",";
        VolumeCache& cache = VolumeCache::instance();
        auto it = cache.dirs.find(key);
        if (it == cache.dirs.end()) {
            spec.dir = (cache.root / std::to_string(cache.dirs.size())).string();
            if (!volgen::write_volume(spec, error)) return false;
            it = cache.dirs.emplace(key, spec.dir).first;
        }
        const std::filesystem::path drive = pc.make_drive('L', pc::Media::cdrom);
        std::error_code ec;
        std::filesystem::copy(it->second, drive, std::filesystem::copy_options::recursive, ec);
        if (ec && error) *error = ec.message();
        return !ec;
    }

    // The selection as the menus leave it: the range fields and the
    // observatory's name.
    void select(int year, const char* obs_id, const char* obs_name, int start_month, int start_day, int end_month,
                int end_day) {
        tellux::Selection& s = t().sel;
        set_range_fields(s, year, obs_id, start_month, start_day, end_month, end_day);
        std::snprintf(s.obs_name, sizeof s.obs_name, "%s", obs_name);
    }

    // Keys the program gets when it next looks at the keyboard.
    void press(uint16_t k, int after_polls = 0) { pc.front.press(k, after_polls); }
    void press(std::initializer_list<uint16_t> keys) {
        for (uint16_t k : keys) pc.front.press(k);
    }
    void type(const std::string& s) { pc.front.type(s); }
    // A key that only a waiting read gets: looks at the keyboard between
    // steps (check_interrupt, print aborts) do not see it.
    static constexpr int kOnRead = 1 << 30;
    void press_on_read(std::initializer_list<uint16_t> keys) {
        for (uint16_t k : keys) pc.front.press(k, kOnRead);
    }

    // Runs f; true when it returned, false when the program ended or waited
    // for a key after the script was used up.
    template <class F>
    bool call(F&& f) {
        try {
            f();
            return true;
        } catch (const pc::ProgramEnd& e) {
            why = e.why;
            return false;
        }
    }
    bool exited() const { return why == pc::ProgramEnd::Why::exit; }
    bool script_done() const { return pc.front.script_done; }
    const std::string& stdout_text() { return machine().standard_output; }

    // The screen.
    std::string text(int col, int row, int n) { return pc::screen_text(machine(), col, row, n); }
    std::string row(int r) { return pc::screen_row(machine(), r); }
    uint8_t attr(int col, int row) { return pc::screen_attr(machine(), col, row); }
    std::string dump() { return pc::screen_dump(machine()); }
    bool shows(const std::string& s) {
        for (int r = 1; r <= machine().text.rows(); ++r)
            if (row(r).find(s) != std::string::npos) return true;
        return false;
    }
    // Fills the whole screen with one character and attribute.
    void fill_screen(uint8_t c, uint8_t a) {
        for (int r = 1; r <= machine().text.rows(); ++r)
            for (int col = 1; col <= 80; ++col) machine().text.set(col, r, pc::Cell{c, a});
    }

    // Files on a drive's host directory.
    std::filesystem::path file(char drive, const std::string& name) { return pc.dir(drive) / name; }
    std::string read_file(char drive, const std::string& name) {
        std::ifstream in(file(drive, name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void write_file(char drive, const std::string& name, const std::string& bytes) {
        std::ofstream(file(drive, name), std::ios::binary) << bytes;
    }
    // Another program on the PC takes room on a drive while TELLUX runs: a
    // file of that many bytes written through DOS, which keeps the count of
    // what a capped drive holds.
    void take_disk(char drive, const std::string& name, size_t bytes) {
        pc::File* f = machine().dos.fopen(std::string(1, drive) + ":\\" + name, "wb");
        const std::string filler(bytes, 'x');
        if (!f || f->write(filler.data(), 1, bytes) != bytes || machine().dos.fclose(f) != 0)
            throw std::runtime_error("the other program could not take the disk");
    }

    pc::TestPc pc;
    pc::ProgramEnd::Why why = pc::ProgramEnd::Why::exit;

private:
    std::unique_ptr<tellux::Tellux> t_;
};
// Another name for Session. Inside a TEST body a plain Run means gtest's own
// member function, so write Session (or telluxtest::Run) there.
using Run = Session;

} // namespace telluxtest
