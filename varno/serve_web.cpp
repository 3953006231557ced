// The viewer's files (built into varno: the page, its style and script, and
// Debian's dygraphs, so the page needs nothing from outside) and the
// downloads of a shown range in varno export's CSV and IAGA-2002.
#include <cstddef>
#include <cstdint>

#include <fmt/format.h>

#include "data/day_record.h"
#include "varno/csv.h"
#include "varno/hapi.h"
#include "varno/iaga2002.h"

namespace tellux {
extern const uint8_t kWebIndexHtml[];
extern const size_t kWebIndexHtmlSize;
extern const uint8_t kWebViewerJs[];
extern const size_t kWebViewerJsSize;
extern const uint8_t kWebViewerCss[];
extern const size_t kWebViewerCssSize;
extern const uint8_t kWebDygraphJs[];
extern const size_t kWebDygraphJsSize;
extern const uint8_t kWebDygraphCss[];
extern const size_t kWebDygraphCssSize;
} // namespace tellux

namespace varno::hapi {

namespace {

struct WebFile {
    const char* path;
    const uint8_t* bytes;
    const size_t* size;
    const char* type;
    bool page;   // the page itself: its security policy
};
const WebFile kFiles[] = {
    {"/", tellux::kWebIndexHtml, &tellux::kWebIndexHtmlSize, "text/html; charset=utf-8", true},
    {"/index.html", tellux::kWebIndexHtml, &tellux::kWebIndexHtmlSize, "text/html; charset=utf-8", true},
    {"/viewer.js", tellux::kWebViewerJs, &tellux::kWebViewerJsSize, "application/javascript; charset=utf-8", false},
    {"/viewer.css", tellux::kWebViewerCss, &tellux::kWebViewerCssSize, "text/css; charset=utf-8", false},
    {"/lib/dygraph.min.js", tellux::kWebDygraphJs, &tellux::kWebDygraphJsSize, "application/javascript; charset=utf-8",
     false},
    {"/lib/dygraph.min.css", tellux::kWebDygraphCss, &tellux::kWebDygraphCssSize, "text/css; charset=utf-8", false},
};

// Only the server's own files and data; no frames of other sites. Scripts
// only from files; styles inline too, as dygraphs sets them on its elements.
constexpr const char* kPagePolicy = "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
                                    "script-src 'self'; "
                                    "connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'self'";

Response plain(int http, const std::string& text) {
    Response r;
    r.http = http;
    r.content_type = "text/plain; charset=utf-8";
    r.body = std::make_unique<StringBody>(text + "\n");
    return r;
}

int32_t code_word(const std::string& four) {
    uint32_t w = 0;
    for (size_t i = 0; i < 4 && i < four.size(); ++i) w |= uint32_t(uint8_t(four[i])) << (8 * i);
    return int32_t(w);
}

// A day the volume lacks, as the writers see it: every value missing.
tellux::DayRecord missing_day(const std::string& orientation) {
    tellux::DayRecord r;
    for (int i = tellux::word::minutes; i < tellux::kDayWords; ++i) r.w[i] = tellux::kMissing;
    r.w[tellux::word::orientation] = code_word(orientation.empty() ? "HDZF" : orientation);
    return r;
}

enum class Kind2 { values_csv, kindex_csv, iaga };

class DownloadBody : public Body {
public:
    DownloadBody(Volume& volume, const Dataset& d, Date from, Date to, Kind2 kind, const tellux::DayRecord* first,
                 const std::atomic<bool>* stop)
        : d_(d), days_(volume, d), day_(from), to_(to), kind_(kind), missing_(missing_day(d.orientation)), stop_(stop) {
        switch (kind) {
        case Kind2::values_csv: header_ = csv_header(missing_); break;
        case Kind2::kindex_csv: header_ = kindex_csv_header(); break;
        case Kind2::iaga: header_ = iaga_header(*first, d.obs, d.interval()); break;
        }
    }
    bool next(std::string& out) override {
        out.clear();
        if (failed_) return false;
        if (!header_.empty()) {
            out.swap(header_);
            return true;
        }
        if (to_ < day_) return false;
        for (int n = 0; n < 31 && !(to_ < day_) && out.size() < 64 * 1024; ++n, day_ = next_day(day_)) {
            if (stop_ && stop_->load()) {
                failed_ = true;
                return false;
            }
            std::string read_error;
            const tellux::DayRecord* r = days_.day(day_, &read_error);
            if (!read_error.empty()) {
                failed_ = true;
                error_ = read_error;
                return false;
            }
            if (!r) r = &missing_;
            switch (kind_) {
            case Kind2::values_csv: append_csv_rows(*r, day_, d_.interval(), out); break;
            case Kind2::kindex_csv: append_kindex_csv_row(*r, day_, out); break;
            case Kind2::iaga: append_iaga_records(*r, day_, d_.interval(), out); break;
            }
        }
        return true;
    }
    bool failed() const override { return failed_; }
    std::string error() const override { return error_; }

private:
    const Dataset& d_;
    DaySource days_;
    Date day_, to_;
    Kind2 kind_;
    tellux::DayRecord missing_;
    std::string header_;
    const std::atomic<bool>* stop_;
    bool failed_ = false;
    std::string error_;
};

const char* interval_suffix(Interval i) { return i == Interval::minute ? "min" : i == Interval::hour ? "hor" : "day"; }

} // namespace

Response Service::web(const Request& r) const {
    for (const WebFile& f : kFiles) {
        if (r.path != f.path) continue;
        Response out;
        out.content_type = f.type;
        out.body = std::make_unique<StringBody>(std::string(reinterpret_cast<const char*>(f.bytes), *f.size));
        if (f.page) {
            out.headers.emplace_back("Content-Security-Policy", kPagePolicy);
            out.headers.emplace_back("Cache-Control", "no-cache");
        } else {
            out.headers.emplace_back("Cache-Control", "max-age=3600");
        }
        return out;
    }
    if (r.path != "/download") return plain(404, "varno serve: no such page (the viewer is at /, the data at /hapi)");

    // /download?dataset=ID&start=T&stop=T&format=csv|iaga2002: the whole
    // days of the range that the dataset covers.
    std::string dataset, start, stop, format = "csv";
    for (const auto& [k, v] : r.query) {
        if (k == "dataset") dataset = v;
        else if (k == "start") start = v;
        else if (k == "stop") stop = v;
        else if (k == "format") format = v;
        else return plain(400, "download takes dataset, start, stop and format");
    }
    const Dataset* d = catalog_.find(dataset);
    if (!d) return plain(404, "no such dataset");
    const auto a = parse_time(start), b = parse_time(stop);
    if (!a || !b || !(*a < *b)) return plain(400, "start and stop must be times (start before stop)");
    if (format != "csv" && format != "iaga2002") return plain(400, "format is csv or iaga2002");
    if (format == "iaga2002" && d->kind == Kind::kindex)
        return plain(400, "IAGA-2002 holds field values: K-indices download as CSV");
    const int64_t first = std::max(a->seconds, d->start_seconds()) / kSecondsPerDay;
    const int64_t last_moment = std::min(b->nanos > 0 ? b->seconds : b->seconds - 1, d->stop_seconds() - 1);
    if (last_moment < first * kSecondsPerDay) return plain(404, "the dataset holds none of these days");
    const Date from = civil_from_days(first), to = civil_from_days(last_moment / kSecondsPerDay);

    // IAGA-2002's header describes the station from a day record: the first
    // one of the range that the volume holds.
    std::unique_ptr<DaySource> probe;
    tellux::DayRecord first_record;
    if (format == "iaga2002") {
        probe = std::make_unique<DaySource>(volume_, *d);
        bool found = false;
        for (Date day = from; !(to < day) && !found; day = next_day(day)) {
            std::string read_error;
            if (const tellux::DayRecord* rec = probe->day(day, &read_error)) {
                first_record = *rec;
                found = true;
            }
        }
        if (!found) return plain(404, "the volume holds none of these days");
    }

    const std::string code = lower(d->obs);
    std::string name;
    Kind2 kind = Kind2::values_csv;
    if (format == "csv") {
        kind = d->kind == Kind::kindex ? Kind2::kindex_csv : Kind2::values_csv;
        name = d->kind == Kind::kindex ? kindex_csv_file_name(d->obs, from, to)
                                       : csv_file_name(d->obs, from, to, d->interval());
    } else {
        kind = Kind2::iaga;
        const char* s = interval_suffix(d->interval());
        name = from == to && d->kind == Kind::minute
                   ? iaga_file_name(d->obs, from, Interval::minute)
                   : fmt::format("{}{}-{}{}{}.{}", code, compact_date(from), compact_date(to), kIagaDataTypeLetter, s, s);
    }
    Response out;
    out.content_type = format == "csv" ? "text/csv" : "text/plain; charset=us-ascii";
    out.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + name + "\"");
    out.body = std::make_unique<DownloadBody>(volume_, *d, from, to, kind, &first_record, &stopping_);
    out.streamed = true;
    return out;
}

} // namespace varno::hapi
