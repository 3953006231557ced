// The headless front end and the test machine built on it.
#include "pc/headless.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "script_keys.h"
#include "pc/cp437.h"

namespace pc {

void HeadlessFrontEnd::type(const std::string& text) {
    for (char c : text) press(key::from_ascii(uint8_t(c)));
}

void HeadlessFrontEnd::type_script(std::string_view bytes) {
    for (uint16_t word : term::decode_script(bytes)) press(word);
}

void HeadlessFrontEnd::present(const Machine& m) {
    ++presents;
    if (on_present) on_present(m);
    if (end_signal && *end_signal) throw ProgramEnd{ProgramEnd::Why::signal};
}

// Every call is one look at the keyboard for the key at the head of the
// script; a key held back for N looks arrives on the look after them. A
// blocking read waits the remaining looks out.
void HeadlessFrontEnd::pump_input(Machine& m, bool wait) {
    if (end_signal && *end_signal) throw ProgramEnd{ProgramEnd::Why::signal};
    if (script.empty()) {
        if (!wait && (idle_poll_limit == 0 || ++idle_polls < idle_poll_limit)) return;
        script_done = true;
        throw ProgramEnd{ProgramEnd::Why::script_done};
    }
    idle_polls = 0;
    ScriptKey& head = script.front();
    if (head.after_polls > 0 && !wait) {
        --head.after_polls;
        return;
    }
    const uint16_t word = head.word;
    script.pop_front();
    if (word == key::kCtrlBreak) throw ProgramEnd{ProgramEnd::Why::break_key};
    m.keyboard.push(word);
}

std::string screen_row(const Machine& m, int row) {
    return screen_text(m, 1, row, TextScreen::kColumns);
}

std::string screen_text(const Machine& m, int col, int row, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += char(m.text.at(col + i, row).ch);
    return out;
}

uint8_t screen_attr(const Machine& m, int col, int row) { return m.text.at(col, row).attr; }

std::string screen_dump(const Machine& m) {
    std::string out;
    for (int row = 1; row <= m.text.rows(); ++row) {
        std::string line = screen_row(m, row);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\0')) line.pop_back();
        out += cp437_to_utf8(line);
        out += '\n';
    }
    return out;
}

std::string page_text_dump(const Machine& m) {
    // The cells of the library's 8x8 font: 80 x 44 (the last row 6 lines high).
    constexpr int kCellHeight = 8, kRows = (EgaSurface::kHeight + kCellHeight - 1) / kCellHeight;
    std::vector<std::string> rows(kRows, std::string(TextScreen::kColumns, ' '));
    for (const PageText& t : m.ega.texts[size_t(m.ega.visual_page & 1)]) {
        const int side = 8 * std::max(1, t.size);
        const int mid_x = t.x + side / 2, mid_y = t.y + side / 2;   // of the first character
        if (mid_x < 0 || mid_y < 0) continue;
        // A text written upwards stands in its column so that it reads down
        // the dump ("306", not "603"), over the rows it fills, its arrows
        // turned as it shows them.
        const int n = int(t.text.size());
        for (int i = 0; i < n; ++i) {
            char c = t.text[size_t(i)];
            if (c == ' ') continue;   // blanks are transparent
            const int col = (t.vertical ? mid_x : mid_x + side * i) / 8;
            const int row = t.vertical ? (mid_y - side * (n - 1 - i)) / kCellHeight : mid_y / kCellHeight;
            if (col >= TextScreen::kColumns || row < 0 || row >= kRows) continue;
            if (t.vertical) c = c == '<' ? 'v' : c == '>' ? '^' : c == '-' ? '|' : c == '|' ? '-' : c;
            rows[size_t(row)][size_t(col)] = c;
        }
    }
    std::string out;
    for (std::string& line : rows) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\0')) line.pop_back();
        out += cp437_to_utf8(line);
        out += '\n';
    }
    return out;
}

TestPc::TestPc() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tellux-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
    root_ = pattern;
    config.display = "headless";
    config.printer.clear();
    make_drive('C');
}

TestPc::~TestPc() {
    machine_.reset();
    printer_sink.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::filesystem::path TestPc::dir(char drive) const {
    auto it = config.drives.find(drive);
    return it == config.drives.end() ? std::filesystem::path() : std::filesystem::path(it->second.host_dir);
}

void TestPc::add_drive(char letter, DriveConfig cfg) {
    if (machine_) throw std::logic_error("drives are added before the machine is built");
    config.drives[letter] = std::move(cfg);
}

std::filesystem::path TestPc::make_drive(char letter, Media media, int64_t size) {
    std::filesystem::path host = root_ / std::string(1, letter);
    std::filesystem::create_directories(host);
    DriveConfig cfg;
    cfg.host_dir = host.string();
    cfg.media = media;
    cfg.size_bytes = size;
    add_drive(letter, cfg);
    return host;
}

Machine& TestPc::machine() {
    if (!machine_) machine_ = std::make_unique<Machine>(config, front, clock, printer_sink ? *printer_sink : printer);
    return *machine_;
}

ProgramEnd::Why TestPc::run(const std::function<void(Machine&)>& program) {
    try {
        program(machine());
    } catch (const ProgramEnd& end) {
        return end.why;
    }
    return ProgramEnd::Why::exit;
}

} // namespace pc
