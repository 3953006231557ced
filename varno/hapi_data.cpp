#include "varno/hapi_data.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "data/day_record.h"
#include "varno/month_file.h"

namespace varno::hapi {

using tellux::DayRecord;

bool StringBody::next(std::string& out) {
    out.clear();
    if (given_) return false;
    given_ = true;
    out.swap(s_);
    return true;
}

struct DaySource::Impl {
    Impl(Volume& v, const Dataset& d) : months(v), dataset(d) {}
    MonthCache months;
    const Dataset& dataset;
};

DaySource::DaySource(Volume& volume, const Dataset& d) : impl_(std::make_unique<Impl>(volume, d)) {}
DaySource::~DaySource() = default;

const DayRecord* DaySource::day(const Date& date, std::string* read_error) {
    const MonthFile& f = impl_->months.get(impl_->dataset.obs, date.year, date.month);
    if (!f.present) {
        if (!f.read_error.empty() && read_error) *read_error = f.place + ": " + f.read_error;
        return nullptr;
    }
    const DayRecord* r = f.day(date.day, nullptr);
    if (!r || impl_->dataset.kind == Kind::kindex) return r;
    const bool xyzf = tellux::word_code(r->w[tellux::word::orientation]) == "XYZF";
    return (xyzf ? "XYZF" : "HDZF") == impl_->dataset.orientation ? r : nullptr;
}

Value value_of(const Dataset& d, const DayRecord* r, int slot, int column) {
    if (!r) return {};
    if (d.kind == Kind::kindex) {
        const int32_t v = column == 0 ? r->kvalue(slot) : r->ak();
        const bool missing = column == 0 ? tellux::kvalue_missing(v) : tellux::ak_missing(v);
        return missing || v < 0 ? Value{} : Value{v, true};
    }
    const int32_t v = value_at(*r, d.interval(), column, slot);
    return missing_value(d.interval(), v) ? Value{} : Value{v, true};
}

namespace {

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The slots of a day that fall in [start, stop): [*first, *end).
void slots_in(const Dataset& d, int64_t day, const Instant& start, const Instant& stop, int* first, int* end) {
    const int64_t midnight = day * kSecondsPerDay;
    const int n = d.slots_per_day();
    int a = 0, b = n;
    while (a < n && Instant{midnight + d.slot_offset(a), 0} < start) ++a;
    while (b > a && !(Instant{midnight + d.slot_offset(b - 1), 0} < stop)) --b;
    *first = a;
    *end = b;
}

int64_t first_day(const Instant& start) { return floor_div(start.seconds, kSecondsPerDay); }
// The day that holds the last moment before stop.
int64_t last_day(const Instant& stop) {
    return floor_div(stop.nanos > 0 ? stop.seconds : stop.seconds - 1, kSecondsPerDay);
}

void append_tenths(int32_t v, std::string& out) {
    char buf[16];
    char* p = buf;
    uint32_t a = uint32_t(v);
    if (v < 0) {
        *p++ = '-';
        a = 0u - a;
    }
    p = std::to_chars(p, buf + sizeof buf, a / 10).ptr;
    *p++ = '.';
    *p++ = char('0' + a % 10);
    out.append(buf, size_t(p - buf));
}

void append_le(uint64_t bits, int bytes, std::string& out) {
    char b[8];
    for (int i = 0; i < bytes; ++i) b[i] = char(bits >> (8 * i));
    out.append(b, size_t(bytes));
}

// One record in the format asked for.
class Writer {
public:
    Writer(const Dataset& d, const std::vector<int>& columns, Format f) : d_(d), columns_(columns), format_(f) {}

    void record(int64_t seconds, const Value* values, std::string& out) {
        char stamp[kTimeLength];
        put_time(seconds, stamp);
        switch (format_) {
        case Format::csv:
            out.append(stamp, kTimeLength);
            for (size_t i = 0; i < columns_.size(); ++i) {
                out += ',';
                const bool integer = d_.parameters[size_t(columns_[i])].integer;
                if (!values[i].present) out += integer ? kIntegerFill : kDoubleFill;
                else if (integer) out += std::to_string(values[i].v);
                else append_tenths(values[i].v, out);
            }
            out += '\n';
            break;
        case Format::binary:
            out.append(stamp, kTimeLength);
            for (size_t i = 0; i < columns_.size(); ++i) {
                if (d_.parameters[size_t(columns_[i])].integer)
                    append_le(uint32_t(values[i].present ? values[i].v : kIntegerFillValue), 4, out);
                else
                    append_le(std::bit_cast<uint64_t>(values[i].present ? values[i].v / 10.0 : kDoubleFillValue), 8, out);
            }
            break;
        case Format::json: {
            Json r = Json::array();
            r.push_back(std::string(stamp, kTimeLength));
            for (size_t i = 0; i < columns_.size(); ++i) {
                if (d_.parameters[size_t(columns_[i])].integer) r.push_back(values[i].present ? values[i].v : kIntegerFillValue);
                else r.push_back(values[i].present ? values[i].v / 10.0 : kDoubleFillValue);
            }
            if (records_++) out += ",\n";
            out += r.dump();
            break;
        }
        }
    }

private:
    const Dataset& d_;
    const std::vector<int>& columns_;
    Format format_;
    int64_t records_ = 0;
};

// The extremes of one bucket, column by column.
struct Extremes {
    std::vector<Value> low, high;
    int64_t count = 0, first_seconds = 0;
    void reset(size_t columns) {
        low.assign(columns, Value{});
        high.assign(columns, Value{});
        count = 0;
    }
    void add(size_t i, const Value& v) {
        if (!v.present) return;
        if (!low[i].present || v.v < low[i].v) low[i] = v;
        if (!high[i].present || v.v > high[i].v) high[i] = v;
    }
};

class DataBody : public Body {
public:
    DataBody(Volume& volume, const DataRequest& r, const Json& header, const std::atomic<bool>* stop)
        : r_(r), d_(*r.dataset), days_(volume, d_), writer_(d_, r_.columns, r.format), stop_(stop) {
        day_ = first_day(r.start);
        last_ = last_day(r.stop);
        const int64_t n = record_count(d_, r.start, r.stop);
        width_ = r.buckets > 0 ? bucket_width(n, r.buckets) : 1;
        values_.resize(r.columns.size());
        extremes_.reset(r.columns.size());
        if (r.format == Format::json) {
            std::string h = header.dump(2);
            // The records go in as the object's last member.
            h.erase(h.find_last_of('}'));
            while (!h.empty() && (h.back() == '\n' || h.back() == ' ')) h.pop_back();
            prefix_ = h + ",\n  \"data\": [\n";
        } else if (r.header) {
            const std::string h = header.dump(2);
            size_t at = 0;
            while (at < h.size()) {
                const size_t end = h.find('\n', at);
                prefix_ += '#';
                prefix_.append(h, at, end == std::string::npos ? std::string::npos : end - at);
                prefix_ += '\n';
                if (end == std::string::npos) break;
                at = end + 1;
            }
        }
    }

    bool next(std::string& out) override {
        out.clear();
        if (done_ || failed_) return false;
        if (!prefix_.empty()) {
            out.swap(prefix_);
            return true;
        }
        // About a day of minutes a piece; more days when they give less.
        constexpr size_t kPiece = 64 * 1024;
        for (int days = 0; day_ <= last_ && out.size() < kPiece && days < 62; ++days, ++day_) {
            if (stop_ && stop_->load()) {
                failed_ = true;
                error_ = "the server is stopping";
                return false;
            }
            if (!emit_day(out)) return false;
        }
        if (day_ > last_) {
            if (extremes_.count > 0) emit_bucket(out);
            if (r_.format == Format::json) out += "\n]\n}\n";
            done_ = true;
        }
        return true;
    }

    bool failed() const override { return failed_; }
    std::string error() const override { return error_; }

private:
    bool emit_day(std::string& out) {
        int first = 0, end = 0;
        slots_in(d_, day_, r_.start, r_.stop, &first, &end);
        if (first >= end) return true;
        std::string read_error;
        const DayRecord* rec = days_.day(civil_from_days(day_), &read_error);
        if (!read_error.empty()) {
            failed_ = true;
            error_ = read_error;
            return false;
        }
        const int64_t midnight = day_ * kSecondsPerDay;
        for (int s = first; s < end; ++s) {
            const int64_t t = midnight + d_.slot_offset(s);
            if (width_ <= 1) {
                for (size_t i = 0; i < r_.columns.size(); ++i) values_[i] = value_of(d_, rec, s, r_.columns[i]);
                writer_.record(t, values_.data(), out);
                continue;
            }
            if (extremes_.count == 0) extremes_.first_seconds = t;
            for (size_t i = 0; i < r_.columns.size(); ++i) extremes_.add(i, value_of(d_, rec, s, r_.columns[i]));
            if (++extremes_.count == width_) emit_bucket(out);
        }
        return true;
    }

    // The lowest values at the bucket's first time, the highest half a
    // bucket later: drawn as a line, the pairs trace the range's envelope.
    void emit_bucket(std::string& out) {
        writer_.record(extremes_.first_seconds, extremes_.low.data(), out);
        if (extremes_.count > 1)
            writer_.record(extremes_.first_seconds + extremes_.count / 2 * d_.cadence_seconds(), extremes_.high.data(), out);
        extremes_.reset(r_.columns.size());
    }

    DataRequest r_;
    const Dataset& d_;
    DaySource days_;
    Writer writer_;
    const std::atomic<bool>* stop_;
    int64_t day_ = 0, last_ = 0, width_ = 1;
    std::vector<Value> values_;
    Extremes extremes_;
    std::string prefix_;
    bool done_ = false, failed_ = false;
    std::string error_;
};

} // namespace

int64_t record_count(const Dataset& d, const Instant& start, const Instant& stop) {
    if (!(start < stop)) return 0;
    const int64_t a = first_day(start), b = last_day(stop);
    if (b < a) return 0;
    int f = 0, e = 0;
    slots_in(d, a, start, stop, &f, &e);
    if (a == b) return e - f;
    int64_t n = e - f;
    slots_in(d, b, start, stop, &f, &e);
    n += e - f;
    return n + (b - a - 1) * d.slots_per_day();
}

int64_t bucket_width(int64_t records, int buckets) {
    if (buckets <= 0 || records <= buckets) return 1;
    return (records + buckets - 1) / buckets;
}

std::unique_ptr<Body> data_body(Volume& volume, const DataRequest& request, const Json& header,
                                const std::atomic<bool>* stop) {
    return std::make_unique<DataBody>(volume, request, header, stop);
}

} // namespace varno::hapi
