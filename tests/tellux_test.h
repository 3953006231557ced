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
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

#include "core/tellux.h"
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
    t.wind.ulchar = 201;
    t.wind.llchar = 200;
    t.wind.urchar = 187;
    t.wind.lrchar = 188;
    t.wind.hchar = 205;
    t.wind.vchar = 186;
    t.wind.border = 1;
    std::strcpy(t.sel.cdrom_drive, "L:");
    std::strcpy(t.sel.output_drive, "C:");
    t.startup_picture = 1;
    t.printer_type = 0;
}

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

    // Keys the program gets when it next looks at the keyboard.
    void press(uint16_t k, int after_polls = 0) { pc.front.press(k, after_polls); }
    void press(std::initializer_list<uint16_t> keys) {
        for (uint16_t k : keys) pc.front.press(k);
    }
    void type(const std::string& s) { pc.front.type(s); }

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

    pc::TestPc pc;
    pc::ProgramEnd::Why why = pc::ProgramEnd::Why::exit;

private:
    std::unique_ptr<tellux::Tellux> t_;
};

} // namespace telluxtest
