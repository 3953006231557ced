// A small generated volume shared by the data tests (made once per run), and
// the range fields the date-range dialog would set.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>

#include "core/tellux.h"
#include "data/day_record.h"
#include "data/volume_files.h"
#include "make_volume/volume_writer.h"
#include "tellux_test.h"

namespace datatest {

namespace fs = std::filesystem;

// BOU 1988 and 1989 (January, February, July, August, December), HON 1989
// July (recorded X, Y, Z, F), BSL 1986 April (the month it was installed).
inline const fs::path& shared_volume() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("tellux-data-tests-" + std::to_string(::getpid()));
        fs::remove_all(d);
        std::string error;
        volgen::VolumeSpec spec{d.string(), {1988, 1989}, {"BOU"}, {1, 2, 7, 8, 12}, 7};
        if (!volgen::write_volume(spec, &error)) ADD_FAILURE() << error;
        if (!volgen::write_volume({d.string(), {1989}, {"HON"}, {7}, 7}, &error)) ADD_FAILURE() << error;
        if (!volgen::write_volume({d.string(), {1986}, {"BSL"}, {4}, 7}, &error)) ADD_FAILURE() << error;
        std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("tellux-data-tests-" + std::to_string(::getpid()))); });
        return d;
    }();
    return dir;
}

// Drive L: on the shared volume (read-only use), before the machine exists.
inline void map_shared_volume(telluxtest::Session& run, char letter = 'L') {
    pc::DriveConfig cfg;
    cfg.host_dir = shared_volume().string();
    cfg.media = pc::Media::cdrom;
    run.pc.add_drive(letter, cfg);
}

// A copy of the shared volume that a test may damage, as drive L:.
inline fs::path copy_volume(telluxtest::Session& run) {
    const fs::path dir = run.pc.make_drive('L');
    fs::copy(shared_volume(), dir, fs::copy_options::recursive);
    return dir;
}

inline int day_of_year(int year, int month, int day) {
    int doy = day;
    for (int m = 0; m < month; ++m) doy += tellux::days_in_month(year, m);
    return doy;
}

// The range as the date-range dialog leaves it (months 0-11).
inline void set_range(tellux::Tellux& t, const char* obs, int year, int start_month, int start_day, int end_month,
                      int end_day) {
    telluxtest::set_range_fields(t.sel, year, obs, start_month, start_day, end_month, end_day);
}

inline int32_t code(int year, int month, int day) { return year * 1000 + day_of_year(year, month, day); }

// A record straight from a host file.
inline tellux::DayRecord record_of(const fs::path& file, int index) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    tellux::DayRecord r;
    if (bytes.size() >= size_t(index + 1) * tellux::kDayBytes)
        tellux::decode_day_record(reinterpret_cast<const uint8_t*>(bytes.data()) + size_t(index) * tellux::kDayBytes, r);
    return r;
}

} // namespace datatest
