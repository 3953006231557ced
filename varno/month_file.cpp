#include "varno/month_file.h"

#include <fmt/format.h>

#include "data/volume_files.h"
#include "varno/printable.h"

namespace varno {

using tellux::DayRecord;

namespace {
constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
}

std::string month_file_size_damage(long long bytes, int year, int month) {
    const int days = tellux::days_in_month(year, month - 1);
    if (bytes % tellux::kDayBytes != 0)
        return fmt::format("{} bytes is not a whole number of day records ({} bytes each): damaged, not read", bytes,
                           tellux::kDayBytes);
    if (bytes > static_cast<long long>(days) * tellux::kDayBytes)
        return fmt::format("{} bytes is more than the {} day records of {} {} ({} bytes): damaged, not read", bytes,
                           days, kMonthNames[month - 1], year, static_cast<long long>(days) * tellux::kDayBytes);
    return {};
}

const DayRecord* MonthFile::day(int day_of_month, std::string* why) const {
    if (!present) {
        if (why) *why = read_error.empty() ? place + " is not on the volume" : place + ": " + read_error;
        return nullptr;
    }
    if (!damage.empty()) {
        if (why) *why = place + ": " + damage;
        return nullptr;
    }
    if (day_of_month > int(records.size())) {
        if (why) *why = fmt::format("{} holds only {} whole day records", place, records.size());
        return nullptr;
    }
    const DayRecord& r = records[size_t(day_of_month - 1)];
    const int32_t expected = day_code(Date{year, month, day_of_month});
    if (r.day_code() != expected) {
        if (why) *why = fmt::format("{}: the record of day {} holds day code {}, not {}", place, day_of_month, r.day_code(), expected);
        return nullptr;
    }
    if (known_orientation(r).empty()) {
        if (why) *why = fmt::format("{}: the record of day {} is damaged: its {}", place, day_of_month, orientation_problem(r));
        return nullptr;
    }
    return &r;
}

MonthFile read_month_file(Volume& volume, int year, const std::string& obs, int month) {
    MonthFile f;
    f.year = year;
    f.month = month;
    f.obs = obs;
    f.name = tellux::day_file_name(obs.c_str(), year, tellux::kMonthCodes[month - 1]);
    if (auto stored = volume.find_file(year, obs, f.name)) f.name = *stored;
    else {
        f.place = volume.place(year, obs, f.name);
        return f;
    }
    f.place = volume.place(year, obs, f.name);
    auto file = volume.open_file(year, obs, f.name, &f.read_error);
    if (!file) return f;
    f.present = true;
    f.bytes = file->size();
    f.damage = month_file_size_damage(f.bytes, year, month);
    if (!f.damage.empty()) return f;
    // Record by record: the size says how many there are, at most 31.
    const size_t whole = size_t(f.bytes / tellux::kDayBytes);
    f.records.resize(whole);
    uint8_t bytes[tellux::kDayBytes];
    for (size_t i = 0; i < whole; ++i) {
        long got = 0;
        while (got < tellux::kDayBytes) {
            const long n = file->read(bytes + got, tellux::kDayBytes - got, &f.read_error);
            if (n <= 0) {
                if (n == 0) f.read_error = fmt::format("the file ends inside the record of day {}", i + 1);
                f.present = false;
                f.records.clear();
                return f;
            }
            got += n;
        }
        tellux::decode_day_record(bytes, f.records[i]);
    }
    return f;
}

const MonthFile& MonthCache::get(const std::string& obs, int year, int month) {
    if (!file_ || file_->obs != obs || file_->year != year || file_->month != month)
        file_ = read_month_file(volume_, year, obs, month);
    return *file_;
}

} // namespace varno
