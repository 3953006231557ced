// The entry helper: one PC per process, the program run on it, and every
// way the program ends turned into the same clean exit.
#include "pc/run.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cctype>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "terminal.h"
#include "terminal_keys.h"
#include "window.h"
#include "pc/headless.h"
#include "pc/pdf_printer.h"
#include "pc/screen_image.h"

namespace pc {

namespace {

// The running program's name as the size notice shows it ("TELLUX").
std::string program_name() {
    std::string name = program_invocation_short_name ? program_invocation_short_name : "";
    for (char& c : name) c = char(std::toupper(uint8_t(c)));
    return name.empty() ? "The program" : name;
}

// A scripted or window run ends on SIGTERM, SIGHUP or SIGINT as a terminal
// run does: at the program's next look at the keyboard or the screen,
// unwinding so that its files are closed.
volatile std::sig_atomic_t g_end_requested = 0;
void on_end_signal(int) { g_end_requested = 1; }

struct EndSignals {
    static constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
    struct sigaction saved[3];
    EndSignals() {
        g_end_requested = 0;
        for (size_t i = 0; i < 3; ++i) {
            struct sigaction sa {};
            sa.sa_handler = on_end_signal;
            sigemptyset(&sa.sa_mask);
            sigaction(kSignals[i], &sa, &saved[i]);
        }
    }
    ~EndSignals() {
        for (size_t i = 0; i < 3; ++i) sigaction(kSignals[i], &saved[i], nullptr);
    }
};

void write_all(std::FILE* f, const std::string& s) {
    if (!s.empty()) std::fwrite(s.data(), 1, s.size(), f);
    std::fflush(f);
}

} // namespace

int run_program(const std::function<void(Machine&)>& program_main) {
    std::string config_errors;
    const Config config = Config::from_environment(&config_errors);
    auto report_settings = [&] {
        if (!config_errors.empty()) std::fprintf(stderr, "TELLUX settings ignored:\n%s\n", config_errors.c_str());
    };

    std::unique_ptr<FrontEnd> front;
    if (config.display == "headless") {
        auto headless = std::make_unique<HeadlessFrontEnd>();
        // A scripted run: standard input holds the keys, typed as on a
        // terminal (term::decode_script). Each key is taken when the
        // program looks at the keyboard, and the run ends when the program
        // waits for a key and there is none left.
        if (!isatty(STDIN_FILENO)) {
            std::string typed;
            for (int c; (c = std::getchar()) != EOF;) typed += char(c);
            headless->type_script(typed);
        }
        headless->end_signal = &g_end_requested;
        // Nothing to show on, so nothing the graphics mode could miss: a
        // colour EGA, unless the text-only PC is asked for.
        headless->graphics = config.graphics != "none";
        front = std::move(headless);
    } else if (config.display == "window") {
        try {
            front = make_window_front_end(program_name(), config.graphics != "none", &g_end_requested);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", program_name().c_str(), e.what());
            report_settings();
            return 1;
        }
    } else {
        if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
            std::fprintf(stderr, "%s needs a terminal (or TELLUX_DISPLAY=headless).\n", program_name().c_str());
            report_settings();
            return 1;
        }
        try {
            front = make_terminal_front_end(program_name(), config.graphics);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", program_name().c_str(), e.what());
            report_settings();
            return 1;
        }
    }

    // Without a display nobody waits for the pauses: virtual time, starting now.
    RealClock real_clock;
    VirtualClock virtual_clock(std::time(nullptr));
    Clock& clock = config.display == "headless" ? static_cast<Clock&>(virtual_clock) : real_clock;
    // "pdf:<file>" prints on a virtual printer that writes the pages as a PDF.
    const bool pdf = config.printer.rfind("pdf:", 0) == 0;
    HostPrinterSink host_printer(pdf ? std::string() : config.printer);
    PdfPrinterSink pdf_printer(pdf ? config.printer.substr(4) : std::string());
    PrinterSink& printer = pdf ? static_cast<PrinterSink&>(pdf_printer) : host_printer;
    std::string standard_output;
    std::string standard_error;
    std::string internal_error;
    std::vector<std::string> printer_faults;
    std::string screenshot_error;
    std::unique_ptr<EndSignals> end_signals;
    if (config.display != "terminal") end_signals = std::make_unique<EndSignals>();
    {
        // The machine goes before the display is given back: its destruction
        // closes every file the program left open, with all that was written.
        Machine machine(config, *front, clock, printer);
        try {
            program_main(machine);
        } catch (const ProgramEnd& end) {
            if (end.why == ProgramEnd::Why::break_key) machine.write_stdout("^C\r\n");
        } catch (const std::exception& e) {
            internal_error = e.what();
        }
        // Without a display the last screen is shown as text, as it stood
        // when the program ended; its output follows, as on the PC.
        // A graphics screen shows as its texts.
        if (config.display == "headless")
            standard_output = machine.video_mode() == kModeEga640x350 ? page_text_dump(machine) : screen_dump(machine);
        if (!config.screenshot.empty() && !write_screenshot(machine, config.screenshot, &screenshot_error) &&
            screenshot_error.empty())
            screenshot_error = "cannot write it";
        standard_output += machine.standard_output;
        // What follows on the terminal (the notes on standard error, the
        // shell's prompt) starts a line of its own.
        if (!standard_output.empty() && standard_output.back() != '\n') standard_output += '\n';
        standard_error = machine.standard_error;
        for (const std::string& p : machine.dos.drive_problems())
            standard_error += program_name() + ": drive " + p + "\n";
        printer_faults = machine.printer.take_untold_faults();
    }
    front->restore();
    write_all(stdout, standard_output);
    write_all(stderr, standard_error);
    // The last job ends here; what no screen could show is said now.
    host_printer.close();
    pdf_printer.close();
    for (std::string f = printer.take_fault(); !f.empty(); f = printer.take_fault()) printer_faults.push_back(f);
    for (const std::string& f : printer_faults)
        std::fprintf(stderr, "%s: printer output lost: %s\n", program_name().c_str(), f.c_str());
    if (pdf && pdf_printer.unknown_sequences() > 0)
        std::fprintf(stderr, "%s: the PDF printer skipped %d printer control sequences it does not know\n",
                     program_name().c_str(), pdf_printer.unknown_sequences());
    report_settings();
    if (!screenshot_error.empty())
        std::fprintf(stderr, "%s: screenshot %s not written: %s\n", program_name().c_str(),
                     config.screenshot.c_str(), screenshot_error.c_str());
    if (!internal_error.empty()) {
        std::fprintf(stderr, "%s: internal error: %s\n", program_name().c_str(), internal_error.c_str());
        return 1;
    }
    return screenshot_error.empty() ? 0 : 1;
}

} // namespace pc
