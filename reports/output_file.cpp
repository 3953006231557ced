// Output files: the generated unique names, the name dialogs, the file
// error dialogs and the free-space test before each block of disk output.
#include "reports/output_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "core/fatal_exit.h"
#include "ui/toolkit.h"

namespace tellux {

namespace {

constexpr const char* kExtensions[] = {".dka", ".oma", ".mva", ".wdc", ".pcx"}; // kinds 3-7
constexpr int kScreenBytes = 4000;   // the screen (1, 1, 80, 25), two bytes a cell

// The whole 25-row screen, kept while a dialog covers it.
class SavedScreen {
public:
    SavedScreen(Tellux& t, int fatal_code) : t_(t), bytes_(new (std::nothrow) uint8_t[kScreenBytes]) {
        if (!bytes_) fatal_exit(t, fatal_code);
        t_.pc.console.save_rect(1, 1, 80, 25, bytes_.get());
    }
    void put_back() { t_.pc.console.restore_rect(1, 1, 80, 25, bytes_.get()); }

private:
    Tellux& t_;
    std::unique_ptr<uint8_t[]> bytes_;
};

void restore_window(Tellux& t, const pc::ConsoleInfo& w) {
    t.pc.console.set_window(w.win_left, w.win_top, w.win_right, w.win_bottom);
    t.pc.console.move_to(w.cursor_x, w.cursor_y);
}

uint8_t ascii(int key) { return uint8_t(key & 0xFF); }
bool is_yes(int key) { return ascii(key) == 'y' || ascii(key) == 'Y'; }
bool is_esc_or_home(int key) { return key == keys::ESC || key == keys::HOME; }

CreateClass classify(pc::DosError e) {
    switch (e) {
    case pc::DosError::none: return CreateClass::created;
    case pc::DosError::access_denied: return CreateClass::access_denied;
    case pc::DosError::invalid_drive:
    case pc::DosError::path_not_found:
    case pc::DosError::write_protected: return CreateClass::drive;   // no drive for output (the data volume)
    case pc::DosError::exists: return CreateClass::exists;
    default: return CreateClass::other;
    }
}

// Creates an output file for writing with the extra flags (exclusive or
// truncate) and records the outcome for file_error_dialog.
int create_output(Tellux& t, const std::string& name, int flags) {
    t.pc.dos.clear_error();
    const int handle = t.pc.dos.open(name, pc::open_flag::write | pc::open_flag::create | flags);
    t.reports.out_handle = handle;
    if (handle >= 0) {
        t.reports.create_class = CreateClass::created;
        t.reports.create_error = 0;
    } else {
        pc::DosError e = t.pc.dos.last_error();
        if (e == pc::DosError::none) e = pc::DosError::other;
        t.reports.create_class = classify(e);
        t.reports.create_error = pc::dos_error_code(e);
    }
    return handle;
}

char output_drive_letter(const Tellux& t) {
    const char c = char(std::toupper(uint8_t(t.sel.output_drive[0])));
    return c >= 'A' && c <= 'Z' ? c : 'C';
}

void set_output_drive(Tellux& t, const std::string& name) {
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(uint8_t(name[0]))) {
        t.sel.output_drive[0] = char(std::toupper(uint8_t(name[0])));
        t.sel.output_drive[1] = ':';
        t.sel.output_drive[2] = '\0';
    }
}

void set_out_file(Tellux& t, const std::string& name) {
    std::snprintf(t.sel.out_file, sizeof t.sel.out_file, "%s", name.c_str());
}

void open_out_stream(Tellux& t, int kind, int handle) {
    if (handle >= 0 && (kind == 3 || kind == 5)) t.reports.out_stream = t.pc.dos.fdopen(handle, "w");
}

std::string generated_name(const Tellux& t, int kind, char letter) {
    char obs[4] = {};
    std::memcpy(obs, t.sel.obs_id, 3);
    const char* ext = kind >= 3 && kind <= 7 ? kExtensions[kind - 3] : "";
    char name[80];
    std::snprintf(name, sizeof name, "%c:\\%s%02d%02d%c%s", output_drive_letter(t), obs, t.sel.year % 100,
                  t.sel.start_month + 1, letter, ext);
    return name;
}

// Tries the next unused letters (never "Z") until one name can be created
// exclusively. True with the file created and open.
bool generate_unique(Tellux& t, int kind, char& letter, std::string& name, int& handle) {
    if (letter > 'Y') { // every letter was tried in this call
        t.reports.create_class = CreateClass::exists;
        t.reports.create_error = pc::dos_error_code(pc::DosError::exists);
        t.reports.out_handle = handle = -1;
        return false;
    }
    do {
        name = generated_name(t, kind, letter);
        ++letter;
        handle = create_output(t, name, pc::open_flag::exclusive);
    } while (handle < 0 && letter < 'Z');
    return handle >= 0;
}

// The confirmation of a generated name; the key read.
int confirm_generated(Tellux& t, int row, const std::string& name) {
    auto& con = t.pc.console;
    cursor_visible(t, 1);
    frame_window(t, " OUTPUT FILE SELECTION ", " ESC to Abort ", 21, row, 39, 5);
    drop_shadow(t, 21, row, 38, 5, 0, 0);
    con.set_foreground(t.wind.fgborder);
    con.printf(" %s\r\n", name.c_str());
    con.set_foreground(t.wind.textcolor);
    con.print(" Is the   computer generated   output\r\n filename. Is this acceptable ? [y]/n\r\n >y\b");
    return read_key(t);
}

// The name entry dialog. True with a complete name, false on ESC or HOME.
bool enter_name(Tellux& t, int row, std::string& typed) {
    auto& con = t.pc.console;
    frame_window(t, " OUTPUT FILE SELECTION ", " ESC to Abort ", 24, row, 34, 5);
    drop_shadow(t, 24, row, 33, 5, 0, 0);
    con.set_attribute(text_attr(t));
    flush_keys(t);
    con.print(" Please enter a complete output \r\n filename. eg.   c:myfile.txt  \r\n  >");
    typed.clear();
    for (;;) {
        const int key = read_key(t);
        if (is_esc_or_home(key)) return false;
        if (key == keys::ALT_E) fatal_exit(t, 4);
        const uint8_t c = ascii(key);
        if (c == 8) {
            if (!typed.empty()) {
                typed.pop_back();
                con.print("\b \b");
            }
        } else if (c >= 32 && c <= 126) {
            if (typed.size() < 79) {
                const char upper = char(std::toupper(c));
                typed += upper;
                con.put_char(uint8_t(upper));
            }
        } else if (c == 13) {
            if (!typed.empty()) return true; // nothing to create from an empty name
        }
    }
}

void print_disk_full_text(Tellux& t, bool removable, const char* through, char drive) {
    auto& con = t.pc.console;
    if (removable) {
        con.printf(" The disk that you are currently using for\r\n file output is FULL! The current output  \r\n"
                   " file has been CLOSED and is complete     \r\n (through %s)\r\n\n"
                   " PLEASE insert a BLANK FORMATTED DISK in  \r\n drive %c:   Then press    \"ENTER\"    to\r\n",
                   through, drive);
        con.print(" continue.                             \r\n\n You will be prompted for a new output \r\n"
                  " filename.                             \r\n\n     If you wish to ABORT this save,   \r\n"
                  "              press ESC.");
    } else {
        con.printf("  The Hard Drive that you are using for  \r\n  file output is FULL! The current output\r\n"
                   "  file has been CLOSED and is complete   \r\n  (through %s).         \r\n\n",
                   through);
        con.print("  Press \"ENTER\" to continue. You will be\r\n  returned to the HOME MENU.              \r\n\r\n"
                  "       (press ALT E to exit to DOS)       \r\n");
    }
}

// Closes the output file; a stream on the handle is flushed first, so every
// complete record written stays in the file.
void close_output(Tellux& t, int& handle) {
    pc::File* stream = t.reports.out_stream;
    if (stream && stream->is_open() && stream->handle() == handle) {
        t.pc.dos.fclose(stream);
        t.reports.out_stream = nullptr;
    } else if (handle >= 0) {
        t.pc.dos.close(handle);
    }
    if (t.reports.out_handle == handle) t.reports.out_handle = -1;
    handle = -1;
}

// A generated name held by an empty file while the user is asked about it.
// However the question ends (an answer, ALT-E, Ctrl-C, a signal, the end
// of a script) the empty file goes: it only reserved the name.
class Reservation {
public:
    Reservation(Tellux& t, int handle, std::string name) : t_(t), handle_(handle), name_(std::move(name)) {}
    ~Reservation() { release(); }
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
    void release() {
        if (handle_ < 0) return;
        t_.pc.dos.close(handle_);
        t_.pc.dos.remove(name_);
        handle_ = -1;
    }

private:
    Tellux& t_;
    int handle_;
    std::string name_;
};

} // namespace

int select_output_file(Tellux& t, int kind, int spare, int row) {
    (void)spare;
    auto& con = t.pc.console;
    auto& dos = t.pc.dos;
    const pc::ConsoleInfo window = con.info();
    SavedScreen screen(t, 110);

    dos.clear_error();
    char letter = 'A';
    if (t.reports.out_stream) {
        dos.fclose(t.reports.out_stream);
        t.reports.out_stream = nullptr;
    }

    std::string name;
    int handle = -1;
    for (;;) {
        // Generated names.
        const bool created = generate_unique(t, kind, letter, name, handle);
        if (kind == 7) {
            if (!created) return 0;
            dos.close(handle); // the empty file reserves the name
            set_out_file(t, name);
            return 1;
        }
        screen.put_back();
        int answer = 'n'; // no generated name to confirm: straight to the name entry
        if (!created) {
            const int key = file_error_dialog(t, 0);
            screen.put_back();
            restore_window(t, window);
            if (is_esc_or_home(key)) return keys::HOME;
            if (key == keys::ALT_E) fatal_exit(t, 3);
            // "y" asked to enter a path\name; the refused name is not offered again.
            if (!(is_yes(key) && t.reports.create_class == CreateClass::access_denied)) return 0;
            cursor_visible(t, 1);
        } else {
            Reservation reserved(t, handle, name);
            answer = confirm_generated(t, row, name);
            screen.put_back();
            restore_window(t, window);
            reserved.release();
        }
        if (is_yes(answer) || answer == keys::ENTER) {
            handle = create_output(t, name, pc::open_flag::truncate);
            if (handle < 0) return -1;
            set_out_file(t, name);
            open_out_stream(t, kind, handle);
            restore_window(t, window);
            return handle;
        }
        if (is_esc_or_home(answer)) {
            screen.put_back();
            return -1;
        }
        if (answer == keys::ALT_E) fatal_exit(t, 4);

        // Name entry, then the typed name's creation.
        bool redo = false;
        while (!redo) {
            std::string typed;
            if (!enter_name(t, row, typed)) {
                screen.put_back();
                restore_window(t, window);
                return -1;
            }
            // The file error dialog over the saved screen; the key answered.
            auto ask = [&] {
                screen.put_back();
                const int key = file_error_dialog(t, 1);
                screen.put_back();
                restore_window(t, window);
                if (key == keys::ALT_E) fatal_exit(t, 5);
                return key;
            };
            // A typed name that cannot be made is explained, not dropped
            // silently: 0 to enter another name, else the result to return
            // (-1 or HOME).
            auto explain_failure = [&] {
                const int key = ask();
                if (t.reports.create_class == CreateClass::access_denied && (is_yes(key) || key == keys::ENTER))
                    return 0;
                return key == keys::HOME ? int(keys::HOME) : -1;
            };
            dos.clear_error();
            if (!dos.exists(typed)) {
                handle = create_output(t, typed, pc::open_flag::truncate);
                if (handle < 0) {
                    if (const int result = explain_failure()) return result;
                    continue;
                }
            } else {
                handle = create_output(t, typed, pc::open_flag::exclusive);
                if (handle < 0 && t.reports.create_class != CreateClass::exists) {
                    // Refused for another reason (a read-only drive): nothing to overwrite.
                    if (const int result = explain_failure()) return result;
                    continue;
                }
                if (handle < 0) {
                    const int key = ask();
                    if (key == -99) {
                        handle = create_output(t, typed, pc::open_flag::truncate);
                        con.set_attribute(text_attr(t));
                        if (handle < 0) { // a protected file: say so
                            if (const int result = explain_failure()) return result;
                            continue;
                        }
                    } else if (is_esc_or_home(key)) {
                        dos.clear_error();
                        return -1;
                    } else {
                        set_output_drive(t, typed);
                        redo = true; // back to generated names, next letter
                        continue;
                    }
                }
            }

            // A typed name that could be created.
            set_output_drive(t, typed);
            set_out_file(t, typed);
            screen.put_back();
            restore_window(t, window);
            open_out_stream(t, kind, handle);
            cursor_visible(t, 0);
            return handle;
        }
    }
}

int file_error_dialog(Tellux& t, int user_named) {
    auto& con = t.pc.console;
    t.wind.width = 50;
    const CreateClass cls = t.reports.create_class;
    if (cls == CreateClass::created) return 2;

    // Keep a dialog whose left edge was left far right (by a menu) on the screen.
    auto frame = [&](int width, int height, int shadow_width, int top, const char* bottom) {
        const int left = std::clamp<int>(t.wind.left, 1, 80 - width);
        frame_window(t, " FILE ERROR ", bottom, left, top, width, height);
        drop_shadow(t, left, top, shadow_width, height, 0, 0);
    };
    switch (cls) {
    case CreateClass::access_denied: frame(45, 6, 44, t.wind.top, ""); break;
    case CreateClass::drive:
        t.wind.height = 10;
        frame(49, 10, 49, t.wind.top, "");
        break;
    case CreateClass::exists:
        t.wind.height = 6;
        frame(41, 6, 40, 8, " ESC to abort ");
        break;
    default:
        t.wind.height = 11;
        frame(49, 11, 49, t.wind.top, "");
        break;
    }
    con.clear();
    con.set_foreground(t.wind.errorcolor);
    con.put_char(7);
    switch (cls) {
    case CreateClass::access_denied:
        if (user_named == 0)
            con.print(" This program was unable to generate a   \r\n UNIQUE filename. Would you like to enter\r\n"
                      " a path\name (\"n\" will escape from save).\r\n  [y]/n >y");
        else
            con.print(" The  USER  selected filename  was not   \r\n UNIQUE. Would you like to enter a new   \r\n"
                      " path\name (\"n\" will escape from save).\r\n [y]/n >");
        break;
    case CreateClass::drive:
        con.print(" This program was unable to ACCESS the   \r\n user selected output drive. This will   \r\n"
                  " happen if the output drive specified in \r\n the PREFERENCES MENU(accessible from the\r\n"
                  " HOME screen), is INVALID. PRESS the HOME\r\n key to RESELECT the current output drive\r\n"
                  " or PRESS \"ENTER\" to continue (aborts  \r\n the save and returns to the point at    \r\n"
                  " which save was requested). >");
        break;
    case CreateClass::exists:
        con.printf(" The selected filename already EXISTS! \r\n         OVERWRITE THIS FILE           \r\n\r\n"
                   " [Yes]/Redo/exit to DOS ? ([y]/r/ALT E)\r\n >y%c",
                   '\b');
        break;
    default:
        con.printf(" This program was UNABLE to CREATE an    \r\n output file. The cause of this error    \r\n"
                   " is UNKNOWN. PLEASE return to the        \r\n PREFERENCES MENU (accessible from the   \r\n"
                   " HOME screen) and try changing the       \r\n output device. PRESS the HOME key to go \r\n"
                   " to the HOME screen or PRESS \"ENTER\" to\r\n continue(this aborts a save and returns \r\n"
                   " to the point at which a save was        \r\n requested). >%d",
                   t.reports.create_error);
        break;
    }
    const int key = read_key(t);
    if (cls == CreateClass::exists && is_yes(key)) return -99;
    con.set_attribute(text_attr(t));
    return key;
}

int check_disk_space(Tellux& t, uint32_t needed, int& handle, int kind, const char* through) {
    const int drive = output_drive_letter(t) - '@';
    pc::DiskFree df;
    uint64_t free_bytes = 0;   // a product of three 32-bit counts
    if (t.pc.dos.disk_free(drive, df) == 0)
        free_bytes = uint64_t(df.bytes_per_sector) * df.sectors_per_cluster * df.free_clusters;
    if (free_bytes > uint64_t(needed) + 1000) return 1;
    return report_disk_full(t, handle, kind, through);
}

int report_disk_full(Tellux& t, int& handle, int kind, const char* through) {
    char upto[20];
    std::snprintf(upto, sizeof upto, "%s", through ? through : "");
    const char letter = output_drive_letter(t);
    const bool removable = !output_drive_fixed(t);

    auto& con = t.pc.console;
    const pc::ConsoleInfo window = con.info();
    SavedScreen screen(t, 124);
    if (removable) {
        close_output(t, handle);
        frame_window(t, " INSUFFICIENT DISK SPACE ", "", 18, 8, 44, 15);
    } else {
        frame_window(t, " INSUFFICIENT DISK SPACE ", "", 18, 8, 44, 11);
        close_output(t, handle);
    }
    print_disk_full_text(t, removable, upto, letter);
    const int key = read_key(t);
    // The user may have changed the disk, or made room, while the dialog
    // waited: DOS is to look at the drive afresh.
    t.pc.dos.disk_reset();
    screen.put_back();
    restore_window(t, window);
    if (key == keys::ALT_E) fatal_exit(t, 19);
    if (key == keys::ENTER && removable) {
        t.wind.top = 8;
        handle = select_output_file(t, kind, 22, 8);
        t.wind.top = 2;
        screen.put_back();
        restore_window(t, window);
        return 1;
    }
    return -1;
}

bool output_drive_fixed(Tellux& t) { return t.pc.dos.media_descriptor(output_drive_letter(t) - '@') == 0xF8; }

bool is_output_handle(int result) { return result > 4 && result != keys::HOME; }

RecordWrite write_record(Tellux& t, int handle, const char* bytes, size_t n) {
    auto& dos = t.pc.dos;
    pc::File* stream = t.reports.out_stream;
    const bool through_stream = stream && stream->is_open() && stream->handle() == handle;
    // Where the record begins; what the stream still holds goes out first.
    const long start = through_stream && stream->flush() != 0 ? -1 : dos.seek(handle, 0, SEEK_CUR);
    bool some_written = true;   // a stream cannot tell how much reached the disk
    if (through_stream) {
        const bool all_taken = stream->write(bytes, 1, n) == n;
        if (stream->flush() == 0 && all_taken && !stream->error()) return RecordWrite::whole;
        stream->discard_buffer();
    } else {
        const long put = dos.write(handle, bytes, long(n));
        if (put == long(n)) return RecordWrite::whole;
        some_written = put > 0;
    }
    // A write of no bytes ends the file where the handle stands.
    const bool cut = start >= 0 && dos.seek(handle, start, SEEK_SET) == start && dos.write(handle, "", 0) == 0;
    return cut || !some_written ? RecordWrite::cut_back : RecordWrite::part_left;
}

} // namespace tellux

namespace tellux {

void note_saved_file(Tellux& t, const char* dos_name) {
    std::string line = std::string("TELLUX: ") + dos_name + " saved";
    const std::string host = t.pc.dos.resolve(dos_name);
    if (!host.empty()) {
        std::error_code ec;
        const std::filesystem::path full = std::filesystem::absolute(host, ec);
        line += " as " + (ec ? host : full.lexically_normal().string());
    }
    t.pc.write_stderr(line + "\n");
}

void tell_saved_file(Tellux& t, const char* dos_name) {
    note_saved_file(t, dos_name);
    // In the title bar, right of its name; the bar comes back at the next key.
    auto& text = t.pc.text;
    pc::Cell kept[pc::TextScreen::kColumns];
    for (int c = 1; c <= pc::TextScreen::kColumns; ++c) kept[c - 1] = text.at(c, 1);
    std::string line = std::string(" Saved as ") + dos_name + " ";
    if (line.size() > 48) line = line.substr(0, 48);
    const int first = pc::TextScreen::kColumns - int(line.size()) + 1;
    for (size_t i = 0; i < line.size(); ++i) text.set(first + int(i), 1, pc::Cell{uint8_t(line[i]), 112});
    t.pc.keyboard.wait();
    for (int c = 1; c <= pc::TextScreen::kColumns; ++c) text.set(c, 1, kept[c - 1]);
}

} // namespace tellux
