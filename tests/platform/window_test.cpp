// The window front end: its keys as a table, and the picture it draws into
// SDL's dummy video driver (an off-screen window), read back at a few pixels.
#include "../../platform/frontends/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "../../platform/frontends/terminal_keys.h"
#include "../../platform/frontends/window_keys.h"
#include "pc/headless.h"

namespace pc {
namespace {

SDL_Keysym keysym(SDL_Scancode scan, uint16_t mod = KMOD_NONE) {
    SDL_Keysym k{};
    k.scancode = scan;
    k.sym = SDL_GetKeyFromScancode(scan);
    k.mod = mod;
    return k;
}

constexpr uint16_t kNone = 0xFFFF;   // the key gives no word (text follows, or nothing)

TEST(WindowKeys, KeysPressedGiveTheTerminalsWords) {
    struct Case {
        SDL_Scancode scan;
        uint16_t mod;
        uint16_t word;
    };
    const Case cases[] = {
        {SDL_SCANCODE_UP, KMOD_NONE, key::kUp},
        {SDL_SCANCODE_DOWN, KMOD_NONE, key::kDown},
        {SDL_SCANCODE_LEFT, KMOD_NONE, key::kLeft},
        {SDL_SCANCODE_RIGHT, KMOD_NONE, key::kRight},
        {SDL_SCANCODE_HOME, KMOD_NONE, key::kHome},
        {SDL_SCANCODE_END, KMOD_NONE, key::kEnd},
        {SDL_SCANCODE_PAGEUP, KMOD_NONE, key::kPgUp},
        {SDL_SCANCODE_PAGEDOWN, KMOD_NONE, key::kPgDn},
        {SDL_SCANCODE_INSERT, KMOD_NONE, key::kIns},
        {SDL_SCANCODE_DELETE, KMOD_NONE, key::kDel},
        {SDL_SCANCODE_RETURN, KMOD_NONE, key::kEnter},
        {SDL_SCANCODE_KP_ENTER, KMOD_NONE, key::kEnter},
        {SDL_SCANCODE_ESCAPE, KMOD_NONE, key::kEsc},
        {SDL_SCANCODE_BACKSPACE, KMOD_NONE, key::kBackspace},
        {SDL_SCANCODE_TAB, KMOD_NONE, key::kTab},
        {SDL_SCANCODE_TAB, KMOD_LSHIFT, 0x0F00},
        {SDL_SCANCODE_F1, KMOD_NONE, key::kF1},
        {SDL_SCANCODE_F2, KMOD_NONE, 0x3C00},
        {SDL_SCANCODE_F10, KMOD_NONE, 0x4400},
        {SDL_SCANCODE_F1, KMOD_LSHIFT, 0x5400},
        {SDL_SCANCODE_F1, KMOD_LCTRL, 0x5E00},
        {SDL_SCANCODE_F1, KMOD_LALT, 0x6800},
        {SDL_SCANCODE_UP, KMOD_LSHIFT, key::kUp},     // shifted cursor keys are the plain ones
        {SDL_SCANCODE_UP, KMOD_LCTRL, 0x8D00},
        {SDL_SCANCODE_RIGHT, KMOD_RALT, 0x9D00},
        // ALT+letter and digit by the key's place on the US layout; Shift or Caps Lock change nothing.
        {SDL_SCANCODE_E, KMOD_LALT, 0x1200},
        {SDL_SCANCODE_E, KMOD_LALT | KMOD_LSHIFT, 0x1200},
        {SDL_SCANCODE_E, KMOD_LALT | KMOD_CAPS, 0x1200},
        {SDL_SCANCODE_A, KMOD_RALT, 0x1E00},
        {SDL_SCANCODE_1, KMOD_LALT, 0x7800},
        {SDL_SCANCODE_A, KMOD_LCTRL, 0x1E01},
        {SDL_SCANCODE_C, KMOD_LCTRL, term::kBreakWord},
        {SDL_SCANCODE_C, KMOD_RCTRL | KMOD_LSHIFT, term::kBreakWord},
        {SDL_SCANCODE_PAUSE, KMOD_LCTRL, term::kBreakWord},   // Ctrl-Break
        {SDL_SCANCODE_PAUSE, KMOD_NONE, kNone},
        // The keypad: with NumLock off its keys are the cursor keys; on, it types digits.
        {SDL_SCANCODE_KP_8, KMOD_NONE, key::kUp},
        {SDL_SCANCODE_KP_7, KMOD_NONE, key::kHome},
        {SDL_SCANCODE_KP_9, KMOD_NONE, key::kPgUp},
        {SDL_SCANCODE_KP_1, KMOD_NONE, key::kEnd},
        {SDL_SCANCODE_KP_3, KMOD_NONE, key::kPgDn},
        {SDL_SCANCODE_KP_5, KMOD_NONE, 0x4C00},
        {SDL_SCANCODE_KP_0, KMOD_NONE, key::kIns},
        {SDL_SCANCODE_KP_PERIOD, KMOD_NONE, key::kDel},
        {SDL_SCANCODE_KP_8, KMOD_NUM, kNone},
        // Keys that type: the text brings them.
        {SDL_SCANCODE_A, KMOD_NONE, kNone},
        {SDL_SCANCODE_A, KMOD_LSHIFT, kNone},
        {SDL_SCANCODE_SPACE, KMOD_NONE, kNone},
        {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, kNone},
    };
    for (const Case& c : cases) {
        win::KeyDecoder keys;
        const std::optional<uint16_t> word = keys.key_down(keysym(c.scan, c.mod));
        EXPECT_EQ(word.value_or(kNone), c.word)
            << SDL_GetScancodeName(c.scan) << " mod " << std::hex << c.mod;
    }
}

TEST(WindowKeys, TextGivesCharactersWithTheirUsScanCodes) {
    struct Case {
        const char* text;
        std::vector<uint16_t> words;
    };
    const Case cases[] = {
        {"a", {0x1E61}},
        {"A", {0x1E41}},       // Shift or Caps Lock: the desktop's text says which
        {"l", {0x266C}},
        {" ", {0x3920}},
        {"5", {0x0635}},
        {"+-", {0x0D2B, 0x0C2D}},
        {"\xC3\xA9", {0x0082}},            // é is 130 in code page 437, typed without a scan code
        {"\xE2\x94\x80", {0x00C4}},        // a box-drawing line, 196
        {"\xE2\x82\xAC", {}},              // the euro sign: not in code page 437
        {"\xFF" "b", {0x3062}},            // a broken byte is skipped
    };
    for (const Case& c : cases) {
        win::KeyDecoder keys;
        EXPECT_EQ(keys.text(c.text), c.words) << c.text;
    }
}

// The desktop may send text for ALT-E or Ctrl-A as well; the key's word is
// all the program gets. A key pressed after that types again.
TEST(WindowKeys, TextOfAKeyThatGaveAWordIsDropped) {
    win::KeyDecoder keys;
    EXPECT_EQ(keys.key_down(keysym(SDL_SCANCODE_E, KMOD_LALT)), std::optional<uint16_t>(0x1200));
    EXPECT_TRUE(keys.text("e").empty());
    EXPECT_EQ(keys.key_down(keysym(SDL_SCANCODE_E)), std::nullopt);
    EXPECT_EQ(keys.text("e"), std::vector<uint16_t>{0x1265});
    // No text came for the ALT key: the next key's text is not lost.
    EXPECT_EQ(keys.key_down(keysym(SDL_SCANCODE_X, KMOD_LALT)), std::optional<uint16_t>(0x2D00));
    EXPECT_EQ(keys.key_down(keysym(SDL_SCANCODE_Y)), std::nullopt);
    EXPECT_EQ(keys.text("y"), std::vector<uint16_t>{0x1579});
}

TEST(WindowPlacement, FourToThreeCentredInAnyWindow) {
    struct Case {
        int w, h;
        Placement p;
    };
    for (const Case& c : {Case{1280, 960, {0, 0, 1280, 960}}, Case{1280, 1024, {0, 32, 1280, 960}},
                          Case{1920, 1080, {240, 0, 1440, 1080}}, Case{641, 480, {0, 0, 640, 480}},
                          Case{100, 1000, {0, 462, 100, 75}}}) {
        const Placement p = place_4_3(c.w, c.h);
        EXPECT_EQ(p.x, c.p.x) << c.w << "x" << c.h;
        EXPECT_EQ(p.y, c.p.y) << c.w << "x" << c.h;
        EXPECT_EQ(p.w, c.p.w) << c.w << "x" << c.h;
        EXPECT_EQ(p.h, c.p.h) << c.w << "x" << c.h;
    }
}

// Without a desktop there is no window: not one nobody sees, waiting for keys.
TEST(WindowFrontEnd, NoDesktopNoWindow) {
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
        unsetenv(name);
    }
    try {
        WindowFrontEnd window(WindowOptions{});
        // A machine with a display of its own (the Linux console's): it must be a real one.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        EXPECT_NE(driver, "offscreen");
        EXPECT_NE(driver, "dummy");
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot open a window"), std::string::npos) << e.what();
    }
    for (const Saved& v : saved)
        if (v.value) setenv(v.name, v.value->c_str(), 1);
}

// A machine shown in an off-screen window of 1280 x 1024: the picture is
// 1280 x 960, 32 lines down; a PC pixel is 2 window pixels wide and 960/350
// high.
class WindowScreen : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);   // no audio device: the bell is silent
        WindowOptions options;
        options.width = 1280;
        options.height = 1024;
        options.now_ms = [this] { return now_ms; };
        window = std::make_unique<WindowFrontEnd>(options);
        machine = std::make_unique<Machine>(pc.config, *window, pc.clock, pc.printer);
    }
    void TearDown() override {
        machine.reset();
        window.reset();
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
    }
    // The window's pixel at the middle of the PC's pixel (x, y).
    uint32_t shown(int x, int y) {
        int w = 0, h = 0;
        const std::vector<uint32_t> pixels = window->window_pixels(&w, &h);
        EXPECT_EQ(w, 1280);
        EXPECT_EQ(h, 1024);
        const int wx = x * 2 + 1, wy = 32 + int((y + 0.5) * 960 / 350);
        return pixels[size_t(wy) * size_t(w) + size_t(wx)];
    }
    uint64_t now_ms = 0;
    TestPc pc;
    std::unique_ptr<WindowFrontEnd> window;
    std::unique_ptr<Machine> machine;
};

TEST_F(WindowScreen, TextCellAndCursorAsTheMonitorShowsThem) {
    Machine& m = *machine;
    m.text.set(3, 2, {0xDB, 0x4E});   // a full block, yellow on red
    m.text.set(5, 3, {' ', 0x1C});
    m.text.cursor_col = 5;
    m.text.cursor_row = 3;
    window->present(m);
    EXPECT_EQ(shown(16, 14), 0xFFFF55u);
    EXPECT_EQ(shown(23, 27), 0xFFFF55u);
    EXPECT_EQ(shown(24, 14), 0x000000u);   // the cell beside it: blank in attribute 7
    EXPECT_EQ(shown(0, 0), 0x000000u);
    // The underline cursor on lines 11 and 12 of its cell, in the cell's colour.
    EXPECT_EQ(shown(33, 28 + 11), 0xFF5555u);
    EXPECT_EQ(shown(33, 28 + 12), 0xFF5555u);
    EXPECT_EQ(shown(33, 28 + 10), 0x0000AAu);
    // Half a cursor blink later it is off.
    now_ms = 140;
    window->present(m);
    EXPECT_EQ(shown(33, 28 + 11), 0x0000AAu);
    // The letterbox above the picture stays black.
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = window->window_pixels(&w, &h);
    EXPECT_EQ(pixels[size_t(16) * size_t(w) + 40], 0x000000u);
}

TEST_F(WindowScreen, GraphicsPageThroughThePalette) {
    Machine& m = *machine;
    m.set_video_mode(kModeEga640x350);
    for (int x = 100; x < 110; ++x) m.ega.set_pixel(1, x, 200, 4);
    m.ega.visual_page = 1;
    window->present(m);
    EXPECT_EQ(shown(105, 200), 0xAA0000u);
    EXPECT_EQ(shown(105, 201), 0x000000u);
    m.ega.palette[4] = 0x3E;   // yellow
    window->present(m);
    EXPECT_EQ(shown(105, 200), 0xFFFF55u);
}

// Only a change of what the monitor shows draws again.
TEST_F(WindowScreen, RedrawsOnlyWhenTheScreenChanged) {
    Machine& m = *machine;
    m.text.cursor_start = 0x20;   // nothing blinks
    window->present(m);
    const int first = window->redraws();
    window->present(m);
    now_ms = 10000;
    window->present(m);
    EXPECT_EQ(window->redraws(), first);
    m.text.set(1, 1, {'A', 7});
    window->present(m);
    EXPECT_EQ(window->redraws(), first + 1);
    m.text.set(1, 1, {'A', 7});   // written again, the same
    window->present(m);
    EXPECT_EQ(window->redraws(), first + 1);

    m.set_video_mode(kModeEga640x350);
    window->present(m);
    const int graphics = window->redraws();
    EXPECT_EQ(graphics, first + 2);
    m.ega.set_pixel(1, 5, 5, 15);   // on the hidden page
    window->present(m);
    EXPECT_EQ(window->redraws(), graphics);
    m.ega.visual_page = 1;          // the flip
    window->present(m);
    EXPECT_EQ(window->redraws(), graphics + 1);

    // The pointer crossing the window draws nothing; a window uncovered draws again.
    window->pump_input(m, false);   // what the window's opening left
    window->present(m);
    const int settled = window->redraws();
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_ENTER;
    SDL_PushEvent(&e);
    window->pump_input(m, false);
    window->present(m);
    EXPECT_EQ(window->redraws(), settled);
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&e);
    window->pump_input(m, false);
    window->present(m);
    EXPECT_EQ(window->redraws(), settled + 1);
}

TEST_F(WindowScreen, KeysAndTheCloseButtonReachTheProgram) {
    Machine& m = *machine;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym = keysym(SDL_SCANCODE_F1);
    SDL_PushEvent(&e);
    e.key.keysym = keysym(SDL_SCANCODE_E, KMOD_LALT);
    SDL_PushEvent(&e);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "e");   // the desktop's text for ALT-E
    SDL_PushEvent(&text);
    e.key.keysym = keysym(SDL_SCANCODE_L, KMOD_LSHIFT);
    SDL_PushEvent(&e);
    std::snprintf(text.text.text, sizeof text.text.text, "L");
    SDL_PushEvent(&text);
    window->pump_input(m, true);
    EXPECT_EQ(m.keyboard.read(), key::kF1);
    EXPECT_EQ(m.keyboard.read(), 0x1200);
    EXPECT_EQ(m.keyboard.read(), 0x264C);
    EXPECT_EQ(m.keyboard.queued(), 0u);

    m.bell();   // no audio device: nothing happens, nothing fails

    e.key.keysym = keysym(SDL_SCANCODE_C, KMOD_LCTRL);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    try {
        window->pump_input(m, false);
        FAIL() << "Ctrl-C did not end the program";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.why, ProgramEnd::Why::break_key);
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    try {
        window->pump_input(m, true);
        FAIL() << "closing the window did not end the program";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.why, ProgramEnd::Why::break_key);
    }
}

} // namespace
} // namespace pc
