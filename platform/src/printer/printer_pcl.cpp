// HP PCL 5 as a LaserJet III understood it: a cursor on a logical page,
// fonts chosen by their characteristics, raster graphics at the cursor.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pc/cp437.h"
#include "printer_languages.h"

namespace pc {

namespace {
constexpr uint8_t ESC = 27;
}

char32_t pcl_symbol(const std::string& set, uint8_t c) {
    if (set == "0U") return c >= 0x20 && c < 0x7F ? char32_t(c) : U' ';
    if (set == "0N") return c >= 0x20 && c != 0x7F && (c < 0x80 || c >= 0xA0) ? char32_t(c) : U' ';
    if (c < 0x20) return U' ';
    if (set == "11U") {   // PC-8 D/N: the Danish and Norwegian letters in place of three signs
        if (c == 0x9B) return U'\u00F8';
        if (c == 0x9D) return U'\u00D8';
        if (c == 0xAF) return U'\u00A4';
    }
    return cp437_to_unicode(c);
}

PclPrinter::PclPrinter(PageSink& sink) : sink_(sink) { reset(); }

void PclPrinter::reset() {
    landscape_ = false;
    top_margin_in_ = 0.5;
    text_length_in_ = 10;
    left_margin_in_ = 0;
    hmi_in_ = 0.1;
    vmi_in_ = 1.0 / 6;
    line_termination_ = 0;
    pitch_cpi_ = 10;
    height_pt_ = 12;
    bold_ = italic_ = underline_ = false;
    symbol_set_ = "10U";
    raster_dpi_ = 75;
    compression_ = 0;
    in_raster_ = false;
    x_in_ = 0;
    y_in_ = 0.75 * vmi_in_;   // the first line's baseline
}

bool PclPrinter::at_job_start() const { return state_ == State::text && page_.empty() && !in_raster_; }

void PclPrinter::eject(bool always) {
    end_raster();
    if (always || !page_.empty()) {
        page_.width_in = page_width_in();
        page_.height_in = page_height_in();
        sink_.page_done(std::move(page_));
    }
    page_ = PrintedPage{};
    x_in_ = left_margin_in_;
    y_in_ = 0.75 * vmi_in_;
}

void PclPrinter::finish() {
    state_ = State::text;
    eject(false);
}

void PclPrinter::line_feed() {
    y_in_ += vmi_in_;
    // Past the text length the rest goes on the next page.
    if (y_in_ > text_length_in_ + 1e-9) eject(true);
}

void PclPrinter::print_char(uint8_t c) {
    end_raster();
    const char32_t u = pcl_symbol(symbol_set_, c);
    const double advance = hmi_in_;
    const double x = logical_left_in() + x_in_;
    const double baseline = top_margin_in_ + y_in_;
    x_in_ += advance;
    if (u == U' ' && !underline_) return;
    // Without end-of-line wrap (the default) the printer drops what falls
    // beyond the logical page's right edge.
    if (x_in_ > page_width_in() - 2 * logical_left_in() + 1e-9) return;
    page_.put_char({.x_in = x, .baseline_in = baseline, .advance_in = advance, .height_pt = height_pt_,
                    .bold = bold_, .italic = italic_, .underline = underline_, .text = {}},
                   u);
}

void PclPrinter::control(uint8_t c) {
    switch (c) {
    case '\r':
        x_in_ = left_margin_in_;
        if (line_termination_ == 1 || line_termination_ == 3) line_feed();
        break;
    case '\n':
        if (line_termination_ >= 2) x_in_ = left_margin_in_;
        line_feed();
        break;
    case '\f':
        eject(true);
        break;
    case '\b': x_in_ = std::max(left_margin_in_, x_in_ - hmi_in_); break;
    case '\t': {
        const double col = std::floor((x_in_ - left_margin_in_ + 1e-9) / hmi_in_);
        x_in_ = left_margin_in_ + (std::floor(col / 8) + 1) * 8 * hmi_in_;
        break;
    }
    default: break;   // SI, SO and the rest leave no mark
    }
}

void PclPrinter::end_raster() {
    if (!in_raster_) return;
    in_raster_ = false;
    if (raster_.height > 0 && raster_.width > 0) page_.images.push_back(std::move(raster_));
    raster_ = PrintedImage{};
}

void PclPrinter::raster_row(const std::vector<uint8_t>& data) {
    // Decompress into a row of bytes (unencoded, run-length, TIFF packbits).
    std::vector<uint8_t> row;
    if (compression_ == 1) {
        for (size_t i = 0; i + 1 < data.size(); i += 2) row.insert(row.end(), size_t(data[i]) + 1, data[i + 1]);
    } else if (compression_ == 2) {
        for (size_t i = 0; i < data.size();) {
            const int8_t n = int8_t(data[i++]);
            if (n >= 0) {
                for (int k = 0; k <= n && i < data.size(); ++k) row.push_back(data[i++]);
            } else if (n != -128 && i < data.size()) {
                row.insert(row.end(), size_t(1 - n), data[i++]);
            }
        }
    } else {
        row = data;
    }
    if (row.size() > 2400) row.resize(2400);   // wider than any page at 300 dpi
    if (!in_raster_) {   // raster data without a start: it starts at the left edge
        in_raster_ = true;
        raster_left_in_ = 0;
    }
    // Rows below the page's end are not printed.
    if (top_margin_in_ + y_in_ > page_height_in()) {
        y_in_ += 1.0 / raster_dpi_;
        return;
    }
    if (raster_.height == 0) {
        raster_.x_in = logical_left_in() + raster_left_in_;
        raster_.y_in = top_margin_in_ + y_in_;
        raster_.dpi_x = raster_.dpi_y = raster_dpi_;
    }
    const int width = int(row.size()) * 8;
    if (width > raster_.width) {   // a wider row widens the image
        std::vector<uint8_t> wider(size_t(width) * size_t(raster_.height), 0);
        for (int y = 0; y < raster_.height; ++y)
            for (int x = 0; x < raster_.width; ++x) wider[size_t(y * width + x)] = raster_.at(x, y);
        raster_.ink = std::move(wider);
        raster_.width = width;
    }
    raster_.height += 1;
    raster_.ink.resize(size_t(raster_.width) * size_t(raster_.height), 0);
    const size_t start = size_t(raster_.height - 1) * size_t(raster_.width);
    for (size_t i = 0; i < row.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) raster_.ink[start + i * 8 + size_t(bit)] = (row[i] >> (7 - bit)) & 1;
    y_in_ += 1.0 / raster_dpi_;
}

void PclPrinter::two_char(uint8_t c) {
    switch (c) {
    case 'E': eject(false); reset(); break;
    case '9': left_margin_in_ = 0; break;
    case '=': y_in_ += vmi_in_ / 2; break;
    case 'Y': case 'Z': break;
    default: ++unknown_sequences; break;
    }
}

bool PclPrinter::parameter(uint8_t family, uint8_t group, const std::string& value, uint8_t letter) {
    // PCL values run from -32767 to 32767.
    const double v = value.empty() ? 0 : std::clamp(std::strtod(value.c_str(), nullptr), -32767.0, 32767.0);
    const bool relative = !value.empty() && (value[0] == '+' || value[0] == '-');
    const int n = int(v);
    const uint8_t l = uint8_t(letter | 0x20);   // the same letter ends or continues the sequence
    if (family == '&' && group == 'l') {
        switch (l) {
        case 'o':
            if (n == 0 || n == 1) {
                eject(false);
                landscape_ = n == 1;
                text_length_in_ = page_height_in() - 1;
                x_in_ = left_margin_in_;
                y_in_ = 0.75 * vmi_in_;
            }
            return true;
        case 'd': if (n > 0 && n <= 48) vmi_in_ = 1.0 / n; else if (n == 0) vmi_in_ = 0; return true;
        case 'c': vmi_in_ = v / 48.0; return true;
        case 'e': top_margin_in_ = std::max(0.0, n * vmi_in_); return true;
        case 'f': text_length_in_ = std::max(vmi_in_, n * vmi_in_); return true;
        case 'a': case 'h': case 'x': case 'p': case 'l': case 's': case 'g': case 'u': case 'z': return true;
        default: return false;
        }
    }
    if (family == '&' && group == 'a') {
        switch (l) {
        case 'l': left_margin_in_ = std::max(0, n) * hmi_in_; if (x_in_ < left_margin_in_) x_in_ = left_margin_in_; return true;
        case 'm': return true;
        case 'c': x_in_ = (relative ? x_in_ / hmi_in_ : 0) * hmi_in_ + v * hmi_in_; return true;
        case 'r': y_in_ = (relative ? y_in_ : 0.75 * vmi_in_) + v * vmi_in_; return true;
        case 'h': x_in_ = (relative ? x_in_ : 0) + v / 720.0; return true;
        case 'v': y_in_ = (relative ? y_in_ : 0) + v / 720.0; return true;
        case 'p': return true;
        default: return false;
        }
    }
    if (family == '&' && group == 'k') {
        switch (l) {
        case 'h': hmi_in_ = v / 120.0; return true;
        case 's': pitch_cpi_ = n == 2 ? 16.67 : n == 4 ? 12 : 10; hmi_in_ = 1 / pitch_cpi_; return true;
        case 'g': line_termination_ = n & 3; return true;
        default: return false;
        }
    }
    if (family == '&' && group == 'd') { underline_ = l == 'd'; return true; }   // #D on, @ off
    if (family == '&' && (group == 's' || group == 'f' || group == 'u' || group == 'r')) return true;
    if ((family == '(' || family == ')') && group == 's') {
        if (family == ')') return true;   // the secondary font is never shifted in
        switch (l) {
        case 'p': return true;
        case 'h': if (v > 0) { pitch_cpi_ = v; hmi_in_ = 1 / v; } return true;
        case 'v': if (v > 0) height_pt_ = v; return true;
        case 's': italic_ = (n & 1) != 0; return true;
        case 'b': bold_ = n > 0; return true;
        case 't': return true;
        case 'w': data_left_ = size_t(std::max(0, n)); return true;   // font data, skipped
        default: return false;
        }
    }
    if ((family == '(' || family == ')') && group == 0) {
        if (letter == '@' || letter == 'X') return true;   // default font, font by number
        if (family == '(' && letter >= 'A' && letter <= 'Z') symbol_set_ = std::to_string(n) + char(letter);
        return true;
    }
    if (family == '*' && group == 't') { if (l == 'r') { if (n >= 75) raster_dpi_ = n; return true; } return false; }
    if (family == '*' && group == 'p') {
        if (l == 'x') { x_in_ = (relative ? x_in_ : 0) + v / 300.0; return true; }
        if (l == 'y') { y_in_ = (relative ? y_in_ : 0) + v / 300.0; return true; }
        return l == 'r' || l == 'p';
    }
    if (family == '*' && group == 'r') {
        switch (l) {
        case 'a':
            if (!in_raster_) {   // a start while under way changes nothing
                in_raster_ = true;
                raster_left_in_ = n == 1 ? x_in_ : 0;
                raster_ = PrintedImage{};
            }
            return true;
        case 'b': case 'c': end_raster(); return true;
        case 'f': case 's': case 't': case 'u': return true;
        default: return false;
        }
    }
    if (family == '*' && group == 'b') {
        switch (l) {
        case 'm': compression_ = n; return true;
        case 'w': data_left_ = size_t(std::max(0, n)); data_is_raster_ = true; return true;
        case 'y': for (int i = 0; i < n && i < 3000; ++i) raster_row({}); return true;
        default: return false;
        }
    }
    if (family == '*' && (group == 'c' || group == 'v' || group == 'l' || group == 'o')) {
        if (l == 'w') data_left_ = size_t(std::max(0, n));
        return true;
    }
    if (family == '%') return true;
    if (family == '&' && group == 'p' && l == 'x') {   // transparent print data
        data_left_ = size_t(std::max(0, n));
        return true;
    }
    return false;
}

void PclPrinter::feed(uint8_t b) {
    switch (state_) {
    case State::text:
        if (b == ESC) state_ = State::escape;
        else if (b < 0x20 || b == 0x7F) control(b);
        else print_char(b);
        return;
    case State::escape:
        if (b >= 0x21 && b <= 0x2F) {
            family_ = b;
            state_ = State::group;
            sequence_known_ = true;
            return;
        }
        state_ = State::text;
        if (b >= 0x30 && b <= 0x7E) two_char(b);
        else ++unknown_sequences;
        return;
    case State::group:
        value_.clear();
        state_ = State::value;
        if (b >= 0x60 && b <= 0x7E) { group_ = b; return; }
        group_ = 0;
        [[fallthrough]];
    case State::value:
        if ((b >= '0' && b <= '9') || b == '.' || ((b == '+' || b == '-') && value_.empty())) {
            value_ += char(b);
            return;
        }
        if (b >= 0x40 && b <= 0x7E) {
            data_left_ = 0;
            data_is_raster_ = false;
            if (!parameter(family_, group_, value_, b)) sequence_known_ = false;
            value_.clear();
            const bool last = b <= 0x5E;
            if (data_left_ > 0) {
                data_.clear();
                state_ = State::data;
                if (!sequence_known_) ++unknown_sequences;
                sequence_known_ = true;
                return;
            }
            if (data_is_raster_) raster_row({});
            if (last) {
                state_ = State::text;
                if (!sequence_known_) ++unknown_sequences;
            }
            return;
        }
        // Not a PCL parameter: the sequence is broken off here.
        ++unknown_sequences;
        state_ = State::text;
        feed(b);
        return;
    case State::data:
        if (data_is_raster_) data_.push_back(b);
        if (--data_left_ > 0) return;
        if (data_is_raster_) raster_row(data_);
        data_is_raster_ = false;
        // A combined sequence may go on after its data ("ESC*b80W" ends it).
        state_ = State::text;
        return;
    }
}

} // namespace pc
