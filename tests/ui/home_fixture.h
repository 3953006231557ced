// A TELLUX program on the headless PC as start-up leaves it for the HOME
// screen: default preferences, the five years of the CD-ROM, nothing chosen.
#pragma once
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/preferences.h"
#include "core/tellux.h"
#include "pc/cp437.h"
#include "pc/headless.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace hometest {

namespace key = pc::key;
inline uint16_t ch(char c) { return key::from_ascii(uint8_t(c)); }
constexpr uint16_t kAltE = 0x1200;
constexpr uint16_t kF2 = 0x3C00;

class Program {
public:
    Program() = default;

    pc::Machine& machine() { return pc.machine(); }
    tellux::Tellux& t() {
        if (!t_) start();
        return *t_;
    }
    void start() {
        t_ = std::make_unique<tellux::Tellux>(pc.machine());
        auto& t = *t_;
        t.screen_rows = 25;
        t.sel.start = 0;
        t.sel.start_month = -1;
        tellux::load_preferences(t);
        const char* years[] = {"MAG1985", "MAG1986", "MAG1987", "MAG1988", "MAG1989"};
        for (int i = 0; i < 5; ++i) std::strcpy(t.year_dirs[i], years[i]);
        t.year_dir_count = 5;
        std::strcpy(t.home_year_text, "    ");
        t.wind.left = 48;
        t.wind.top = 2;
    }

    void press(std::initializer_list<uint16_t> keys) {
        for (uint16_t k : keys) pc.front.press(k);
    }
    void press(uint16_t k, int times) {
        for (int i = 0; i < times; ++i) pc.front.press(k);
    }
    void type(const std::string& s) { pc.front.type(s); }

    // Runs f until it returns (true) or waits for a key past the script or
    // ends the program (false; why says which).
    template <class F>
    bool run(F&& f) {
        try {
            f();
            return true;
        } catch (const pc::ProgramEnd& e) {
            why = e.why;
            return false;
        }
    }
    bool exited() const { return why == pc::ProgramEnd::Why::exit; }

    std::string text(int col, int row, int n) { return pc::screen_text(machine(), col, row, n); }
    uint8_t attr(int col, int row) { return pc::screen_attr(machine(), col, row); }
    std::string dump() { return pc::screen_dump(machine()); }
    // True when the text appears anywhere on the screen.
    bool shows(const std::string& s) {
        for (int row = 1; row <= machine().text.rows(); ++row)
            if (pc::screen_row(machine(), row).find(s) != std::string::npos) return true;
        return false;
    }

    // Keeps every screen shown from now on (one at each look at the
    // keyboard), for screens that are gone again when the run stops.
    void record() {
        pc.front.on_present = [this](const pc::Machine& m) { screens.push_back(pc::screen_dump(m)); };
    }
    bool was_shown(const std::string& s) {
        const std::string utf8 = pc::cp437_to_utf8(s);
        for (const auto& screen : screens)
            if (screen.find(utf8) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> screens;

    std::filesystem::path c_file(const std::string& name) { return pc.dir('C') / name; }
    void write_c(const std::string& name, const std::string& bytes) {
        std::ofstream(c_file(name), std::ios::binary) << bytes;
    }
    std::string read_c(const std::string& name) {
        std::ifstream in(c_file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    pc::TestPc pc;
    pc::ProgramEnd::Why why = pc::ProgramEnd::Why::exit;

private:
    std::unique_ptr<tellux::Tellux> t_;
};

// Text attribute of the default colours: 10 on 1.
constexpr uint8_t kBody = 10 + 16 * 1;

} // namespace hometest
