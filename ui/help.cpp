// The help screens: one topic at a time, the HOME help, the hot keys of a
// module, the small help menu of the modules and the observatory
// information screen. Each leaves the screen, the window, the cursor and
// the window style exactly as it found them.
#include "ui/help.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/fatal_exit.h"
#include "data/observatories.h"
#include "ui/help_texts.h"
#include "ui/toolkit.h"

namespace tellux {

namespace {

// Rows of the topics placed relative to the screen's height start here.
int row_base(const Tellux& t) { return t.screen_rows <= 25 ? 2 : 22; }

// Double horizontal, single vertical lines; black on light grey, or light
// grey on black when the user's background is black; white frames.
void set_help_look(Wind& w) {
    w.ulchar = 213;
    w.llchar = 212;
    w.urchar = 184;
    w.lrchar = 190;
    w.hchar = 205;
    w.vchar = 179;
    if (w.bkcolor != 0) {
        w.textcolor = 0;
        w.bkcolor = 7;
        w.bkborder = 7;
    } else {
        w.textcolor = 7;
        w.bkborder = 0;
    }
    w.fgborder = 15;
}

// What a help screen takes aside when it opens and puts back when it
// closes. Nothing is put back on the way out of the program: the exit
// screen must stay.
class HelpFrame {
public:
    explicit HelpFrame(Tellux& t) : t_(t) {
        wind_.reset(new (std::nothrow) Wind(t.wind));
        if (!wind_) fatal_exit(t, 119);
        set_help_look(t.wind);
        const pc::ConsoleInfo info = t.pc.console.info();
        left_ = info.win_left;
        top_ = info.win_top;
        right_ = info.win_right;
        bottom_ = info.win_bottom;
        x_ = info.cursor_x;
        y_ = info.cursor_y;
        screen_.reset(new (std::nothrow) ScreenSave);
        if (!screen_) fatal_exit(t, 116);
        save_screen(t, *screen_);
    }

    void restore_screen_only() { restore_screen(t_, *screen_); }

    // The screen, the window and cursor, and the user's window style.
    void put_back() {
        restore_screen(t_, *screen_);
        t_.pc.console.set_window(left_, top_, right_, bottom_);
        t_.pc.console.move_to(x_, y_);
        t_.wind = *wind_;
    }

    // As put_back, with the user's text colours for what is printed next.
    void close() {
        put_back();
        t_.pc.console.set_attribute(text_attr(t_));
        screen_.reset();
    }

private:
    Tellux& t_;
    std::unique_ptr<Wind> wind_;
    std::unique_ptr<ScreenSave> screen_;
    int left_ = 1, top_ = 1, right_ = 80, bottom_ = 25, x_ = 1, y_ = 1;
};

uint16_t read_help_key(Tellux& t) {
    const uint16_t key = read_key(t);
    if (key == keys::ALT_E) fatal_exit(t, 13);
    return key;
}

bool is_component_topic(const HelpTopic& topic) { return topic.type == 2 && topic.kind == 16; }

void draw_topic(Tellux& t, const HelpTopic& topic) {
    auto& con = t.pc.console;
    const int top = topic.top + (topic.from_base ? row_base(t) : 0);
    drop_shadow(t, topic.left, top, topic.shadow_width, topic.shadow_height, topic.shadow_columns,
                topic.shadow_rows);
    frame_window(t, topic.title, kHelpCaption, topic.left, top, topic.width, topic.height);
    con.print(topic.text);
    if (is_component_topic(topic)) {
        con.move_to(7, 1);
        con.set_foreground(10);
        con.print(kComponentKeyLetters);
        con.set_attribute(text_attr(t));
        con.move_to(52, 14);
    }
}

// Observatory n in text form: the eight labels down the left, the values
// beside them.
void draw_observatory_info(Tellux& t, int n) {
    auto& con = t.pc.console;
    const int T = row_base(t);
    drop_shadow(t, 12, 12, 53, 10, 2, 1);
    frame_window(t, kObservatoryInfoTitle, kHelpCaption, 12, T + 10, 54, 10);
    con.clear();
    for (int i = 0; i < kInfoLabelCount; ++i) con.printf("%s\r\n", info_label(i));
    const Observatory& obs = observatory(n);
    const char* values[5] = {obs.station_id, obs.location, obs.colatitude, obs.longitude, obs.elevation};
    for (int row = 1; row <= 5; ++row) {
        con.move_to(16, row);
        con.print(values[row - 1]);
    }
    con.move_to(16, 8);
    con.print(obs.comment);
}

// Observatory n in graphic form: a box over the graphics page (the plots'
// OBSERVATORY menu), in the drawing colour and the 8x8 font, until a key;
// the page under it is put back.
const char kGraphicInfoTop[] = "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD OBSERVATORY INFORMATION "
                               "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB";
const char kGraphicInfoSide[] = "\xBA                                                   \xBA";
const char kGraphicInfoBottom[] = "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD ESC to continue "
                                  "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC";
constexpr size_t kGraphicInfoImageBytes = 62000;

void show_observatory_info_graphic(Tellux& t, int n) {
    auto& g = t.pc.graphics;
    g.set_viewport(0, 0, 639, 349, true);
    pc::ImageBuffer kept = g.allocate_image(kGraphicInfoImageBytes);
    if (kept.empty()) fatal_exit(t, 120);
    g.get_image(94, 188, 532, 322, kept);
    g.set_viewport(104, 198, 532, 316, true);
    g.clear_viewport();
    g.set_viewport(94, 188, 519, 308, true);
    g.clear_viewport();
    // The box's lines reach a little below the cleared part, onto its shadow.
    g.set_viewport(94, 188, 532, 322, true);
    g.set_text_justify(pc::HorizontalJustify::left, pc::VerticalJustify::bottom);
    g.out_text_xy(0, 10, kGraphicInfoTop);
    for (int y = 18; y <= 114; y += 8) g.out_text_xy(0, y, kGraphicInfoSide);
    g.out_text_xy(0, 122, kGraphicInfoBottom);
    for (int i = 0; i < kInfoLabelCount; ++i) g.out_text_xy(8, 20 + 12 * i, info_label(i));
    const Observatory& obs = observatory(n);
    const char* values[5] = {obs.station_id, obs.location, obs.colatitude, obs.longitude, obs.elevation};
    for (int v = 1; v <= 5; ++v) g.out_text_xy(130, 8 + 12 * v, values[v - 1]);
    g.out_text_xy(130, 104, obs.comment);
    if (read_key(t) == keys::ALT_E) fatal_exit(t, 14);
    g.set_viewport(0, 0, 639, 349, true);
    g.put_image(94, 188, kept);
}

} // namespace

void help_screen(Tellux& t, int type, int kind) {
    // Type 14 is drawn on the graphics page; the text screen is not touched.
    if (type == 14) {
        if (kind >= 0 && kind < kObservatoryCount) show_observatory_info_graphic(t, kind);
        return;
    }
    const HelpTopic* topic = find_help_topic(type, kind);
    const bool info = type == 7 && kind >= 0 && kind < kObservatoryCount;
    if (!topic && !info) return;

    HelpFrame frame(t);
    uint16_t key = 0;
    do {
        set_help_look(t.wind);
        if (type == 0x3C00) {
            // Light grey on blue over the flow diagram.
            t.wind.textcolor = 7;
            t.wind.bkcolor = 1;
            t.wind.bkborder = 1;
        }
        if (info)
            draw_observatory_info(t, kind);
        else
            draw_topic(t, *topic);
        key = read_help_key(t);
        frame.put_back();
    } while (key != keys::ESC);
    frame.close();
}

void home_help(Tellux& t) {
    auto& con = t.pc.console;
    HelpFrame frame(t);
    for (;;) {
        frame.restore_screen_only();
        drop_shadow(t, 14, 7, 57, 9, 0, 0);
        frame_window(t, kHomeHelpTitle, kHelpCaption, 14, 7, 58, 9);
        con.print(kHomeHelpPage[0]);
        if (read_help_key(t) == keys::ESC) break;

        con.clear();
        drop_shadow(t, 14, 7, 57, 15, 0, 0);
        frame_window(t, kHomeHelpTitle, kHelpCaption, 14, 7, 58, 15);
        con.print(kHomeHelpPage[1]);
        if (read_help_key(t) == keys::ESC) break;

        con.clear();
        con.print(kHomeHelpPage[2]);
        if (read_help_key(t) == keys::ESC) break;
    }
    frame.close();
}

void hotkey_help(Tellux& t, int module) {
    auto& con = t.pc.console;
    HelpFrame frame(t);
    const int h = module == 4 ? 16 : 15;
    drop_shadow(t, 11, 6, 57, h, 0, 0);
    frame_window(t, kHotkeyTitle, kHelpCaption, 11, 6, 58, h);
    char text[2000];
    hotkey_text(module, text, sizeof text);
    for (;;) {
        con.print(text);
        if (read_help_key(t) == keys::ESC) break;
        con.clear();
    }
    frame.close();
}

int context_help(Tellux& t, int module) {
    auto& con = t.pc.console;

    // The letters of the module's entries, in order.
    const char* letters = "VODPSH";
    if (module == 4) letters = "VODPSCH";
    if (module == 12 || module == 13) letters = "VODPSRCH";
    const int n = int(std::strlen(letters));
    char entry[8][40];
    for (int i = 0; i < n; ++i)
        for (const ContextEntry& e : kContextEntries)
            if (e.letter == letters[i]) std::snprintf(entry[i], sizeof entry[i], "%s", e.text);
    std::snprintf(entry[0] + 9, sizeof entry[0] - 9, "%s", context_module_name(module));
    const int H = n + 1;

    HelpFrame frame(t);
    flush_keys(t);
    drop_shadow(t, 24, 6, 31, H, 0, 0);
    char title[40];
    std::snprintf(title, sizeof title, kContextTitleFormat, 24, 25);
    frame_window(t, title, kContextCaption, 25, 6, 31, H);
    t.wind.border = 0;
    frame_window(t, "", "", 26, 7, 29, H - 2);
    t.wind.border = 1;

    auto draw_normal = [&](int i) {
        con.move_to(1, i + 1);
        print_hot(t, entry[i], 1, 10, 112, 1);
    };
    auto draw_current = [&](int i) {
        con.move_to(1, i + 1);
        print_hot(t, entry[i], 1, 6, 7, 1);
    };
    for (int i = 0; i < n; ++i) draw_normal(i);
    draw_current(0);

    const bool plot = module == 12 || module == 13;
    auto act = [&](char letter) {
        switch (letter) {
        case 'V':
            switch (module) {
            case 3: help_screen(t, 15, 4); break;
            case 4: help_screen(t, 15, 1); break;
            case 5: help_screen(t, 15, 3); break;
            case 12: help_screen(t, 15, 0); break;
            case 13: help_screen(t, 15, 2); break;
            default: break;
            }
            break;
        case 'O': help_screen(t, 2, 2); break;
        case 'D': help_screen(t, 2, 1); break;
        case 'P': help_screen(t, 2, 9); break;
        case 'S': help_screen(t, 2, plot ? 17 : 10); break;
        case 'R': help_screen(t, 2, 18); break;
        case 'C': help_screen(t, 16, 16); break;
        case 'H': hotkey_help(t, module); break;
        default: break;
        }
    };

    int j = 0;
    uint16_t key = 0;
    for (;;) {
        key = read_help_key(t);
        if (key == keys::ESC) break;
        if (key == keys::UP) {
            draw_normal(j);
            j = j == 0 ? n - 1 : j - 1;
        } else if (key == keys::DOWN) {
            draw_normal(j);
            j = j == n - 1 ? 0 : j + 1;
        } else {
            const char letter =
                key == keys::ENTER ? letters[j] : char(std::toupper(static_cast<unsigned char>(key & 0xFF)));
            if (letter == 'F') break;
            // Only the letters this module lists do anything.
            if (letter != 0 && std::strchr(letters, letter)) act(letter);
            flush_keys(t);
        }
        draw_current(j);
    }
    frame.close();
    return key;
}

} // namespace tellux
