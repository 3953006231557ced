// The user preferences: the VARNO_CD.CFG file, the " USER PREFERENCES "
// window and its save choice.
#include "core/preferences.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/fatal_exit.h"
#include "data/volume.h"
#include "ui/flow_diagram.h"
#include "ui/help.h"
#include "ui/toolkit.h"

namespace tellux {

namespace {

// Keeps the user's colours, drives, start-up picture flag and printer type in step between the
// program state and a small text file. The file is positional: the reader goes by line number and
// fixed columns and ignores the labels, so load_preferences and write_preferences must change
// together. The dialog edits the live state directly and redraws after each key, which makes a new
// colour visible at once. Leaving with ESC undoes most edits by loading the file again, while
// ENTER keeps them for the run and may also write them out.
constexpr const char* kConfigFile = "VARNO_CD.CFG";
constexpr const char* kNewConfigFile = "VARNO_CD.$$$";   // the settings being saved
constexpr int kLineChars = 80;   // a line is read as at most 79 characters

// Handles ASCII letters only, where lower case lies 32 above upper case: 'l' (108) becomes 'L'
// (76). Other characters, including the zero of an empty field, come back unchanged.
char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// The number that starts at character 18 of a line: blanks skipped, the
// first non-digit ends it, no digits give 0.
int16_t number_at_18(const char* line) {
    // With exactly 17 characters, line + 17 is the terminating zero, which is still readable and
    // gives 0; anything shorter has to stop here.
    if (std::strlen(line) < 17) return 0;
    const char* p = line + 17;
    while (*p == ' ') ++p;
    int value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Clamping inside the loop keeps the next step small: at most 32767 * 10 + 9 = 327679. A
        // long run of digits thus ends as 32767 and does not overflow the int or the int16_t
        // result.
        if (value > 32767) value = 32767;
    }
    return int16_t(value);
}

// Characters 16-17 of a line ("C:"), as far as the line has them.
void drive_at_16(const char* line, char* field) {
    const size_t len = std::strlen(line);
    int n = 0;
    // In "output drive = C:" the letter is at index 15 and the colon at index 16. The field needs
    // room for three characters with the terminator, and a line that is too short leaves it empty.
    for (size_t i = 15; i < 17 && i < len && line[i] != '\n'; ++i) field[n++] = line[i];
    field[n] = '\0';
}

void set_defaults(Tellux& t) {
    t.wind.textcolor = 10;
    t.wind.bkcolor = 1;
    t.wind.fgborder = 11;
    t.wind.errorcolor = 14;
    std::snprintf(t.sel.cdrom_drive, sizeof t.sel.cdrom_drive, "L:");
    std::snprintf(t.sel.output_drive, sizeof t.sel.output_drive, "C:");
    t.startup_picture = 1;
    t.printer_type = 0;
}

const char* printer_name(const Tellux& t) {
    return t.printer_type == 1 ? "LASER PRINTER" : "DOT MATRIX PRINTER";
}

// A drive letter as shown; an empty field shows as a blank.
char shown_letter(const char* field) { return field[0] ? field[0] : ' '; }

void draw_window(Tellux& t) {
    auto& con = t.pc.console;
    frame_window(t, " USER PREFERENCES ", "", t.wind.left, 2, 30, 13);
    con.set_attribute(text_attr(t));
    con.print("  TO CHANGE AN ITEM  PRESS\r\n    TEXT COLOR         F3 \r\n");
    con.print("    BACKGROUND COLOR   F4 \r\n");
    con.set_foreground(t.wind.fgborder);
    con.print("    HIGHLIGHT COLOR    F5 \r\n");
    con.set_foreground(t.wind.errorcolor);
    con.print("    SPECIAL MESSAGES   F6 \r\n");
    con.set_foreground(t.wind.textcolor);
    // The longer name has 18 characters, so a width of 19 keeps one blank before F7 and the same
    // column for both printers.
    con.printf("    %-19sF7 \r\n", printer_name(t));
    con.printf("    OUTPUT DRIVE = %c:  F8 \r\n", shown_letter(t.sel.output_drive));
    con.printf("    CD-ROM DRIVE = %c:  F9 \r\n", shown_letter(t.sel.cdrom_drive));
    con.print("    RESTORE PREFERENCES F10\r\n");
    con.print("\r\n  press ENTER when finished");
}

// The F8 (output) and F9 (data volume) prompts for a new drive letter.
void drive_prompt(Tellux& t, bool cdrom) {
    auto& con = t.pc.console;
    // Points into the live selection, so the letter stored below takes effect without a further
    // copy.
    char* field = cdrom ? t.sel.cdrom_drive : t.sel.output_drive;
    frame_window(t, cdrom ? " INPUT DRIVE " : " OUTPUT DRIVE ", "", t.wind.left, 10, 30, 4);
    con.set_attribute(text_attr(t));
    cursor_visible(t, 1);
    if (cdrom)
        con.printf(" Please enter a new CD-ROM\r\n drive letter (normally L:)\r\n >%c:\b\b", shown_letter(field));
    else
        con.printf(" Please enter a new output\r\n drive letter >%c:\b\b", shown_letter(field));

    const uint16_t key = read_key(t);
    char letter = field[0];
    // ENTER keeps the present letter. For other keys the low byte is the character; a function key
    // such as 0x3D00 has 0 there, falls below 'A' and ends in the default letter.
    if (key != keys::ENTER) letter = upper(char(key & 0xFF));
    const char last = cdrom ? 'S' : 'K';
    if (letter < 'A' || letter > last) {
        letter = cdrom ? 'L' : 'C';
        con.clear();
        con.print("\a");
        con.set_foreground(t.wind.errorcolor);
        con.print(cdrom ? " CD-ROM Drive letter must \r\n fall in the range A - S"
                        : " Drive letter must fall \r\n  in the range A - K");
        con.set_foreground(t.wind.errorcolor + 128);
        con.print(" !");
        con.set_attribute(text_attr(t));
        wait_seconds(t, 2.0);
    }
    field[0] = letter;
    // Cuts the field to the letter alone, dropping a colon or backslash that followed it.
    field[1] = '\0';

    if (cdrom) {
        con.set_window(t.wind.left, 10, t.wind.left + 30, 14);
        con.set_attribute(text_attr(t));
        con.clear();
        check_data_volume(t, 1);
    }
}

// The background is a parameter because the dialog passes the colour it started with, not the one
// just chosen, so the cleared area matches the screen around it.
void clear_window_area(Tellux& t, int background) {
    auto& con = t.pc.console;
    con.set_window(t.wind.left, 2, t.wind.left + 30, 15);
    // A text attribute holds the background in its high four bits: text colour 10 on background 1
    // gives 10 + 16 = 26.
    con.set_attribute(t.wind.textcolor + 16 * background);
    con.clear();
}

// "Use / don't save" or "Use / save": true for the second.
bool save_choice(Tellux& t) {
    auto& con = t.pc.console;
    frame_window(t, " PREFERENCE SAVE ", "", t.wind.left, 2, 24, 3);
    bool save = false;
    for (;;) {
        con.move_to(1, 1);
        // 112 is 7 * 16 + 0, black on light grey, and marks the selected entry.
        con.set_attribute(save ? text_attr(t) : 112);
        con.print("  Use / don't save  ");
        con.set_attribute(save ? 112 : text_attr(t));
        con.print("\r\n  Use / save        ");
        con.set_attribute(text_attr(t));
        const uint16_t key = read_key(t);
        if (key == keys::ALT_E) fatal_exit(t, 22);
        if (key == keys::ENTER) return save;
        // Any key other than ENTER and ALT-E moves the bar, not just the arrows. ENTER pressed at
        // once means "don't save".
        save = !save;
    }
}

// The new settings go to a file of their own first; the old VARNO_CD.CFG
// is replaced only once they are complete, so a full or failing disk leaves
// it as it was.
void write_preferences(Tellux& t) {
    auto& dos = t.pc.dos;
    pc::File* f = dos.fopen(kNewConfigFile, "w");
    if (!f) fatal_exit(t, 126);
    f->printf("wind.textcolor = %d\n", t.wind.textcolor);
    f->printf("wind.bkcolor   = %d\n", t.wind.bkcolor);
    f->printf("wind.fgborder  = %d\n", t.wind.fgborder);
    // This label is one character longer than the others, so the number starts at character 19;
    // number_at_18 still finds it because it skips blanks.
    f->printf("windo.errorcolor= %d\n", t.wind.errorcolor);
    f->printf("output drive = %c:\n", shown_letter(t.sel.output_drive));
    f->printf("CD-ROM drive = %c:\n", shown_letter(t.sel.cdrom_drive));
    f->printf("%s\n", t.startup_picture == 1 ? "enable " : "disable");
    f->puts(t.printer_type == 1 ? "LASER PRINTER" : "DOT_MATRIX PRINTER");
    // Must be read before fclose, after which f may no longer be used.
    const bool failed = f->error();
    // fclose stands first in the condition so that the stream is closed even when a write has
    // already failed. Its own result counts too, since buffered text may reach the disk only then.
    if (dos.fclose(f) != 0 || failed) {
        dos.remove(kNewConfigFile);
        fatal_exit(t, 126);
    }
    // Has to be asked before the removal: the answer decides below whether a failed rename may
    // delete the new file.
    const bool had_old = dos.exists(kConfigFile);
    if (had_old && dos.remove(kConfigFile) != 0) {
        dos.remove(kNewConfigFile);
        fatal_exit(t, 126);
    }
    // Once the old file is gone the new one is the only copy: it stays.
    if (dos.rename(kNewConfigFile, kConfigFile) != 0) {
        if (!had_old) dos.remove(kNewConfigFile);
        fatal_exit(t, 126);
    }
}

} // namespace

int load_preferences(Tellux& t) {
    std::snprintf(t.sel.cdrom_drive, sizeof t.sel.cdrom_drive, "   ");
    int result = -1;
    pc::File* f = t.pc.dos.fopen(kConfigFile, "r");
    if (!f) {
        set_defaults(t);
    } else {
        char line[kLineChars];
        for (int n = 1; n <= 9; ++n) {
            if (!f->gets(line, kLineChars)) break;   // a missing line leaves its field
            switch (n) {
            case 1: t.wind.textcolor = number_at_18(line); break;
            case 2: t.wind.bkcolor = number_at_18(line); break;
            case 3: t.wind.fgborder = number_at_18(line); break;
            case 4: t.wind.errorcolor = number_at_18(line); break;
            case 5:
                drive_at_16(line, t.sel.output_drive);
                t.sel.output_drive[0] = upper(t.sel.output_drive[0]);
                break;
            case 6:
                // The data-volume drive is kept as "L:\".
                if (std::strlen(line) > 15 && line[15] != '\n')
                    std::snprintf(t.sel.cdrom_drive, sizeof t.sel.cdrom_drive, "%c:\\", line[15]);
                else
                    t.sel.cdrom_drive[0] = '\0';
                break;
            case 7:
                // Only the first letter counts: "enable " sets the flag, any other text leaves it
                // as it was.
                if (line[0] == 'e') t.startup_picture = 1;
                break;
            case 8: t.printer_type = line[0] == 'L' ? 1 : 0; break;
            case 9: t.text_mode = std::strncmp(line, "4350", 4) == 0 ? 4350 : 25; break;
            }
        }
        t.pc.dos.fclose(f);
        result = 1;
    }
    // Runs for both the file and the defaults, because the frame style is not stored and the
    // border background follows the background colour.
    set_double_line_frame(t.wind);
    t.wind.border = 1;
    t.wind.bkborder = t.wind.bkcolor;
    return result;
}

int preferences_dialog(Tellux& t) {
    auto& con = t.pc.console;
    const int background = t.wind.bkcolor;
    // Starts at -1 because each redraw adds one before the key is read. ENTER as the first key
    // leaves 0 and skips the save question; F3 and then ENTER gives 1 and asks it. Keys without a
    // function count as well, while F1 and F2 take their own step back.
    int changes = -1;
    int result = 0;

    for (bool done = false; !done;) {
        t.wind.border = 1;
        draw_window(t);
        ++changes;
        const uint16_t key = read_key(t);
        switch (key) {
        // The test is >= rather than ==, so an oversized number read from the file also returns to
        // 0. Text colours run from 0 to 15, backgrounds only from 0 to 7.
        case 0x3D00: t.wind.textcolor = t.wind.textcolor >= 15 ? 0 : t.wind.textcolor + 1; break;
        case 0x3E00: t.wind.bkcolor = t.wind.bkcolor >= 7 ? 0 : t.wind.bkcolor + 1; break;
        case 0x3F00: t.wind.fgborder = t.wind.fgborder >= 15 ? 0 : t.wind.fgborder + 1; break;
        case 0x4000: t.wind.errorcolor = t.wind.errorcolor >= 15 ? 0 : t.wind.errorcolor + 1; break;
        case 0x4100: t.printer_type = int16_t(1 - t.printer_type); break;
        case 0x4200: drive_prompt(t, false); break;
        case 0x4300: drive_prompt(t, true); break;
        case 0x4400:
            load_preferences(t);
            changes = 0;
            break;
        case keys::F1:
            help_screen(t, 1, 0);
            --changes;
            break;
        case keys::F2: {
            // The nothrow form returns null when memory is short, which lets the program end with
            // its own exit code instead of an exception.
            std::unique_ptr<ScreenSave> save(new (std::nothrow) ScreenSave);
            if (!save) fatal_exit(t, 125);
            save_screen(t, *save);
            flow_diagram(t, 2);
            text_mode_back(t);
            con.clear();
            restore_screen(t, *save);
            con.set_attribute(text_attr(t));
            --changes;
            break;
        }
        case keys::ESC: {
            // Leaving without ENTER forgets the changes, except the printer
            // type and the data-volume drive.
            const int16_t printer = t.printer_type;
            const char cdrom = t.sel.cdrom_drive[0];
            load_preferences(t);
            t.printer_type = printer;
            // Puts back just the letter; the rest of the field comes from the reload. With 'E'
            // chosen and "L:\" in the file the result is "E:\".
            t.sel.cdrom_drive[0] = cdrom;
            changes = 0;
            done = true;
            break;
        }
        case keys::ENTER:
            result = 1;
            done = true;
            break;
        case keys::ALT_E:
            con.set_attribute(112);
            con.set_window(1, 1, 80, t.screen_rows);
            con.clear();
            fatal_exit(t, 22);
        default: break;
        }
    }

    cursor_visible(t, 0);
    t.wind.bkborder = t.wind.bkcolor;
    clear_window_area(t, background);
    t.sel.output_drive[0] = upper(t.sel.output_drive[0]);
    // ESC always arrives here with 0, so it never reaches the save question.
    if (changes == 0) return result;

    // Declining to save does not undo anything: the new settings stay in force for this run and
    // the result is still 1.
    if (result == 1 && save_choice(t)) write_preferences(t);

    flush_keys(t);
    clear_window_area(t, background);
    con.set_attribute(text_attr(t));
    return result;
}

} // namespace tellux
