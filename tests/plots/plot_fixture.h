// A plot page on the headless PC with graphics: the library set up as the
// plot dispatcher leaves it (page 1 drawn on, page 0 shown, the whole
// screen as viewport) and a synthetic day or month to draw.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "data/day_record.h"
#include "pc/graphics.h"
#include "plots/plot_page.h"
#include "tellux_test.h"

namespace plottest {

using namespace tellux;

inline void set_header(int32_t* w, int32_t day_code, const char* orientation, int32_t d_factor) {
    w[word::day_code] = day_code;
    std::memcpy(&w[word::orientation], orientation, 4);
    w[word::d_conversion] = d_factor;
}

struct PlotPage {
    PlotPage() {
        run.pc.front.graphics = true;
        pc::Graphics& gr = g();
        gr.init(gr.detect());
        gr.set_viewport(0, 0, 639, 349, false);
        gr.set_colour(run.t().wind.errorcolor);
        gr.set_active_page(1);
        gr.set_visual_page(0);
        state.active_page = 1;
        state.visual_page = 0;
        run.select(1989, "BOU", "Boulder, CO        ", 0, 1, 1, 28);
        // 1 February 1989, every value missing, every K missing.
        for (int32_t& v : day.w) v = kMissing;
        set_header(day.w, 1989032, "HDZF", 58000);
        for (int j = 0; j < 8; ++j) day.w[word::kvalues + j] = 999;
        std::memset(&hours, 0, sizeof hours);
        for (int m = 0; m < 2; ++m) {
            for (int32_t& v : hours.month[m].values) v = kMissing;
            for (int32_t& v : hours.ak[m]) v = kMissing;
        }
        set_header(hours.month[0].header, run.t().sel.start, "HDZF", 58000);
        set_header(hours.month[1].header, run.t().sel.end, "HDZF", 58000);
    }

    pc::Graphics& g() { return run.machine().graphics; }
    pc::EgaSurface& ega() { return run.machine().ega; }
    int pixel(int x, int y) { return ega().pixel(state.active_page, x, y); }

    int16_t draw_day() { return draw_plot_page(run.t(), day, state); }
    int16_t draw_month() { return draw_plot_page(run.t(), hours, state); }

    // One minute value, one hourly mean.
    void minute(int c, int i, int32_t v) { day.w[word::minutes + c * 1440 + i] = v; }
    void hour(int c, int h, int32_t v) { day.w[word::hourly + c * 24 + h] = v; }

    // The texts drawn on a page.
    const std::vector<pc::PageText>& texts(int page) { return g().texts(page); }
    const pc::PageText* find(const std::string& s, int page = -1) {
        for (const pc::PageText& t : texts(page < 0 ? state.active_page : page))
            if (t.text == s) return &t;
        return nullptr;
    }
    int count(const std::string& s, int page = -1) {
        int n = 0;
        for (const pc::PageText& t : texts(page < 0 ? state.active_page : page)) n += t.text == s;
        return n;
    }
    // The characters of one colour on a text row (top of the cells at y),
    // laid on a grid of cells from x0, blanks between them; trailing blanks cut.
    std::string row_chars(int page, int y, int x0, int colour) {
        std::string row(100, ' ');
        for (const pc::PageText& t : texts(page)) {
            if (t.y != y || t.vertical || t.colour != colour || (t.x - x0) % 8 != 0) continue;
            for (size_t i = 0; i < t.text.size(); ++i) {
                const size_t col = size_t((t.x - x0) / 8) + i;
                if (t.text[i] != ' ' && col < row.size()) row[col] = t.text[i];
            }
        }
        return row.substr(0, row.find_last_not_of(' ') + 1);
    }
    // Rows of column x (y0..y1) that hold `colour`.
    std::vector<int> rows_of(int colour, int x, int y0 = 0, int y1 = 349) {
        std::vector<int> r;
        for (int y = y0; y <= y1; ++y)
            if (pixel(x, y) == colour) r.push_back(y);
        return r;
    }

    telluxtest::Session run;
    PlotState state;
    DayRecord day;
    HourlyPlotMemory hours;
};

} // namespace plottest
