#include "varno/month_file.h"

#include <fmt/format.h>

#include "data/volume_files.h"

namespace varno {

using tellux::DayRecord;

const DayRecord* MonthFile::day(int day_of_month, std::string* why) const {
    if (!present) {
        if (why) *why = read_error.empty() ? place + " is not on the volume" : place + ": " + read_error;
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
    auto bytes = volume.read_file(year, obs, f.name, &f.read_error);
    if (!bytes) return f;
    f.present = true;
    f.bytes = long(bytes->size());
    const size_t whole = bytes->size() / tellux::kDayBytes;
    f.records.resize(whole);
    for (size_t i = 0; i < whole; ++i) tellux::decode_day_record(bytes->data() + i * tellux::kDayBytes, f.records[i]);
    return f;
}

const MonthFile& MonthCache::get(const std::string& obs, int year, int month) {
    if (!file_ || file_->obs != obs || file_->year != year || file_->month != month)
        file_ = read_month_file(volume_, year, obs, month);
    return *file_;
}

} // namespace varno
