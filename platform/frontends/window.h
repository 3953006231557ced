// The window front end: the PC's monitor as a window on the desktop (SDL2).
// It shows the text modes from the 8x14 and 8x8 fonts and the graphics mode
// through the palette, kept 4:3 and scaled sharply with the window, and
// brings the keys as BIOS key words.
#pragma once
#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/frontend.h"
#include "pc/screen_image.h"

namespace pc {

struct WindowOptions {
    std::string title = "TELLUX";
    bool graphics = true;        // counts as a colour EGA (TELLUX_GRAPHICS=none: not)
    // The window's first size; 0 x 0: the largest whole multiple of 640 x 480
    // the desktop holds.
    int width = 0, height = 0;
    // The time the blinking follows, in milliseconds (tests set their own).
    std::function<uint64_t()> now_ms;
    // Set by a signal handler when the program must end: it ends at its
    // next look at the keyboard or the screen.
    const volatile std::sig_atomic_t* end_signal = nullptr;
};

class WindowFrontEnd : public FrontEnd {
public:
    // Throws std::runtime_error when no window can be opened.
    explicit WindowFrontEnd(WindowOptions options = {});
    ~WindowFrontEnd() override;
    WindowFrontEnd(const WindowFrontEnd&) = delete;
    WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

    // Redraws only when what the monitor shows changed (the cells, cursor,
    // page, palette, blink phase or the window's size).
    void present(const Machine& m) override;
    // Waits for events without spinning: with a timeout only while something
    // blinks or a signal may come.
    void pump_input(Machine& m, bool wait) override;
    // A short beep; silent when there is no audio device.
    void bell() override;
    bool has_graphics() const override { return options_.graphics; }
    int tall_mode_rows() const override { return 43; }
    void restore() override;

    void toggle_full_screen();
    // The picture last drawn, at the PC's resolution.
    const ScreenImage& frame() const { return frame_; }
    // What the window shows now (0x00RRGGBB), width and height in pixels.
    std::vector<uint32_t> window_pixels(int* width, int* height) const;
    int redraws() const { return redraws_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    WindowOptions options_;
    ScreenImage frame_;
    int redraws_ = 0;
};

// The largest rectangle of the monitor's 4:3 shape inside an area of
// width x height pixels, centred: x, y, w, h.
struct Placement {
    int x = 0, y = 0, w = 0, h = 0;
};
Placement place_4_3(int width, int height);

// The front end run_program uses for TELLUX_DISPLAY=window.
std::unique_ptr<FrontEnd> make_window_front_end(const std::string& program_name, bool graphics,
                                                const volatile std::sig_atomic_t* end_signal);

} // namespace pc
