// Day-record files for the readers' harnesses: a range of 1988 or 1989 at
// BOU and its one or two month files on drive L: (a volume in memory),
// built from the demo generator's records and damaged as the fuzzer says
// (words set to any value, day codes above all; files cut short, grown,
// missing or made of raw bytes).
#pragma once
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "data/day_record.h"
#include "data/volume_files.h"
#include "fuzz_pc.h"
#include "make_volume/volume_writer.h"
#include "pc/memory_disk.h"

namespace fuzzpc {

// The generator's month files, made once.
inline const pc::MemoryDisk::Bytes& base_month(int year, int month) {
    static std::map<int, pc::MemoryDisk::Bytes> files;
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
                files[y * 100 + m] = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
            }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    return files.at(year * 100 + month);
}

// A buffer for a damaged month that no volume holds any more: fresh memory
// for a month in every input cost more than the rest of the input.
inline std::shared_ptr<std::vector<uint8_t>> month_buffer() {
    static std::vector<std::shared_ptr<std::vector<uint8_t>>> pool;
    for (const auto& buffer : pool)
        if (buffer.use_count() == 1) return buffer;
    return pool.emplace_back(std::make_shared<std::vector<uint8_t>>());
}

// One month file at path on the volume in memory as the fuzzer damages it,
// or none. A month as made shares the generator's bytes; a damaged one is a
// copy, patched.
inline void place_damaged_month(FuzzedDataProvider& in, int year, int month, pc::MemoryDisk& volume,
                                const std::string& path) {
    enum Kind { as_made, patched, cut, grown, missing, raw };
    const int kind = in.ConsumeIntegralInRange<int>(0, raw);
    if (kind == missing) return;
    if (kind == raw) {
        volume.put_file(path, in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 3 * tellux::kDayBytes)));
        return;
    }
    const pc::MemoryDisk::Bytes& base = base_month(year, month);
    if (kind == as_made) {
        volume.put_file(path, base);
        return;
    }
    const std::shared_ptr<std::vector<uint8_t>> copy = month_buffer();
    std::vector<uint8_t>& bytes = *copy;
    bytes.assign(base->begin(), base->end());
    const int records = int(base->size() / tellux::kDayBytes);
    const int patches = in.ConsumeIntegralInRange<int>(1, 24);
    for (int i = 0; i < patches && in.remaining_bytes() > 0; ++i) {
        const int record = in.ConsumeIntegralInRange<int>(0, records - 1);
        // The day code is the word the readers and modules trust most.
        const int word = in.ConsumeBool() ? tellux::word::day_code
                                          : in.ConsumeIntegralInRange<int>(0, tellux::kDayWords - 1);
        const int32_t base_code = int32_t(year * 1000);
        const int32_t value = in.ConsumeBool() ? base_code + in.ConsumeIntegralInRange<int32_t>(-2, 370)
                                               : in.ConsumeIntegral<int32_t>();
        tellux::encode_word(value, &bytes[size_t(record) * tellux::kDayBytes + size_t(word) * 4]);
    }
    if (kind == cut) bytes.resize(in.ConsumeIntegralInRange<size_t>(0, base->size()));
    if (kind == grown) bytes.resize(base->size() + in.ConsumeIntegralInRange<size_t>(1, tellux::kDayBytes + 7));
    volume.put_file(path, copy);
}

// Picks a range (at most two months, as the date-range box allows), puts
// its month files on L: (in memory, with nothing else on it) and sets the
// selection.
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

    pc::MemoryDisk& volume = FuzzPc::instance().volume();
    volume.clear();
    const std::string station = volgen::station_dir("BOU", year);
    for (int month : {start_month, end_month}) {
        place_damaged_month(in, year, month + 1, volume, station + "/" + volgen::day_file_name("BOU", year, month + 1));
        if (end_month == start_month) break;
    }
}

} // namespace fuzzpc
