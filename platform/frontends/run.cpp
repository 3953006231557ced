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

// SIGTERM, SIGHUP and SIGINT end a scripted or window run as they end a
// terminal run: at the program's next look at the keyboard or the screen,
// unwinding so that its files are closed. They are taken from the start of
// run_program to the end of the process, so one that comes before the
// program starts ends it before its first screen, and one that comes after
// it ended (while the last screen, the screenshot, the printer's last job
// or the process's own end are under way) changes nothing: every ending by
// a signal has the status run_program gives. From the moment that status
// is known, a signal ends the process with it at once.
volatile std::sig_atomic_t g_end_requested = 0;
volatile std::sig_atomic_t g_exit_status = -1;
void on_end_signal(int) {
    if (g_exit_status >= 0) _exit(g_exit_status);
    g_end_requested = 1;
}

void take_end_signals() {
    g_end_requested = 0;
    g_exit_status = -1;
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction sa {};
        sa.sa_handler = on_end_signal;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
    // A file-size limit (ulimit -f) makes a write fail, as a full disk
    // does, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
}

void write_all(std::FILE* f, const std::string& s) {
    if (!s.empty()) std::fwrite(s.data(), 1, s.size(), f);
    std::fflush(f);
}

} // namespace

int run_program(const std::function<void(Machine&)>& program_main) {
    take_end_signals();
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
            // A signal while the keys are read ends the reading; the run
            // then ends at its first look at the keyboard.
            std::string typed;
            for (;;) {
                const int c = std::getchar();
                if (c != EOF) {
                    typed += char(c);
                } else if (std::ferror(stdin) && errno == EINTR && !g_end_requested) {
                    std::clearerr(stdin);   // another signal: read on
                } else {
                    break;
                }
            }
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
    {
        // The machine goes before the display is given back: its destruction
        // closes every file the program left open, with all that was written.
        Machine machine(config, *front, clock, printer);
        try {
            // A signal before the program began: it ends before its first screen.
            if (!g_end_requested) program_main(machine);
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
            screenshot_error = config.screenshot + ": cannot write it";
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
        std::fprintf(stderr, "%s: screenshot not written: %s\n", program_name().c_str(), screenshot_error.c_str());
    if (!internal_error.empty())
        std::fprintf(stderr, "%s: internal error: %s\n", program_name().c_str(), internal_error.c_str());
    const int status = internal_error.empty() && screenshot_error.empty() ? 0 : 1;
    std::fflush(stdout);
    g_exit_status = status;
    return status;
}

} // namespace pc
