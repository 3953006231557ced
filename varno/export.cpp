#include "varno/export.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "convert/wdc_record.h"
#include "varno/csv.h"
#include "varno/dka.h"
#include "varno/month_file.h"
#include "varno/output.h"

namespace varno {

using tellux::DayRecord;

namespace {

constexpr int kRecordHeaderWords = 16;   // the words before the first minute value

std::string lower(const std::string& s) {
    std::string out;
    for (char c : s) out += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

std::string orientation_of(const DayRecord& r) {
    return tellux::word_code(r.w[tellux::word::orientation]) == "XYZF" ? "XYZF" : "HDZF";
}

// Days that are not exported, told as runs of days with the same reason.
class Skipped {
public:
    Skipped(Io& io, const std::string& obs) : io_(io), obs_(obs) {}
    ~Skipped() { flush(); }
    void add(const Date& d, const std::string& why) {
        if (run_ && why == why_ && next_day(last_) == d) {
            last_ = d;
        } else {
            flush();
            run_ = true;
            first_ = last_ = d;
            why_ = why;
        }
        ++count;
    }
    void flush() {
        if (!run_) return;
        if (first_ == last_) warn(io_, fmt::format("{} {} skipped: {}", obs_, iso_date(first_), why_));
        else warn(io_, fmt::format("{} {} to {} skipped: {}", obs_, iso_date(first_), iso_date(last_), why_));
        run_ = false;
    }
    long count = 0;

private:
    Io& io_;
    std::string obs_;
    bool run_ = false;
    Date first_, last_;
    std::string why_;
};

// Every file name an export may write, to refuse before writing anything.
std::vector<std::string> planned_names(const ExportRequest& r) {
    std::vector<std::string> names;
    for (const auto& obs : r.observatories) {
        switch (r.format) {
        case Format::wdc:
        case Format::wdc_current: names.push_back(wdc_file_name(obs, r.from, r.to)); break;
        case Format::csv:
            names.push_back(csv_file_name(obs, r.from, r.to, r.interval));
            if (r.kindex) names.push_back(kindex_csv_file_name(obs, r.from, r.to));
            break;
        case Format::dka:
            for (int year = r.from.year; year <= r.to.year; ++year) names.push_back(dka_file_name(obs, year));
            break;
        case Format::iaga2002:
            for (Date d = r.from; d <= r.to; d = next_day(d)) {
                const std::string name = iaga_file_name(obs, d, r.interval);
                if (names.empty() || names.back() != name) names.push_back(name);
            }
            break;
        }
    }
    return names;
}

// One file being gathered: its name, its bytes and the orientation of the
// elements its header names.
struct Pending {
    std::string name, bytes, orientation;
    bool open = false;
};

// The header of a file, made again only when the record's header words
// (all but its day code) change: day after day they are the same.
class HeaderCache {
public:
    const std::string& of(const DayRecord& r, const std::string& obs, Interval interval) {
        bool same = !header_.empty() && obs_ == obs && interval_ == interval;
        for (int i = 0; same && i < kRecordHeaderWords; ++i)
            if (i != tellux::word::day_code && words_[i] != r.w[i]) same = false;
        if (!same) {
            header_ = iaga_header(r, obs, interval);
            obs_ = obs;
            interval_ = interval;
            std::copy(r.w, r.w + kRecordHeaderWords, words_);
        }
        return header_;
    }

private:
    std::string header_, obs_;
    int32_t words_[kRecordHeaderWords] = {};
    Interval interval_ = Interval::minute;
};

} // namespace

std::string wdc_file_name(const std::string& obs, const Date& from, const Date& to) {
    return fmt::format("{}{}-{}.wdc", lower(obs), compact_date(from), compact_date(to));
}

int run_export(Volume& volume, const ExportRequest& request, Io& io) {
    Output output(io, request.out, request.force, volume.source());
    if (!output.can_write(planned_names(request))) return 2;

    MonthCache months(volume);
    HeaderCache headers;
    const long days = days_between(request.from, request.to);
    Progress progress(io, days * long(request.observatories.size()), "exporting");
    long exported = 0;
    bool failed = false;
    long files = 0;
    uint64_t bytes = 0;

    for (const auto& obs : request.observatories) {
        Skipped skipped(io, obs);
        Pending values, kindex;
        auto put = [&](Pending& p) {
            if (p.open && !failed) {
                progress.finish();
                ++files;
                bytes += p.bytes.size();
                if (!output.put(p.name, std::move(p.bytes))) failed = true;
            }
            p = Pending{};
        };
        for (Date d = request.from; d <= request.to && !failed; d = next_day(d), progress.step()) {
            std::string why;
            const DayRecord* r = months.get(obs, d.year, d.month).day(d.day, &why);
            if (!r) {
                progress.finish();
                skipped.add(d, why);
                continue;
            }
            switch (request.format) {
            case Format::iaga2002: {
                const std::string name = iaga_file_name(obs, d, request.interval);
                if (values.open && values.name != name) put(values);
                if (!values.open) {
                    values.open = true;
                    values.name = name;
                    values.orientation = orientation_of(*r);
                    values.bytes = headers.of(*r, obs, request.interval);
                }
                if (orientation_of(*r) != values.orientation) {
                    skipped.add(d, fmt::format("its elements are {}, those of {} {}", orientation_of(*r), values.name,
                                               values.orientation));
                    continue;
                }
                append_iaga_records(*r, d, request.interval, values.bytes);
                if (request.interval == Interval::minute) put(values);
                break;
            }
            case Format::csv:
                if (!values.open) {
                    values.open = true;
                    values.name = csv_file_name(obs, request.from, request.to, request.interval);
                    values.orientation = orientation_of(*r);
                    values.bytes = csv_header(*r);
                    if (request.kindex) {
                        kindex.open = true;
                        kindex.name = kindex_csv_file_name(obs, request.from, request.to);
                        kindex.bytes = kindex_csv_header();
                    }
                }
                if (orientation_of(*r) != values.orientation) {
                    skipped.add(d, fmt::format("its elements are {}, the columns of {} {}", orientation_of(*r),
                                               values.name, values.orientation));
                    continue;
                }
                append_csv_rows(*r, d, request.interval, values.bytes);
                if (kindex.open) append_kindex_csv_row(*r, d, kindex.bytes);
                break;
            case Format::wdc:
            case Format::wdc_current: {
                if (!values.open) {
                    values.open = true;
                    values.name = wdc_file_name(obs, request.from, request.to);
                }
                namespace wdc = tellux::wdc;
                const wdc::Layout layout =
                    request.format == Format::wdc ? wdc::Layout::exchange_1993 : wdc::Layout::current;
                char header[wdc::kHeaderColumns];
                wdc::build_header(*r, d.year % 100, d.month, d.day, header);
                if (layout == wdc::Layout::current) wdc::set_current_columns(header, d.year);
                const size_t at = values.bytes.size();
                values.bytes.resize(at + size_t(wdc::day_bytes(layout)));
                wdc::format_day(*r, header, values.bytes.data() + at, layout);
                break;
            }
            case Format::dka: {
                const std::string name = dka_file_name(obs, d.year);
                if (values.open && values.name != name) put(values);
                if (!values.open) {
                    values.open = true;
                    values.name = name;
                    values.bytes = dka_header(*r, obs, d.year);
                }
                append_dka_line(*r, d, values.bytes);
                break;
            }
            }
            ++exported;
        }
        put(values);
        put(kindex);
    }
    if (!output.finish()) failed = true;
    progress.finish();
    if (failed) return 2;
    if (exported == 0) {
        warn(io, "the volume holds none of the days asked for: nothing written");
        return 1;
    }
    if (!output.to_stdout())
        warn(io, fmt::format("{} file{} written, {} bytes, in {}", files, files == 1 ? "" : "s", bytes, request.out));
    return 0;
}

} // namespace varno
