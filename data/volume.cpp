// The data-volume check: find the year directories on the CD-ROM drive, or
// ask for another drive letter until they are found.
#include "data/volume.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/fatal_exit.h"
#include "core/preferences.h"
#include "ui/toolkit.h"

namespace tellux {

const char* const kVolumeLabel = "VOROVI1";

namespace {

const char* const kFixedYears[5] = {"MAG1985", "MAG1986", "MAG1987", "MAG1988", "MAG1989"};
const char* const kDirPatterns[2] = {"%c:\\MAG2*", "%c:\\MAG1*"};

// The next entry that is a directory; a file of a matching name does not
// count. 0 found, -1 none.
int next_directory(pc::Dos& dos, pc::FindData& fd, int found) {
    while (found == 0 && !(fd.attributes & pc::attr::directory)) found = dos.find_next(fd);
    return found;
}

void store_year_dir(Tellux& t, int index, const std::string& name) {
    std::snprintf(t.year_dirs[index], sizeof t.year_dirs[index], "%.7s", name.c_str());
}

bool has_volume_label(Tellux& t, char drive) {
    char pattern[16];
    std::snprintf(pattern, sizeof pattern, "%c:\\%s", drive, kVolumeLabel);
    pc::FindData fd;
    return t.pc.dos.find_first(pattern, pc::attr::volume_label, fd) == 0 && (fd.attributes & pc::attr::volume_label);
}

} // namespace

void protect_data_volume(Tellux& t) { t.pc.dos.write_protect(t.sel.cdrom_drive[0]); }

void check_data_volume(Tellux& t, int called_from_preferences) {
    auto& dos = t.pc.dos;
    auto& con = t.pc.console;
    cursor_visible(t, 1);
    std::unique_ptr<ScreenSave> save(new (std::nothrow) ScreenSave);
    if (!save) fatal_exit(t, 116);

    t.home_year_text[0] = t.home_range_text[0] = t.home_obs_text[0] = '\0';
    t.sel.year = 0;
    t.sel.start_month = -1;
    t.sel.obs_id[0] = '\0';

    pc::FindData fd;
    const char* pattern_format = nullptr;
    for (;;) {
        const char drive = t.sel.cdrom_drive[0];
        char pattern[16];
        for (const char* format : kDirPatterns) {
            std::snprintf(pattern, sizeof pattern, format, drive);
            if (next_directory(dos, fd, dos.find_first(pattern, pc::attr::directory, fd)) == 0) {
                pattern_format = format;
                break;
            }
        }
        if (pattern_format) break;

        con.save_rect(1, 1, 80, 24, save->bytes);
        if (called_from_preferences) {
            frame_window(t, " INPUT DEVICE ERROR ", " ALT E to exit ", 40, 9, 35, 6);
        } else {
            title_screen(t, 0);
            frame_window(t, " INPUT DEVICE ERROR ", " ALT E to exit ", 20, 8, 35, 6);
        }
        cursor_visible(t, 1);
        // The first line fills the interior exactly; the console wraps there, and a line
        // end after it would scroll that line out of the window. Place each line instead.
        static const char* const kPrompt[] = {" TELLUX  was unable  to find  the ",
                                              " proper file directories! Please ",
                                              " enter a  new Input Drive letter ",
                                              " (CD_ROM device). (eg. M)", " >"};
        for (int row = 0; row < 5; ++row) {
            con.move_to(1, row + 1);
            con.print(kPrompt[row]);
        }
        const uint16_t key = read_key(t);
        if (key == keys::ALT_E) fatal_exit(t, 0);
        t.sel.cdrom_drive[0] = char(std::toupper(key & 0xFF));
        con.restore_rect(1, 1, 80, 24, save->bytes);
    }

    protect_data_volume(t);
    store_year_dir(t, 0, fd.name);
    if (has_volume_label(t, t.sel.cdrom_drive[0])) {
        for (int i = 0; i < 5; ++i) store_year_dir(t, i, kFixedYears[i]);
        t.year_dir_count = 5;
    } else {
        int count = 1;
        while (count < 10 && next_directory(dos, fd, dos.find_next(fd)) == 0) store_year_dir(t, count++, fd.name);
        t.year_dir_count = int16_t(count);
        for (int pass = 0; pass < count - 1; ++pass)
            for (int i = 0; i + 1 < count; ++i)
                if (std::strcmp(t.year_dirs[i + 1], t.year_dirs[i]) < 0) {
                    char tmp[40];
                    std::memcpy(tmp, t.year_dirs[i], sizeof tmp);
                    std::memcpy(t.year_dirs[i], t.year_dirs[i + 1], sizeof tmp);
                    std::memcpy(t.year_dirs[i + 1], tmp, sizeof tmp);
                }
    }
    cursor_visible(t, 0);
}

} // namespace tellux
