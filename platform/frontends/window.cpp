// The window front end (SDL2).
#include "window.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "pc/machine.h"
#include "terminal_keys.h"
#include "window_keys.h"

namespace pc {

namespace {

// The libraries under SDL talk on standard error when they look for what
// is not there (ALSA without a sound card, Wayland without XDG_RUNTIME_DIR):
// while SDL starts a device that is sent nowhere; SDL's own error, which
// says what counts, is told by us.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

// The BIOS's beep: the timer's 1193182 Hz divided by 1331, a fifth of a second.
constexpr int kBeepHz = 896, kBeepMs = 200, kAudioRate = 44100;
// A signal is noticed this soon while the program waits for a key.
constexpr int kSignalCheckMs = 250;

// A square wave of 44100 * 200 / 1000 = 8820 samples, of which the first and last 88 form the
// ramps.
std::vector<int16_t> beep_samples() {
    const int n = kAudioRate * kBeepMs / 1000, fade = kAudioRate / 500;   // 2 ms in and out, no clicks
    std::vector<int16_t> s(size_t(n), 0);
    // Whole samples: 44100 / 896 gives 49, so the tone is really 900 Hz, with 24 samples high and
    // 25 low in each period.
    const int period = kAudioRate / kBeepHz;
    for (int i = 0; i < n; ++i) {
        // The distance to the nearer end, capped at the fade length: sample 0 has level 0, sample
        // 44 has 4000 * 44 / 88 = 2000, and from sample 88 the level is 4000 until the tail falls
        // back to 0.
        const int ramp = std::min({i, n - 1 - i, fade});
        const int level = 4000 * ramp / fade;
        s[size_t(i)] = int16_t((i % period) < period / 2 ? level : -level);
    }
    return s;
}

} // namespace

// 1920 x 1080 is too wide (5760 > 4320), so the height rules: 1440 x 1080 at x 240. 800 x 800 is
// too tall (2400 <= 3200), so the width rules: 800 x 600 at y 100. The products are 64 bits wide
// so that large sizes cannot overflow.
Placement place_4_3(int width, int height) {
    Placement p;
    // As wide as the area allows, unless that is too tall for it.
    if (int64_t(width) * 3 <= int64_t(height) * 4) {
        p.w = width;
        p.h = int(int64_t(width) * 3 / 4);
    } else {
        p.h = height;
        p.w = int(int64_t(height) * 4 / 3);
    }
    p.x = (width - p.w) / 2;
    p.y = (height - p.h) / 2;
    return p;
}

// The SDL handles, and a copy of what was drawn last for present to compare with. The handles are
// raw pointers that nothing frees but restore().
struct WindowFrontEnd::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texture_height = 0;
    win::KeyDecoder keys;
    SDL_AudioDeviceID audio = 0;
    bool audio_tried = false;
    // Tells restore() whether SDL still has to be shut down, so that a second call does nothing.
    bool video_up = false;

    // What the window shows, to redraw only when that changes.
    bool dirty = true;
    // -1 differs from a real mode, which makes the first present draw.
    int mode = -1, rows = 0;
    int cursor_col = 0, cursor_row = 0;
    uint8_t cursor_start = 0, cursor_end = 0;
    BlinkPhase phase;
    std::array<uint8_t, 16> palette{};
    // Start values meant to match no real counter or page, so the first look goes on to compare
    // the contents.
    uint64_t text_generation = ~uint64_t(0), ega_generation = ~uint64_t(0);
    int visual_page = -1;
    std::vector<Cell> cells;
    std::vector<uint8_t> page;   // the visual page's four planes

    // Whether the visible content differs from what was drawn; remembers it.
    bool content_changed(const Machine& m) {
        // Two steps: an unchanged generation answers at once, and a changed one leads to comparing
        // the contents, since a write may have stored what was there already. Each mode has its
        // own memory, and the other one's stays as it was.
        if (m.video_mode() == kModeEga640x350) {
            if (m.ega.generation == ega_generation && m.ega.visual_page == visual_page) return false;
            ega_generation = m.ega.generation;
            visual_page = m.ega.visual_page;
            // Drawing on the hidden page changes nothing on the screen.
            std::vector<uint8_t> now(size_t(EgaSurface::kPlaneBytes) * 4);
            // The planes lie one after another, plane p at p * kPlaneBytes, so a single comparison
            // covers the whole page.
            for (int p = 0; p < 4; ++p)
                std::memcpy(now.data() + size_t(p) * EgaSurface::kPlaneBytes, m.ega.plane(visual_page, p),
                            EgaSurface::kPlaneBytes);
            if (now == page) return false;
            page = std::move(now);
            return true;
        }
        if (m.text.generation == text_generation) return false;
        text_generation = m.text.generation;
        if (m.text.cells() == cells) return false;
        cells = m.text.cells();
        return true;
    }

    // Asks for the output size each time, so a resized window needs no more than a redraw. The
    // clearing paints the black bars beside or above the 4:3 picture. The texture must exist by
    // now.
    void draw() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        const Placement p = place_4_3(w, h);
        const SDL_Rect dst{p.x, p.y, p.w, p.h};
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &dst);
        SDL_RenderPresent(renderer);
    }
};

WindowFrontEnd::WindowFrontEnd(WindowOptions options) : impl_(std::make_unique<Impl>()), options_(std::move(options)) {
    if (!options_.now_ms) options_.now_ms = [] { return uint64_t(SDL_GetTicks64()); };
    // Signals are the entry helper's; the screen saver is the user's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    int video = 0;
    {
        QuietStandardError quiet;
        video = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (video != 0) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    Impl& s = *impl_;
    s.video_up = true;
    // Without a desktop SDL falls back on its drivers that show nothing: a
    // window nobody sees would wait for keys for ever. They serve only when
    // asked for by name (SDL_VIDEODRIVER, as the tests do).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        restore();
        throw std::runtime_error("cannot open a window: no desktop to show it on (DISPLAY and WAYLAND_DISPLAY unset)");
    }
    int w = options_.width, h = options_.height;
    if (w <= 0 || h <= 0) {
        SDL_Rect desk{0, 0, 640, 480};
        SDL_GetDisplayUsableBounds(0, &desk);
        const int k = std::max(1, std::min(desk.w / 640, desk.h / 480));
        w = 640 * k;
        h = 480 * k;
    }
    s.window = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                SDL_WINDOW_RESIZABLE);
    if (s.window) {
        s.renderer = SDL_CreateRenderer(s.window, -1, 0);
        if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!s.window || !s.renderer) {
        const std::string why = SDL_GetError();
        restore();
        throw std::runtime_error("cannot open a window: " + why);
    }
    SDL_SetWindowMinimumSize(s.window, 320, 240);
    SDL_StartTextInput();
}

WindowFrontEnd::~WindowFrontEnd() { restore(); }

// May be called more than once: each handle and flag is cleared after use, so the destructor finds
// nothing left to do after an earlier call. The texture goes before its renderer and the renderer
// before its window. Afterwards present returns without drawing and bell may open the audio again.
void WindowFrontEnd::restore() {
    Impl& s = *impl_;
    if (s.audio) SDL_CloseAudioDevice(s.audio);
    s.audio = 0;
    if (s.audio_tried) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.audio_tried = false;
    if (s.texture) SDL_DestroyTexture(s.texture);
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    if (s.window) SDL_DestroyWindow(s.window);
    s.texture = nullptr;
    s.renderer = nullptr;
    s.window = nullptr;
    if (s.video_up) {
        // SDL_Quit shuts down all of SDL, including subsystems that other code in the process may
        // have started.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
    }
    s.video_up = false;
}

// The signal is looked at even when there is nothing to redraw, so a program that only writes to
// the screen can be ended too.
void WindowFrontEnd::present(const Machine& m) {
    if (options_.end_signal && *options_.end_signal) throw ProgramEnd{ProgramEnd::Why::signal};
    Impl& s = *impl_;
    if (!s.renderer) return;
    const TextScreen& t = m.text;
    // Without blinking the phase is the default one, so the passing of time alone causes no
    // redraw.
    const BlinkPhase phase = screen_blinks(m) ? blink_phase_at(options_.now_ms()) : BlinkPhase{};
    // Called in a statement of its own: behind an || it could be skipped, and what it remembers
    // would fall behind the screen.
    bool changed = s.content_changed(m);   // first: it remembers what it saw
    changed = changed || s.dirty || s.mode != m.video_mode() || s.rows != t.rows();
    if (m.video_mode() == kModeEga640x350) {
        // The palette counts only in the graphics mode, the cursor and the blink phase only in the
        // others, so a cursor moved in graphics mode draws nothing.
        changed = changed || s.palette != m.ega.palette;
    } else {
        changed = changed || s.cursor_col != t.cursor_col || s.cursor_row != t.cursor_row ||
                  s.cursor_start != t.cursor_start || s.cursor_end != t.cursor_end ||
                  s.phase.characters_shown != phase.characters_shown || s.phase.cursor_shown != phase.cursor_shown;
    }
    if (!changed) return;
    s.dirty = false;
    s.mode = m.video_mode();
    s.rows = t.rows();
    s.cursor_col = t.cursor_col;
    s.cursor_row = t.cursor_row;
    s.cursor_start = t.cursor_start;
    s.cursor_end = t.cursor_end;
    s.phase = phase;
    s.palette = m.ega.palette;

    render_screen(m, phase, frame_);
    // A texture cannot change its size, so a picture of another height needs a new one. Otherwise
    // the texture is used again.
    if (!s.texture || s.texture_height != frame_.height) {
        if (s.texture) SDL_DestroyTexture(s.texture);
        s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, frame_.width,
                                      frame_.height);
        s.texture_height = frame_.height;
        if (!s.texture) return;
    }
    // The pitch is in bytes, and a pixel takes four of them in this format although its top byte
    // is unused.
    SDL_UpdateTexture(s.texture, nullptr, frame_.pixels.data(), frame_.width * 4);
    s.draw();
    ++redraws_;
}

// First handles what is waiting, then, if asked to wait, sleeps until a key word is queued. The
// end of the program leaves as a ProgramEnd exception, thrown from the event handler or the signal
// check.
void WindowFrontEnd::pump_input(Machine& m, bool wait) {
    Impl& s = *impl_;
    auto handle = [&](const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
            // Closing the window is Ctrl-Break: the program ends as under DOS.
            throw ProgramEnd{ProgramEnd::Why::break_key};
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                throw ProgramEnd{ProgramEnd::Why::break_key};
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                s.dirty = true;   // the picture is gone or has a new size: draw again
                break;
            default:
                break;   // the pointer coming and going, the focus: nothing to draw
            }
            break;
        case SDL_KEYDOWN:
            // Taken before the decoder sees it, so F11 never reaches the program.
            if (e.key.keysym.scancode == SDL_SCANCODE_F11) {
                toggle_full_screen();
                break;
            }
            // No word here means that the key makes none or that its character follows as
            // SDL_TEXTINPUT. For ALT or Ctrl with a letter the decoder gives the word now and
            // drops the text that may follow, so one press does not count twice.
            if (std::optional<uint16_t> word = s.keys.key_down(e.key.keysym)) {
                if (*word == term::kBreakWord) throw ProgramEnd{ProgramEnd::Why::break_key};
                m.keyboard.push(*word);
            }
            break;
        case SDL_TEXTINPUT:
            // One event may carry several characters, each of which becomes a key word of its own.
            for (uint16_t word : s.keys.text(e.text.text)) m.keyboard.push(word);
            break;
        default:
            break;
        }
    };
    auto check_signal = [&] {
        if (options_.end_signal && *options_.end_signal) throw ProgramEnd{ProgramEnd::Why::signal};
    };
    check_signal();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    // Events that make no key, such as a resize or a lone Shift, lead back here, and present then
    // shows any change before the next sleep.
    while (wait && m.keyboard.queued() == 0) {
        present(m);
        // Sleep until the next event, or until the blinking changes the
        // picture, or long enough to notice a signal.
        int timeout_ms = -1;
        // The time to the next blink boundary, plus 1 ms to land behind it. If kCursorBlinkMs were
        // 100 and the clock stood at 230, this would give 100 - 30 + 1 = 71, waking at 301.
        if (screen_blinks(m)) timeout_ms = int(kCursorBlinkMs - options_.now_ms() % kCursorBlinkMs) + 1;
        // A signal puts no event in SDL's queue, so the sleep is cut into pieces after which the
        // flag is looked at. Without a flag and without blinking the time-out stays -1 and the
        // wait has no limit.
        if (options_.end_signal) timeout_ms = timeout_ms < 0 ? kSignalCheckMs : std::min(timeout_ms, kSignalCheckMs);
        const int got = timeout_ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout_ms);
        if (got) {
            handle(e);
            while (SDL_PollEvent(&e)) handle(e);
        }
        check_signal();
    }
}

void WindowFrontEnd::bell() {
    Impl& s = *impl_;
    if (!s.audio_tried) {
        s.audio_tried = true;
        QuietStandardError quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec want{};
            want.freq = kAudioRate;
            want.format = AUDIO_S16SYS;
            want.channels = 1;
            want.samples = 1024;
            s.audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        }
    }
    if (!s.audio) return;   // no sound here: the bell is silent
    if (SDL_GetQueuedAudioSize(s.audio) > 0) return;   // still beeping
    static const std::vector<int16_t> samples = beep_samples();
    SDL_QueueAudio(s.audio, samples.data(), Uint32(samples.size() * sizeof(int16_t)));
    SDL_PauseAudioDevice(s.audio, 0);
}

void WindowFrontEnd::toggle_full_screen() {
    Impl& s = *impl_;
    if (!s.window) return;
    const bool full = SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The desktop kind of full screen keeps the monitor's resolution, and draw scales the picture
    // to it.
    SDL_SetWindowFullscreen(s.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    s.dirty = true;
}

// After restore() there is no renderer, and the result is an empty vector with width and height 0.
std::vector<uint32_t> WindowFrontEnd::window_pixels(int* width, int* height) const {
    const Impl& s = *impl_;
    int w = 0, h = 0;
    if (s.renderer) SDL_GetRendererOutputSize(s.renderer, &w, &h);
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    if (w > 0 && h > 0)
        SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), w * 4);
    // The format leaves the top byte undefined, so it is cleared to let pixels be compared as
    // plain numbers.
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    if (width) *width = w;
    if (height) *height = h;
    return pixels;
}

// The flag behind end_signal is kept as a pointer and must outlive the front end. The size and the
// clock stay at their defaults, so the constructor fits the window to the desktop and uses SDL's
// ticks.
std::unique_ptr<FrontEnd> make_window_front_end(const std::string& program_name, bool graphics,
                                                const volatile std::sig_atomic_t* end_signal) {
    WindowOptions options;
    options.title = program_name;
    options.graphics = graphics;
    options.end_signal = end_signal;
    return std::make_unique<WindowFrontEnd>(options);
}

} // namespace pc
