// The one-minute values text on paper and on disk: the printout of the whole
// range between page frames, and the fixed-column file of day lines and
// 10496-byte element blocks.
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/fatal_exit.h"
#include "data/readers.h"
#include "reports/one_minute.h"
#include "reports/output_file.h"
#include "reports/printer_pages.h"
#include "ui/date_range.h"
#include "ui/toolkit.h"

namespace tellux {

// Both outputs walk the range the same way: files are opened, a first read_day call prepares the
// reading, then one day is read per turn until the last day of the range comes back. The printout
// sends a day to the printer line by line, while the save builds the day in memory, turns its line
// feeds into CR LF pairs and writes it in one piece. Days with a damaged record are reported and
// skipped in both. The fixed column widths matter beyond looks, since the disk-space test computes
// a day's size from constants and not from the text.
const char* const kMinuteTitleNames[4] = {
    " Horizontal Intensity in 0.1 nT",
    "   Declination  in  0.1 minutes",
    "   Vertical Intensity in 0.1 nT",
    "   Total Intensity   in  0.1 nT",
};

// Printed straight after the day heading, so the two leading blanks part the label from the day
// number. The longest is 32 characters and fits the 36 columns both outputs pad it to.
const char* const kMinuteLabels[4] = {
    "  Horizontal Intensity in 0.1 nT",
    "  Declination in 0.1 minutes",
    "  Vertical Intensity in 0.1 nT",
    "  Total Intensity in 0.1 nT",
};

// Choice 3 stores index 2 and returns 1, leaving the other entries unset, so callers must read no
// further than the returned count. A choice outside 1 to 4, not just 0, gives all four.
int minute_elements_shown(int element_choice, int elements[4]) {
    if (element_choice >= 1 && element_choice <= 4) {
        elements[0] = element_choice - 1;
        return 1;
    }
    for (int e = 0; e < 4; ++e) elements[e] = e;
    return 4;
}

// The first test keeps missing values apart from text of colour 8, which the second line could
// otherwise return as well.
int missing_value_colour(const Tellux& t) {
    if (t.wind.textcolor == 8) return 0;
    return t.wind.bkcolor < 7 ? 7 : 8;
}

// Two conversions of the same code: mode 1 fills the date text, mode -1 is called for its return
// value, the day of the year, and its text goes unused.
std::string minute_day_heading(Tellux& t, int32_t day_code) {
    char date[80] = {};
    char scratch[80] = {};
    date_convert(t, 1, date, day_code, t.sel.year);
    const long doy = long(date_convert(t, -1, scratch, day_code, t.sel.year));
    char heading[200];
    std::snprintf(heading, sizeof heading, "%s %s day %ld", t.sel.obs_name, date, doy);
    return heading;
}

namespace {

constexpr int kValueWidth = 7;
// Line feeds in one element block: 2 around the heading, 7 per hour (one before it and six line
// ends) and 1 at the end, 171 in all. A change to the append_block functions must be matched here,
// or the space test asks for the wrong size.
constexpr int kBlockFeeds = 2 + 24 * 7 + 1;
constexpr int kDayLineFeeds = 2;
constexpr int kHeadingText = 78;

// One value as "% 7ld"; a value too wide for its column (only in a damaged
// record) is starred, so that every block keeps its exact size.
void append_value(std::string& out, int32_t v) {
    char text[24];
    // 999999 gives a blank and six digits, exactly 7 characters; 1000000 gives 8 and is starred.
    const int n = std::snprintf(text, sizeof text, "% 7ld", long(v));
    if (n > kValueWidth)
        out.append(size_t(kValueWidth), '*');
    else
        out.append(text, size_t(n));
}

void append_block_heading(std::string& out, const std::string& day_heading, int element) {
    char text[256];
    std::snprintf(text, sizeof text, "%s%-36s", day_heading.c_str(), kMinuteLabels[element]);
    std::string line(text);
    // Pads a short heading and cuts a long one, so the heading takes 80 bytes with its two line
    // feeds whatever the length of the observatory name.
    line.resize(kHeadingText, ' ');
    out += '\n';
    out += line;
    out += '\n';
}

// The 60 values of one hour: a line feed, then six lines of ten.
void append_block_hour(std::string& out, const int32_t* values) {
    out += '\n';
    // A line is ten values of 7, the blank after the fifth and a line feed, 72 bytes; with the
    // leading line feed an hour takes 1 + 6 * 72 = 433.
    for (int line = 0; line < 6; ++line) {
        for (int i = 0; i < 10; ++i) {
            if (i == 5) out += ' ';
            append_value(out, values[line * 10 + i]);
        }
        out += '\n';
    }
}

// These 24 bytes complete the block: 80 for the heading + 24 * 433 for the hours + 24 = 10496,
// which is kMinuteBlockBytes.
void append_block_end(std::string& out) {
    out += '\n';
    out.append(23, ' ');
}

// A text word of the record, four characters; control characters (the NUL
// that pads short codes) become blanks.
void put_text_word(std::string& line, size_t col, int32_t word) {
    // The lowest byte is the first character: 0x00434241 becomes "ABC" and a blank.
    for (int i = 0; i < 4; ++i) {
        const auto c = uint8_t(uint32_t(word) >> (8 * i));
        line[col + size_t(i)] = c < 32 || c == 127 ? ' ' : char(c);
    }
}

// A formatted field cut to its columns.
void put_field(std::string& line, size_t col, size_t width, const char* text) {
    // Replacing n characters by n keeps the line length; a shorter text leaves the blanks already
    // standing in the rest of its field.
    const size_t n = std::min(width, std::strlen(text));
    line.replace(col, n, text, n);
}

// Adds one byte per line feed, so a block grows from 10496 to 10667 bytes and the result has the
// size minute_day_disk_bytes gives.
std::string to_disk_text(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 60);
    for (char c : bytes) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Formats into a local buffer and passes the bytes to the DOS printer stream, which it neither
// opens nor closes.
class PrinterOut {
public:
    explicit PrinterOut(Tellux& t) : prn_(t.pc.dos.stdprn()) {}
    void put(const char* s) { prn_->write(s, 1, std::strlen(s)); }
    void printf(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        char text[512];
        va_list ap;
        va_start(ap, fmt);
        const int n = std::vsnprintf(text, sizeof text, fmt, ap);
        va_end(ap);
        // vsnprintf returns the length the full text would have had, so the count is held to the
        // 511 characters really in the buffer.
        if (n > 0) prn_->write(text, 1, std::min(size_t(n), sizeof text - 1));
    }

private:
    pc::File* prn_;
};

} // namespace

// Starts from 80 blanks and overwrites fixed columns, so gaps and short fields stay blank. The day
// code splits into thousands and remainder: 90032 gives "  90" and "032". Colatitude and longitude
// are held in thousandths, so 34567 prints as "  34.567".
std::string minute_day_line(const DayRecord& day) {
    std::string line(kMinuteDayLineBytes, ' ');
    char text[64];
    line[0] = '\n';
    put_text_word(line, 1, day.w[word::station_id]);
    std::snprintf(text, sizeof text, "%4d", int(day.day_code() / 1000));
    put_field(line, 6, 4, text);
    std::snprintf(text, sizeof text, "%03d", int(day.day_code() % 1000));
    put_field(line, 12, 3, text);
    put_text_word(line, 17, day.w[word::orientation]);
    put_text_word(line, 22, day.w[word::origination]);
    std::snprintf(text, sizeof text, "% 8.3f", day.w[word::colatitude] / 1000.0);
    put_field(line, 27, 8, text);
    std::snprintf(text, sizeof text, "% 8.3f", day.w[word::longitude] / 1000.0);
    put_field(line, 37, 8, text);
    std::snprintf(text, sizeof text, "% 6ld", long(day.w[word::elevation]));
    put_field(line, 47, 6, text);
    line[79] = '\n';
    return line;
}

// One element takes 82 + 10667 = 10749 bytes, all four take 82 + 4 * 10667 = 42750.
uint32_t minute_day_disk_bytes(int elements) {
    return uint32_t(kMinuteDayLineBytes + kDayLineFeeds) +
           uint32_t(elements) * uint32_t(kMinuteBlockBytes + kBlockFeeds);
}

int print_minute_range(Tellux& t, int element_choice, int box_type, DayRecord& buffer) {
    PrinterOut prn(t);
    flush_keys(t);
    close_all_streams(t);
    open_range_files(t);
    read_day(t, 0, -6, buffer);

    const bool laser = t.printer_type == 1;
    const char* line_end = laser ? "\r\n" : "\n";
    prn.put("\033A\b");

    int elements[4];
    const int shown = minute_elements_shown(element_choice, elements);
    // An upper limit on the turns, at least one; the loop normally ends when read_day returns the
    // last day.
    const int32_t span = std::max<int32_t>(1, t.sel.end - t.sel.start + 1);
    int flag = 0;
    bool end_read = false;
    for (int32_t n = 0; n < span && !end_read; ++n) {
        const int32_t day = read_day(t, 1, flag, buffer);
        flag = 1;
        // Set before the damage test, so that a damaged last day still ends the loop.
        end_read = day == t.sel.end;
        // A damaged record has no values of its day: the day is left out.
        if (!t.data.damaged.empty()) {
            show_damaged_records(t, "The day is left out of the printout.", DamageAnswer::any_key, 23);
            continue;
        }
        const std::string heading = minute_day_heading(t, buffer.day_code());
        show_output_control(t, box_type, heading.c_str());

        for (int k = 0; k < shown; ++k) {
            const int e = elements[k];
            const int32_t* values = &buffer.w[word::minutes + e * 1440];
            for (int i = 0; i < 1440; i += 10) {
                if (check_print_abort(t) != 0) return -1;
                // A page holds 8 hours, so an element starts pages at minutes 0, 480 and 960; the
                // 1440 call after the loop ends the last one.
                if (i % 480 == 0) {
                    print_page_frame(t, i);
                    prn.printf("%s%-36s%s", heading.c_str(), kMinuteLabels[e], line_end);
                }
                if (i % 60 == 0) {
                    if (check_print_abort(t) != 0) return -1;
                    // Every third hour begins after a bare line feed.
                    prn.printf("%sHOUR %02d%35s", i % 180 == 0 ? "\n" : line_end, i / 60, "");
                    prn.printf("Mean Hourly Value = %7ld%s", long(buffer.hour(e, i / 60)), line_end);
                    // Row labels count from 1 within the hour: i = 130 lies in hour 02 and is
                    // labelled 11.
                    prn.printf("  Min %02d", i % 60 + 1);
                } else {
                    prn.printf("      %02d", i % 60 + 1);
                }
                for (int v = 0; v < 10; ++v) {
                    prn.printf("% 7ld", long(values[i + v]));
                    if (laser && v == 9) prn.put("\r");
                    // Paces the printer and keeps ESC answered at once.
                    for (int poll = 0; poll < 20; ++poll)
                        if (check_print_abort(t) != 0) return -1;
                }
                prn.put(line_end);
            }
            print_page_frame(t, 1440);
        }
    }
    if (laser) prn.put("\033E");
    t.pc.dos.stdprn()->flush();
    return 0;
}

int save_minute_range(Tellux& t, int element_choice, DayRecord& buffer, bool* saved) {
    flush_keys(t);
    int handle = select_output_file(t, 4, 2, 8);
    if (handle == keys::HOME) return keys::HOME;
    if (!is_output_handle(handle)) return 0;

    open_range_files(t);
    read_day(t, 0, -6, buffer);
    // The day is put together here first and written whole, so that a stop
    // in the middle of it leaves only complete days in the file.
    std::string day_text;
    bool reserved = true;
    try {
        day_text.reserve(size_t(kMinuteDayLineBytes + 4 * kMinuteBlockBytes));
    } catch (const std::bad_alloc&) {
        reserved = false;
    }
    if (!reserved) fatal_exit(t, 122);

    int elements[4];
    const int shown = minute_elements_shown(element_choice, elements);
    // The whole day as it reaches the disk: a check for one block only would
    // let the disk fill in the middle of a day.
    const uint32_t day_bytes = minute_day_disk_bytes(shown);
    auto close_file = [&] {
        if (is_output_handle(handle)) t.pc.dos.close(handle);
        if (t.reports.out_handle == handle) t.reports.out_handle = -1;
        handle = -1;
    };

    char through[80] = " No Record Written";
    const int32_t span = std::max<int32_t>(1, t.sel.end - t.sel.start + 1);
    int flag = 0;
    bool end_read = false;
    for (int32_t n = 0; n < span && !end_read; ++n) {
        if (check_disk_space(t, day_bytes, handle, 4, through) != 1 || !is_output_handle(handle)) {
            close_file();
            return -1;
        }
        const int32_t day = read_day(t, 1, flag, buffer);
        flag = 1;
        end_read = day == t.sel.end;
        if (!t.data.damaged.empty()) {
            show_damaged_records(t, "The day is left out of the saved file.", DamageAnswer::any_key, 20);
            continue;
        }
        const std::string heading = minute_day_heading(t, buffer.day_code());
        show_output_control(t, 2, heading.c_str());

        day_text.clear();
        day_text += minute_day_line(buffer);
        for (int k = 0; k < shown; ++k) {
            const int e = elements[k];
            append_block_heading(day_text, heading, e);
            const int32_t* values = &buffer.w[word::minutes + e * 1440];
            for (int hour = 0; hour < 24; ++hour) {
                append_block_hour(day_text, values + hour * 60);
                while (key_waiting(t)) {
                    const uint16_t key = read_key(t);
                    if (key == keys::ESC || key == keys::HOME) {
                        close_file();
                        return -1;
                    }
                    if (key == keys::ALT_E) {
                        close_file();
                        fatal_exit(t, 20);
                    }
                }
            }
            append_block_end(day_text);
        }

        const std::string disk = to_disk_text(day_text);
        // The space test passed but the disk may still fill: never silently,
        // and nothing of this day stays in the file.
        while (write_record(t, handle, disk.data(), disk.size()) != RecordWrite::whole) {
            if (report_disk_full(t, handle, 4, through) != 1 || !is_output_handle(handle)) {
                close_file();
                return -1;
            }
        }
        date_convert(t, 1, through, buffer.day_code(), t.sel.year);
    }
    close_file();
    if (saved) *saved = true;
    return 0;
}

} // namespace tellux
