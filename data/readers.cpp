// The four operations every module reads the volume through: the range's
// day-record files, the day walk across the month boundary, the mean-hourly
// collection and the K-index file.
#include "data/readers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/fatal_exit.h"
#include "data/volume.h"
#include "data/volume_files.h"
#include "ui/date_range.h"
#include "ui/toolkit.h"

namespace tellux {
namespace {

constexpr long kRecord = kDayBytes;

bool absent(const pc::Dos& dos) {
    return dos.last_error() == pc::DosError::file_not_found || dos.last_error() == pc::DosError::path_not_found;
}

void close_stream(Tellux& t, pc::File*& f) {
    if (f) t.pc.dos.fclose(f);
    f = nullptr;
}

// A stream that is not open cannot be positioned: the caller's fatal code.
bool seek(pc::File* f, long offset, int whence) { return f && f->seek(offset, whence) == 0; }

bool at_end(pc::File* f) { return f && f->eof(); }

// Drive letter, colon, NUL; obs_id cut to its three letters.
void normalise_names(Tellux& t) {
    t.sel.obs_id[3] = '\0';
    t.sel.cdrom_drive[1] = ':';
    t.sel.cdrom_drive[2] = '\0';
}

std::string path_of(Tellux& t, const std::string& file_name) {
    return volume_path(t.sel.cdrom_drive, t.sel.year, t.sel.obs_id, file_name);
}

// Which file of the range a stream reads: 0 the start month's, 1 the end
// month's (a range within one month reads only the first).
int file_of(const Tellux& t, const pc::File* f) {
    return f && f == t.data.data_stream[1] && t.sel.end_month != t.sel.start_month ? 1 : 0;
}

int32_t first_day_code(const Selection& s, int file) {
    return file == 1 ? s.end_of_file + 1 : s.end_of_file - s.days_of_start + 1;
}

// A file that ends inside a record: the exit line stays as it is; the file
// and the day it was to give are left for standard error, below that line.
[[noreturn]] void record_cut_short(Tellux& t, int file, long record_index, int code) {
    const int32_t day = first_day_code(t.sel, file) + int32_t(record_index);
    t.pc.write_stderr("TELLUX: " + std::string(t.sel.infile[file]) + " is cut short: the record of " +
                      record_place_text(t, file, day) + " is not whole\n");
    fatal_exit(t, code);
}

// A record that does not hold the day of its place keeps none of its
// values: they are all missing, and its day code is its place's, so that
// the day walk stays in step and nothing is shown under another day's date.
void blank_damaged_record(DayRecord& buffer, int32_t day) {
    buffer.w[word::day_code] = day;
    for (int i = word::minutes; i <= word::ak; ++i) buffer.w[i] = kMissing;
}

void read_record(Tellux& t, pc::File* f, DayRecord& buffer) {
    if (!f) fatal_exit(t, 104);
    const int file = file_of(t, f);
    const long at = f->tell();
    const long index = at < 0 ? 0 : at / kRecord;
    if (f->read(buffer.w, 4, kDayWords) < size_t(kDayWords)) record_cut_short(t, file, index, 104);
    decode_words(buffer.w, kDayWords);
    const int32_t day = first_day_code(t.sel, file) + int32_t(index);
    if (buffer.day_code() != day) {
        t.data.damaged.push_back(DamagedRecord{day, buffer.day_code(), int16_t(file)});
        blank_damaged_record(buffer, day);
    }
}

void select_stream(Tellux& t, int index) { t.data.current_stream = t.data.data_stream[index]; }

// What a warning pop-up covers: the screen, the window, the colours and the
// cursor, put back by put_back() when it is answered (not on the way out of
// the program, whose last screen stays as it was).
class PopupCover {
public:
    explicit PopupCover(Tellux& t)
        : t_(t), wind_(t.wind), window_(t.pc.console.info()), screen_(new (std::nothrow) ScreenSave) {
        if (!screen_) fatal_exit(t, 116);
        save_screen(t, *screen_);
    }
    void put_back() {
        auto& con = t_.pc.console;
        restore_screen(t_, *screen_);
        t_.wind = wind_;
        con.set_window(window_.win_left, window_.win_top, window_.win_right, window_.win_bottom);
        con.set_attribute(window_.attribute);
        con.move_to(window_.cursor_x, window_.cursor_y);
    }

private:
    Tellux& t_;
    const Wind wind_;
    const pc::ConsoleInfo window_;   // the window, colours and cursor
    std::unique_ptr<ScreenSave> screen_;
};

// The framed pop-up in the warning colour, with the bell; the text goes in
// its window after.
void open_warning(Tellux& t, const char* title, const char* footer, int left, int top, int width, int height) {
    drop_shadow(t, left, top, width, height, 0, 0);
    t.wind.border = 1;
    frame_window(t, title, footer, left, top, width, height);
    t.pc.console.set_attribute(t.wind.errorcolor + 16 * t.wind.bkcolor);
    t.pc.console.print("\a");
}

} // namespace

void show_missing_file(Tellux& t, const char* path, bool kindex) {
    // A graphics screen cannot show the text pop-up; the caller's refusal
    // stands on its own there.
    if (t.pc.video_mode() == pc::kModeEga640x350) {
        t.pc.bell();
        return;
    }
    PopupCover cover(t);
    const char* what = kindex ? " The K-index file" : " The data file";
    const int path_len = int(std::strlen(path));
    const int width = std::max(40, path_len + 4);
    const int left = (80 - width) / 2, top = 9, height = 6;
    open_warning(t, kindex ? " MISSING K-INDEX FILE " : " MISSING DATA FILE ", " Press any key ", left, top, width,
                 height);
    t.pc.console.printf("%s\r\n %s\r\n is not on the data volume.\r\n Choose another date range\r\n or observatory.", what,
               path);
    cursor_visible(t, 0);
    flush_keys(t);
    const uint16_t key = read_key(t);
    if (key == keys::ALT_E) fatal_exit(t, 1);
    cover.put_back();
}

std::string record_place_text(Tellux& t, int file, int32_t day) {
    const Selection& s = t.sel;
    const int32_t first = first_day_code(s, file);
    const int days = file == 1 ? s.days_of_end : s.days_of_start;
    char text[64];
    if (day < first || day >= first + days) {
        std::snprintf(text, sizeof text, "record %ld of a %d-day month", long(day - first + 1), days);
        return text;
    }
    // The date text also sets date_yy/mm/dd, which a caller may hold for the
    // day it works on.
    const int yy = t.date_yy, mm = t.date_mm, dd = t.date_dd;
    char date[40] = {};
    date_convert(t, 1, date, day, s.year);
    t.date_yy = yy;
    t.date_mm = mm;
    t.date_dd = dd;
    std::snprintf(text, sizeof text, "%s (day %ld)", date, long(day % 1000));
    return text;
}

std::string day_runs_text(const std::vector<int>& days, size_t max_chars) {
    std::string text;
    for (size_t i = 0; i < days.size();) {
        size_t j = i;
        while (j + 1 < days.size() && days[j + 1] == days[j] + 1) ++j;
        std::string run = std::to_string(days[i]);
        if (j > i) run += " - " + std::to_string(days[j]);
        if (!text.empty()) run = ", " + run;
        if (text.size() + run.size() + (j + 1 < days.size() ? 5 : 0) > max_chars) {
            text += ", ...";
            break;
        }
        text += run;
        i = j + 1;
    }
    return text;
}

uint16_t show_damaged_records(Tellux& t, const char* consequence, DamageAnswer answer, int alt_e_code) {
    const std::vector<DamagedRecord> damaged = t.data.damaged;
    if (damaged.empty()) return keys::ENTER;
    // A graphics screen cannot show the text pop-up; its caller goes on.
    if (t.pc.video_mode() == pc::kModeEga640x350) {
        t.pc.bell();
        return keys::ENTER;
    }
    std::vector<std::string> lines;
    if (damaged.size() == 1) {
        const DamagedRecord& r = damaged[0];
        lines.push_back("The data file");
        lines.push_back(t.sel.infile[r.file]);
        lines.push_back("holds a damaged record for");
        lines.push_back(record_place_text(t, r.file, r.day) + ":");
        lines.push_back("its day code reads " + std::to_string(r.found) + ".");
    } else {
        lines.push_back("Damaged day records (their day codes are");
        lines.push_back("not the days of their places in the file):");
        for (int file = 0; file < 2; ++file) {
            std::vector<int> days;
            for (const DamagedRecord& r : damaged)
                if (r.file == file) days.push_back(int(r.day % 1000));
            if (days.empty()) continue;
            lines.push_back(t.sel.infile[file]);
            lines.push_back(std::string(days.size() == 1 ? "  day " : "  days ") + day_runs_text(days, 56));
        }
    }
    if (consequence && *consequence) lines.push_back("");
    for (const char* p = consequence; p && *p;) {
        const char* e = std::strstr(p, "\r\n");
        lines.push_back(e ? std::string(p, size_t(e - p)) : std::string(p));
        p = e ? e + 2 : nullptr;
    }

    PopupCover cover(t);
    size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    const int width = std::min(78, std::max(46, int(longest) + 3));
    const int height = int(lines.size()) + 1;
    const int left = (80 - width) / 2, top = std::max(3, (t.screen_rows - height) / 2);
    open_warning(t, damaged.size() == 1 ? " DAMAGED DAY RECORD " : " DAMAGED DAY RECORDS ",
                 answer == DamageAnswer::any_key ? " Press any key " : " ENTER go on    ESC stop ", left, top, width,
                 height);
    auto& con = t.pc.console;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) con.print("\r\n");
        con.print(" " + lines[i].substr(0, size_t(width - 3)));
    }
    cursor_visible(t, 0);
    flush_keys(t);
    uint16_t key;
    for (;;) {
        key = read_key(t);
        if (key == keys::ALT_E) fatal_exit(t, alt_e_code);
        if (answer == DamageAnswer::any_key || key == keys::ENTER || key == keys::ESC || key == keys::HOME) break;
    }
    cover.put_back();
    return key;
}

int open_range_files(Tellux& t) {
    auto& dos = t.pc.dos;
    Selection& s = t.sel;
    close_stream(t, t.data.data_stream[0]);
    close_stream(t, t.data.data_stream[1]);
    t.data.current_stream = nullptr;

    normalise_names(t);
    std::snprintf(s.infile[0], sizeof s.infile[0], "%s", path_of(t, day_file_name(s.obs_id, s.year, s.start_month_name)).c_str());
    std::snprintf(s.infile[1], sizeof s.infile[1], "%s", path_of(t, day_file_name(s.obs_id, s.year, s.end_month_name)).c_str());

    for (int i = 0; i < 2; ++i) {
        dos.clear_error();
        t.data.data_stream[i] = dos.fopen(s.infile[i], "rb");
        if (!t.data.data_stream[i]) {
            if (absent(dos)) {
                close_stream(t, t.data.data_stream[0]);
                show_missing_file(t, s.infile[i], false);
                return -1;
            }
            fatal_exit(t, i == 0 ? 106 : 107);
        }
    }
    protect_data_volume(t);   // the drive may have changed since the volume was found
    if (!seek(t.data.data_stream[0], 0, SEEK_SET)) fatal_exit(t, 108);
    if (!seek(t.data.data_stream[1], 0, SEEK_SET)) fatal_exit(t, 105);

    long index = s.days_of_start - (s.end_of_file - s.start + 1);
    if (index < 0) index = 0;
    s.start_offset = int32_t(index * kRecord);
    if (!seek(t.data.data_stream[0], s.start_offset, SEEK_SET)) fatal_exit(t, 103);
    select_stream(t, 0);
    return 0;
}

int open_kindex_file(Tellux& t) {
    auto& dos = t.pc.dos;
    close_stream(t, t.data.kindex_stream);
    normalise_names(t);
    std::snprintf(t.sel.out_file, sizeof t.sel.out_file, "%s", path_of(t, kindex_file_name(t.sel.obs_id, t.sel.year)).c_str());
    dos.clear_error();
    t.data.kindex_stream = dos.fopen(t.sel.out_file, "r");
    if (!t.data.kindex_stream) {
        if (absent(dos)) {
            show_missing_file(t, t.sel.out_file, true);
            return -1;
        }
        fatal_exit(t, 109);
    }
    protect_data_volume(t);
    if (!seek(t.data.kindex_stream, 0, SEEK_SET)) fatal_exit(t, 109);
    return 0;
}

int32_t read_day(Tellux& t, int direction, int flag, DayRecord& buffer) {
    const Selection& s = t.sel;
    DataState& d = t.data;
    const int32_t b = buffer.w[word::day_code];
    d.damaged.clear();

    if (flag == -6) {
        select_stream(t, 0);
        if (!seek(d.data_stream[0], s.start_offset, SEEK_SET)) fatal_exit(t, 108);
        buffer.w[word::day_code] = 0;
        if (s.end_month != s.start_month && !seek(d.data_stream[1], 0, SEEK_SET)) fatal_exit(t, 105);
        return 0;
    }

    const int32_t c = (b < s.start || b > s.end) ? s.start : b;
    switch (direction) {
    case 0:
    case 1:
        if (s.start == s.end) {
            open_range_files(t);
            read_record(t, d.data_stream[0], buffer);
            return buffer.w[word::day_code];
        }
        if (c == s.end) return c;
        if (c == s.end_of_file) {
            if (c == s.start && b != c) {
                // The range begins on the month's last day: that is the
                // start file's last record.
                if (!seek(d.data_stream[0], -kRecord, SEEK_END)) fatal_exit(t, 103);
                read_record(t, d.data_stream[0], buffer);
                return buffer.w[word::day_code];
            }
            select_stream(t, 1);
            if (!seek(d.current_stream, 0, SEEK_SET)) fatal_exit(t, 103);
            read_record(t, d.current_stream, buffer);
            return buffer.w[word::day_code];
        }
        read_record(t, d.current_stream, buffer);
        return buffer.w[word::day_code];

    case -1: {
        if (c == s.start) return c;
        long n = -1;
        if (flag == 0) {
            if (c == s.end_of_file + 1) {
                if (!seek(d.current_stream, 0, SEEK_SET)) fatal_exit(t, 105);
                select_stream(t, 0);
            } else {
                n = -2;
            }
        }
        if (!seek(d.current_stream, n * kRecord, SEEK_CUR)) fatal_exit(t, 103);
        read_record(t, d.current_stream, buffer);
        return c;
    }

    case -2: {
        if (c == s.start) return c;
        long n = -2;
        if (flag == 0) {
            if (c <= s.end_of_file || c > s.end_of_file + 2) n = -3;
            if (c == s.end_of_file + 2) {
                if (!seek(d.current_stream, 0, SEEK_SET)) fatal_exit(t, 105);
                select_stream(t, 0);
                n = -1;
            }
            if (c == s.end_of_file + 1) {
                if (!seek(d.data_stream[1], 0, SEEK_SET) || !seek(d.data_stream[0], 0, SEEK_END)) fatal_exit(t, 105);
                select_stream(t, 0);
                n = -2;
            }
        }
        if (!seek(d.current_stream, n * kRecord, SEEK_CUR)) fatal_exit(t, 103);
        read_record(t, d.current_stream, buffer);
        return buffer.w[word::day_code];
    }

    default:
        fatal_exit(t, 103);
    }
}

int read_hourly_range(Tellux& t, int mode, int32_t* daily, int32_t* hourly) {
    auto& con = t.pc.console;
    const Selection& s = t.sel;
    DataState& d = t.data;

    flush_keys(t);
    const int opened = open_range_files(t);
    for (int i = 0; i < kHourlySlots; ++i) hourly[i] = kMissing;
    for (int i = 0; i < kDailySlots; ++i) daily[i] = kMissing;

    const int base = (s.start_day - 1) * 24;
    // A range whose file is not on the volume (the user was told) reads
    // nothing: every value stays missing.
    if (opened != 0) return base;
    int32_t* start_ptr[4];
    int32_t* end_ptr[4];
    for (int e = 0; e < 4; ++e) {
        start_ptr[e] = hourly + e * kMonthElementSlots + base;
        end_ptr[e] = hourly + kEndMonthSlot + e * kMonthElementSlots;
    }
    int32_t* daily_ptr = daily + (s.start_day - 1);
    int32_t* ak_ptr = hourly + kStartAkSlot;

    const int text_bottom = t.screen_rows - 1;
    if (mode == 1) {
        // A plot is on the screen: nothing is drawn, the plot's next texts
        // come in the error colour.
        t.pc.graphics.set_colour(t.wind.errorcolor);
    } else {
        con.set_window(1, 2, 80, text_bottom);
        con.clear();
        BoxChars box{{201, 200, 187, 188, 205, 186, uint16_t(t.wind.bkborder * 16 + t.wind.fgborder)}};
        cell_box(t, box, 23, 6, 57, 12);
        con.set_window(1, 1, 80, t.screen_rows);
        con.set_attribute(t.wind.errorcolor + 16 * t.wind.bkcolor);
        con.move_to(24, 7);
        con.print("  RETRIEVING MEAN HOURLY VALUES  ");
        con.move_to(24, 9);
        con.print("          PLEASE WAIT            ");
        con.move_to(45, 9);
        t.pc.present();
    }

    // Each day's day code is read first: a record that does not hold the
    // day of its place gives nothing, and its slots stay missing.
    constexpr long kDayCodeOffset = word::day_code * 4;
    constexpr long kCodeToHourly = kHourlyBlockOffset - kDayCodeOffset - 4;
    constexpr long kHourlyToNextCode = kRecord - kHourlyBlockOffset - kHourlyPartWords * 4 + kDayCodeOffset;
    if (!seek(d.data_stream[0], long(s.start_day - 1) * kRecord + kDayCodeOffset, SEEK_SET) &&
        !at_end(d.data_stream[0]))
        fatal_exit(t, 114);
    if (s.end_month != s.start_month && !seek(d.data_stream[1], kDayCodeOffset, SEEK_SET)) fatal_exit(t, 114);

    d.damaged.clear();
    int32_t words[kHourlyPartWords];
    for (int32_t day = s.start - 1; day < s.end;) {
        const bool in_start = day < s.end_of_file;
        const int file = in_start ? 0 : 1;
        pc::File* f = d.data_stream[file];
        const int32_t first = first_day_code(s, file);
        int32_t code = 0;
        if (!f || f->read(&code, 4, 1) < 1) record_cut_short(t, file, day + 1 - first, 115);
        decode_words(&code, 1);
        if (!seek(f, kCodeToHourly, SEEK_CUR)) fatal_exit(t, 114);
        if (f->read(words, 4, kHourlyPartWords) < size_t(kHourlyPartWords))
            record_cut_short(t, file, day + 1 - first, 115);
        decode_words(words, kHourlyPartWords);
        const bool damaged = code != day + 1;
        if (damaged) d.damaged.push_back(DamagedRecord{day + 1, code, int16_t(file)});

        for (int e = 0; e < 4; ++e) {
            int32_t*& p = in_start ? start_ptr[e] : end_ptr[e];
            for (int h = 0; h < 24; ++h, ++p) {
                const int32_t v = words[e * 24 + h];
                if (!damaged) *p = hourly_missing_for_collection(v) ? kMissing : v;
            }
        }
        for (int e = 0; e < 4; ++e, ++daily_ptr)
            if (!damaged) *daily_ptr = words[96 + e];
        const int32_t ak = damaged ? kMissing : words[word::ak - word::hourly];
        if (in_start) *ak_ptr++ = ak;
        else hourly[kEndAkSlot + (day + 1 - s.end_of_file)] = ak;

        ++day;
        if (!seek(f, kHourlyToNextCode, SEEK_CUR) && in_start && !at_end(d.data_stream[0]))
            fatal_exit(t, 114);
    }

    if (mode != 1) {
        con.set_window(1, 2, 80, text_bottom);
        con.clear();
        con.set_window(1, 1, 80, t.screen_rows);
    }
    return base;
}

} // namespace tellux
