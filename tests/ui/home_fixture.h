// A TELLUX run as start-up leaves it for the HOME screen: the preferences
// loaded (from VARNO_CD.CFG on C: if a test wrote one), the five years of
// the CD-ROM, nothing chosen, pop-ups placed where HOME places them.
#pragma once
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/preferences.h"
#include "pc/cp437.h"
#include "tellux_test.h"

namespace hometest {

namespace key = pc::key;
using telluxtest::ch;
using telluxtest::kAltE;
constexpr uint16_t kF2 = 0x3C00;
constexpr uint8_t kBody = telluxtest::kBodyAttr;

class Program : public telluxtest::Session {
public:
    tellux::Tellux& t() {
        tellux::Tellux& t = Session::t();
        if (!started_) {
            started_ = true;
            tellux::load_preferences(t);
            const char* years[] = {"MAG1985", "MAG1986", "MAG1987", "MAG1988", "MAG1989"};
            for (int i = 0; i < 5; ++i) std::strcpy(t.year_dirs[i], years[i]);
            t.year_dir_count = 5;
            std::strcpy(t.home_year_text, "    ");
            t.wind.left = 48;
            t.wind.top = 2;
        }
        return t;
    }

    using Session::press;
    void repeat(uint16_t k, int times) {
        for (int i = 0; i < times; ++i) press(k);
    }

    template <class F>
    bool run(F&& f) {
        return call(std::forward<F>(f));
    }

    // Keeps every screen shown from now on (one at each look at the
    // keyboard), for screens that are gone again when the run stops.
    void record() {
        pc.front.on_present = [this](const pc::Machine& m) { screens.push_back(pc::screen_dump(m)); };
    }
    bool was_shown(const std::string& s) const {
        const std::string utf8 = pc::cp437_to_utf8(s);
        for (const auto& screen : screens)
            if (screen.find(utf8) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> screens;

    std::filesystem::path c_file(const std::string& name) { return file('C', name); }
    void write_c(const std::string& name, const std::string& bytes) { write_file('C', name, bytes); }
    std::string read_c(const std::string& name) { return read_file('C', name); }

private:
    bool started_ = false;
};

} // namespace hometest
