// Epson ESC/P as a 9-pin printer understood it: the print head moves over
// the page, characters and bit-image columns are left where it stands.
#include <algorithm>
#include <cmath>

#include "pc/cp437.h"
#include "printer_languages.h"

namespace pc {

namespace {

constexpr uint8_t ESC = 27;
// Where the head's first position lies on the paper, and how high a
// character stands above its cell's top pin (7 of the 9 dots).
constexpr double kPrintableLeftIn = 0.25, kPrintableTopIn = 0.25;
constexpr double kBaselineIn = 7.0 / 72;
constexpr double kBodyPt = 12;    // the body its 9-dot characters stand in: the 12 dots of a 1/6-inch line
constexpr double kLineWidthIn = 8; // 80 columns at 10 per inch, 137 condensed

// Parameter bytes of each ESC sequence that takes a fixed number of them;
// -1 for those not known at all. The bit images and the variable ones are
// dealt with in feed().
int fixed_parameters(uint8_t c) {
    switch (c) {
    case '@': case '0': case '1': case '2': case '4': case '5': case '6': case '7':
    case '8': case '9': case '<': case 'E': case 'F': case 'G': case 'H': case 'M':
    case 'O': case 'P': case 'T': case 'g': case 14: case 15: case '#': case '=': case '>':
        return 0;
    case '!': case 'A': case '3': case '+': case 'J': case 'j': case 'l': case 'Q':
    case 'W': case '-': case 'S': case 'x': case 'k': case 't': case 'R': case 'N':
    case 'a': case 'p': case 'q': case 'r': case 'U': case '/': case 'I': case 'i':
    case 's': case 'w': case '%': case 'm':
        return 1;
    case '$': case '\\': case 'e': case 'f': case 'c':
        return 2;
    case ':': case 'X':
        return 3;
    default:
        return -1;
    }
}

// Horizontal density of ESC * modes: 1 byte a column for 8 pins, 3 for 24.
bool star_mode(int m, double* dpi, int* bytes_per_column) {
    static const int eight[] = {60, 120, 120, 240, 80, 72, 90, 144};
    if (m >= 0 && m < 8) { *dpi = eight[m]; *bytes_per_column = 1; return true; }
    switch (m) {
    case 32: *dpi = 60; break;
    case 33: *dpi = 120; break;
    case 38: *dpi = 90; break;
    case 39: *dpi = 180; break;
    case 40: *dpi = 360; break;
    default: return false;
    }
    *bytes_per_column = 3;
    return true;
}

} // namespace

EscpPrinter::EscpPrinter(PageSink& sink) : sink_(sink) { reset(); }

void EscpPrinter::reset() {
    line_spacing_in_ = 1.0 / 6;
    left_margin_in_ = 0;
    page_length_in_ = 11;
    elite_ = condensed_ = emphasised_ = double_strike_ = false;
    double_width_ = double_width_line_ = italic_ = underline_ = false;
    graphics_table_ = true;
    x_in_ = left_margin_in_;
}

bool EscpPrinter::at_job_start() const { return state_ == State::text && page_.empty(); }

double EscpPrinter::pitch_cpi() const {
    double cpi = elite_ ? (condensed_ ? 20 : 12) : (condensed_ ? 17.14 : 10);
    if (double_width_ || double_width_line_) cpi /= 2;
    return cpi;
}

void EscpPrinter::set_master(uint8_t mode) {
    elite_ = mode & 0x01;
    condensed_ = mode & 0x04;
    emphasised_ = mode & 0x08;
    double_strike_ = mode & 0x10;
    double_width_ = mode & 0x20;
    italic_ = mode & 0x40;
    underline_ = mode & 0x80;
}

void EscpPrinter::eject() {
    page_.width_in = 8.5;
    page_.height_in = page_length_in_;
    sink_.page_done(std::move(page_));
    page_ = PrintedPage{};
    y_in_ = 0;
    x_in_ = left_margin_in_;
}

void EscpPrinter::finish() {
    state_ = State::text;
    if (!page_.empty()) eject();
}

void EscpPrinter::line_feed(double inches) {
    y_in_ += inches;
    double_width_line_ = false;
    // Continuous paper: a line below the sheet's end goes onto the next sheet.
    if (kPrintableTopIn + y_in_ + 9.0 / 72 > page_length_in_) {
        const double over = y_in_ + kPrintableTopIn - page_length_in_;
        const double x = x_in_;
        eject();
        y_in_ = over > 0 ? over : 0;
        x_in_ = x;
    }
}

void EscpPrinter::print_char(uint8_t c) {
    const double advance = 1.0 / pitch_cpi();
    // A line longer than the carriage goes on in the next line.
    if (x_in_ + advance > kLineWidthIn + 1e-9) {
        line_feed(line_spacing_in_);
        x_in_ = left_margin_in_;
    }
    char32_t u = graphics_table_ || c < 0x80 ? cp437_to_unicode(c) : cp437_to_unicode(c & 0x7F);
    const bool italic = italic_ || (!graphics_table_ && c >= 0x80);
    const double x = kPrintableLeftIn + x_in_;
    const double baseline = kPrintableTopIn + y_in_ + kBaselineIn;
    const bool bold = emphasised_ || double_strike_;
    x_in_ += advance;
    if (c == ' ' && !underline_) return;
    page_.put_char({.x_in = x, .baseline_in = baseline, .advance_in = advance, .height_pt = kBodyPt,
                    .bold = bold, .italic = italic, .underline = underline_, .text = {}},
                   u);
}

void EscpPrinter::control(uint8_t c) {
    switch (c) {
    case '\r': x_in_ = left_margin_in_; break;
    // An Epson line feed also returns the head to the left margin.
    case '\n': case '\v':
        line_feed(line_spacing_in_);
        x_in_ = left_margin_in_;
        break;
    case '\f': eject(); break;
    case '\b': x_in_ = std::max(left_margin_in_, x_in_ - 1.0 / pitch_cpi()); break;
    case '\t': {
        const double cell = 1.0 / pitch_cpi();
        const double col = std::floor((x_in_ + 1e-9) / cell);
        x_in_ = (std::floor(col / 8) + 1) * 8 * cell;
        break;
    }
    case 14: double_width_line_ = true; break;   // SO
    case 15: condensed_ = true; break;           // SI
    case 18: condensed_ = false; break;          // DC2
    case 20: double_width_line_ = false; break;  // DC4
    case 24: break;                              // CAN: the line buffer is already printed
    default: break;                              // NUL, BEL, DC1, DC3, DEL: nothing on paper
    }
}

void EscpPrinter::image_column(uint8_t pins) { image_columns_.push_back(pins); }

void EscpPrinter::command(uint8_t c) {
    const auto p = [&](size_t i) { return i < params_.size() ? params_[i] : uint8_t(0); };
    switch (c) {
    case '@': reset(); break;
    case '!': set_master(p(0)); break;
    case 'l': left_margin_in_ = p(0) / pitch_cpi(); x_in_ = std::max(x_in_, left_margin_in_); break;
    case 'A': line_spacing_in_ = p(0) / 72.0; break;
    case '3': line_spacing_in_ = p(0) / 216.0; break;
    case '+': line_spacing_in_ = p(0) / 360.0; break;
    case '0': line_spacing_in_ = 1.0 / 8; break;
    case '1': line_spacing_in_ = 7.0 / 72; break;
    case '2': line_spacing_in_ = 1.0 / 6; break;
    case 'J': line_feed(p(0) / 216.0); break;
    case 'j': y_in_ = std::max(0.0, y_in_ - p(0) / 216.0); break;
    case 'E': emphasised_ = true; break;
    case 'F': emphasised_ = false; break;
    case 'G': double_strike_ = true; break;
    case 'H': double_strike_ = false; break;
    case 'M': elite_ = true; break;
    case 'P': elite_ = false; break;
    case 'W': double_width_ = (p(0) & 1) != 0; break;
    case '-': underline_ = (p(0) & 1) != 0; break;
    case '4': italic_ = true; break;
    case '5': italic_ = false; break;
    case 't': graphics_table_ = (p(0) & 0x7F) != 0 && (p(0) & 0x7F) != '0'; break;
    case 15: condensed_ = true; break;
    case 14: double_width_line_ = true; break;
    case 'C': page_length_in_ = std::min(22.0, p(0) == 0 ? p(1) : p(0) * line_spacing_in_); break;   // 22 inches at most
    case '$': x_in_ = (p(0) + 256 * p(1)) / 60.0; break;
    case '\\': x_in_ += int16_t(uint16_t(p(0) + 256 * p(1))) / 120.0; break;
    default: break;   // known, and nothing on paper: margins, typefaces, speeds, tabs
    }
    if (page_length_in_ <= 1) page_length_in_ = 11;
}

void EscpPrinter::feed(uint8_t b) {
    switch (state_) {
    case State::text:
        if (b == ESC) state_ = State::escape;
        else if (b < 0x20 || b == 0x7F) control(b);
        else print_char(b);
        return;
    case State::escape: {
        command_ = b;
        params_.clear();
        if (b == 'K' || b == 'L' || b == 'Y' || b == 'Z') params_wanted_ = 2;
        else if (b == '*' || b == '^') params_wanted_ = 3;
        else if (b == '(') params_wanted_ = 3;
        else if (b == 'C') params_wanted_ = 1;
        else if (b == 'D' || b == 'B') { state_ = State::until_nul; return; }
        else if (b == 'b') params_wanted_ = 1;
        else if (b == '&') params_wanted_ = 3;
        else {
            const int n = fixed_parameters(b);
            if (n < 0) {   // not an ESC/P sequence: skip ESC and this byte
                ++unknown_sequences;
                state_ = State::text;
                return;
            }
            params_wanted_ = size_t(n);
        }
        state_ = State::params;
        if (params_wanted_ == 0) { state_ = State::text; command(b); }
        return;
    }
    case State::params: {
        params_.push_back(b);
        if (command_ == 'C' && params_.size() == 1 && b == 0) { params_wanted_ = 2; return; }
        if (params_.size() < params_wanted_) return;
        state_ = State::text;
        const uint8_t c = command_;
        if (c == 'K' || c == 'L' || c == 'Y' || c == 'Z' || c == '*' || c == '^') {
            size_t columns;
            image_bytes_per_column_ = 1;
            bool known = true;
            if (c == '*') {
                columns = size_t(params_[1]) + 256 * size_t(params_[2]);
                known = star_mode(params_[0], &image_dpi_, &image_bytes_per_column_);
            } else if (c == '^') {
                columns = size_t(params_[1]) + 256 * size_t(params_[2]);
                image_bytes_per_column_ = 2;
                known = false;
            } else {
                columns = size_t(params_[0]) + 256 * size_t(params_[1]);
                image_dpi_ = c == 'K' ? 60 : c == 'Z' ? 240 : 120;
            }
            if (!known) ++unknown_sequences;
            data_left_ = columns * size_t(image_bytes_per_column_);
            image_columns_.clear();
            command_ = known ? c : 0;
            if (data_left_ > 0) state_ = State::image_data;
            return;
        }
        if (c == '(') {   // extended command: two length bytes, then its data
            data_left_ = size_t(params_[1]) + 256 * size_t(params_[2]);
            ++unknown_sequences;
            command_ = 0;
            if (data_left_ > 0) state_ = State::image_data;
            return;
        }
        if (c == '&') {   // user characters: 12 bytes each from the first to the last
            data_left_ = params_[2] >= params_[1] ? size_t(params_[2] - params_[1] + 1) * 12 : 0;
            command_ = 0;
            if (data_left_ > 0) state_ = State::image_data;
            return;
        }
        if (c == 'b') { state_ = State::until_nul; return; }
        command(c);
        return;
    }
    case State::image_data:
        if (command_ != 0) image_column(b);
        if (--data_left_ > 0) return;
        state_ = State::text;
        if (command_ != 0 && !image_columns_.empty() && x_in_ < kLineWidthIn) {
            // Columns of pins to rows of pixels; a band that continues the
            // image above it joins it, so the picture has no seams.
            const int pins = image_bytes_per_column_ * 8;
            const double dpi_y = pins == 8 ? 72 : 180;
            // Columns past the carriage's end are not printed.
            const double room = std::max(0.0, kLineWidthIn - x_in_) * image_dpi_;
            const int width = std::min(int(image_columns_.size()) / image_bytes_per_column_, int(room + 1e-6));
            if (width <= 0) return;
            const double x = kPrintableLeftIn + x_in_, y = kPrintableTopIn + y_in_;
            PrintedImage* target = nullptr;
            if (!page_.images.empty()) {
                PrintedImage& last = page_.images.back();
                if (last.dpi_x == image_dpi_ && last.dpi_y == dpi_y && last.width == width &&
                    std::fabs(last.x_in - x) < 1e-9 && std::fabs(last.y_in + last.height / dpi_y - y) < 1e-9)
                    target = &last;
            }
            if (!target) {
                page_.images.push_back(PrintedImage{});
                target = &page_.images.back();
                target->x_in = x;
                target->y_in = y;
                target->dpi_x = image_dpi_;
                target->dpi_y = dpi_y;
                target->width = width;
            }
            const size_t first_row = size_t(target->height);
            target->height += pins;
            target->ink.resize(size_t(target->width) * size_t(target->height), 0);
            for (int col = 0; col < width; ++col)
                for (int pin = 0; pin < pins; ++pin) {
                    const uint8_t byte = image_columns_[size_t(col * image_bytes_per_column_ + pin / 8)];
                    if (byte & (0x80 >> (pin % 8)))
                        target->ink[(first_row + size_t(pin)) * size_t(width) + size_t(col)] = 1;
                }
            x_in_ += width / image_dpi_;
        }
        return;
    case State::until_nul:
        if (b == 0) state_ = State::text;
        return;
    }
}

} // namespace pc
