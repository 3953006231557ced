// Day-record files for the readers' harnesses: a range of 1988 or 1989 at
// BOU and its one or two month files on drive L:, built from the demo
// generator's records and damaged as the fuzzer says (words set to any
// value, day codes above all; files cut short, grown, missing or made of
// raw bytes).
#pragma once
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "data/day_record.h"
#include "data/volume_files.h"
#include "fuzz_pc.h"
#include "make_volume/volume_writer.h"

namespace fuzzpc {

// The generator's month files, made once.
inline const std::vector<uint8_t>& base_month(int year, int month) {
    static std::map<int, std::vector<uint8_t>> files;
    if (files.empty()) {
        const fs::path dir = FuzzPc::instance().dir('L').parent_path() / "base";
        volgen::VolumeSpec spec;
        spec.dir = dir.string();
        spec.years = {1988, 1989};
        spec.observatories = {"BOU"};
        std::string error;
        if (!volgen::write_volume(spec, &error)) std::abort();
        for (int y : spec.years)
            for (int m = 1; m <= 12; ++m) {
                const fs::path p = dir / volgen::station_dir("BOU", y) / volgen::day_file_name("BOU", y, m);
                std::FILE* f = std::fopen(p.c_str(), "rb");
                if (!f) std::abort();
                std::vector<uint8_t> bytes(size_t(fs::file_size(p)));
                if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
                std::fclose(f);
                files[y * 100 + m] = std::move(bytes);
            }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    return files.at(year * 100 + month);
}

// One month file at path as the fuzzer damages it, or none. Written from
// the generator's bytes, then patched in place: no copy of the month.
inline void place_damaged_month(FuzzedDataProvider& in, int year, int month, const fs::path& path) {
    enum Kind { as_made, patched, cut, grown, missing, raw };
    const int kind = in.ConsumeIntegralInRange<int>(0, raw);
    if (kind == missing) return;
    if (kind == raw) {
        write_host_file(path, in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 3 * tellux::kDayBytes)));
        return;
    }
    const std::vector<uint8_t>& base = base_month(year, month);
    if (!write_host_file(path, base) || kind == as_made) return;
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) return;
    const int records = int(base.size() / tellux::kDayBytes);
    const int patches = in.ConsumeIntegralInRange<int>(1, 24);
    for (int i = 0; i < patches && in.remaining_bytes() > 0; ++i) {
        const int record = in.ConsumeIntegralInRange<int>(0, records - 1);
        // The day code is the word the readers and modules trust most.
        const int word = in.ConsumeBool() ? tellux::word::day_code
                                          : in.ConsumeIntegralInRange<int>(0, tellux::kDayWords - 1);
        const int32_t base_code = int32_t(year * 1000);
        const int32_t value = in.ConsumeBool() ? base_code + in.ConsumeIntegralInRange<int32_t>(-2, 370)
                                               : in.ConsumeIntegral<int32_t>();
        uint8_t bytes[4];
        tellux::encode_word(value, bytes);
        std::fseek(f, long(record) * tellux::kDayBytes + long(word) * 4, SEEK_SET);
        std::fwrite(bytes, 1, 4, f);
    }
    std::fclose(f);
    std::error_code ec;
    if (kind == cut) fs::resize_file(path, in.ConsumeIntegralInRange<size_t>(0, base.size()), ec);
    if (kind == grown)
        fs::resize_file(path, base.size() + in.ConsumeIntegralInRange<size_t>(1, tellux::kDayBytes + 7), ec);
}

// Picks a range (at most two months, as the date-range box allows), writes
// its month files on L: (nothing else is left there) and sets the selection.
inline void place_range(FuzzedDataProvider& in, tellux::Tellux& t) {
    const int year = in.ConsumeBool() ? 1988 : 1989;
    const int start_month = in.ConsumeIntegralInRange<int>(0, 11);
    const int end_month = start_month < 11 && in.ConsumeBool() ? start_month + 1 : start_month;
    const int start_length = tellux::days_in_month(year, start_month);
    const int end_length = tellux::days_in_month(year, end_month);
    const int start_day = in.ConsumeIntegralInRange<int>(1, start_length);
    const int end_day =
        in.ConsumeIntegralInRange<int>(end_month == start_month ? start_day : 1, end_length);
    telluxtest::set_range_fields(t.sel, year, "BOU", start_month, start_day, end_month, end_day);
    std::snprintf(t.sel.obs_name, sizeof t.sel.obs_name, "BOULDER");

    const fs::path volume = FuzzPc::instance().dir('L');
    std::error_code ec;
    fs::remove_all(volume, ec);
    fs::create_directories(volume, ec);
    const fs::path station = volume / volgen::station_dir("BOU", year);
    for (int month : {start_month, end_month}) {
        place_damaged_month(in, year, month + 1, station / volgen::day_file_name("BOU", year, month + 1));
        if (end_month == start_month) break;
    }
}

} // namespace fuzzpc
