// The data of a dataset over a time range, made as the volume is read, a
// piece at a time: never more than one month file and one piece of output
// in memory, whatever the range.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "varno/hapi_catalog.h"
#include "varno/hapi_time.h"
#include "varno/volume.h"

namespace varno::hapi {

enum class Format { csv, binary, json };

// A response body given piece by piece.
class Body {
public:
    virtual ~Body() = default;
    // The next piece into *out (which it clears); false when the body is
    // complete or could not go on (then failed() is true and error() says why).
    virtual bool next(std::string& out) = 0;
    virtual bool failed() const { return false; }
    virtual std::string error() const { return {}; }
};

// A body that is one string.
class StringBody : public Body {
public:
    explicit StringBody(std::string s) : s_(std::move(s)) {}
    bool next(std::string& out) override;

private:
    std::string s_;
    bool given_ = false;
};

struct DataRequest {
    const Dataset* dataset = nullptr;
    std::vector<int> columns;       // ascending indexes into its parameters
    Instant start, stop;            // start inclusive, stop exclusive, within the dataset
    Format format = Format::csv;
    bool header = false;            // include=header (always for JSON)
    int buckets = 0;                // x_buckets: 0 none
};

// Records of [start, stop) (all fill where the volume has none).
int64_t record_count(const Dataset& d, const Instant& start, const Instant& stop);

// The bucket extension: records of a bucket, 1 (no reduction) or more.
int64_t bucket_width(int64_t records, int buckets);

// The stream. `header` is the JSON header (info with HAPI, status and
// format) for include=header and JSON; `stop` ends the stream early when set
// (the server is stopping). The volume must stay open while it streams.
std::unique_ptr<Body> data_body(Volume& volume, const DataRequest& request, const Json& header,
                                const std::atomic<bool>* stop = nullptr);

// The value of a column at a slot of a day's record; false when missing
// (or when there is no record).
struct Value {
    int32_t v = 0;       // tenths, or the whole Ak
    bool present = false;
};
Value value_of(const Dataset& d, const tellux::DayRecord* r, int slot, int column);

// A day's record for a dataset: nullptr when the volume lacks it, holds
// another day or another orientation. *read_error is set when the month
// file is there but could not be read.
class DaySource {
public:
    DaySource(Volume& volume, const Dataset& d);
    ~DaySource();
    const tellux::DayRecord* day(const Date& date, std::string* read_error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace varno::hapi
