#include "varno/hapi.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

#include <fmt/format.h>

namespace varno::hapi {

const char* const kVersion = "3.3";

namespace {

// HAPI's status codes, their HTTP codes and messages.
struct StatusRow {
    int code, http;
    const char* message;
};
constexpr StatusRow kStatuses[] = {
    {1200, 200, "OK"},
    {1201, 200, "OK - no data for time range"},
    {1400, 400, "Bad request - user input error"},
    {1401, 400, "Bad request - unknown API parameter name"},
    {1402, 400, "Bad request - syntax error in start time"},
    {1403, 400, "Bad request - syntax error in stop time"},
    {1404, 400, "Bad request - start equal to or after stop"},
    {1405, 400, "Bad request - start < startDate and/or stop > stopDate"},
    {1406, 404, "Bad request - unknown dataset id"},
    {1407, 404, "Bad request - unknown dataset parameter"},
    {1408, 400, "Bad request - too much time or data requested"},
    {1409, 400, "Bad request - unsupported output format"},
    {1410, 400, "Bad request - unsupported include value"},
    {1411, 400, "Bad request - out-of-order or duplicate parameters"},
    {1412, 400, "Bad request - unsupported resolve_references value"},
    {1413, 400, "Bad request - unsupported depth value"},
    {1500, 500, "Internal server error"},
    {1501, 500, "Internal server error - upstream request error"},
};

// The request parameters of each endpoint, by their 3.x names; the 2.x
// names are taken for them.
struct EndpointRow {
    const char* name;
    std::vector<std::string> parameters;
};
const EndpointRow kEndpoints[] = {
    {"about", {}},
    {"capabilities", {}},
    {"catalog", {"depth", "resolve_references"}},
    {"info", {"dataset", "parameters", "resolve_references"}},
    {"data", {"dataset", "start", "stop", "parameters", "include", "format", "x_buckets"}},
};
constexpr std::pair<const char*, const char*> kOldNames[] = {
    {"id", "dataset"}, {"time.min", "start"}, {"time.max", "stop"}};

constexpr std::pair<const char*, Format> kFormats[] = {
    {"csv", Format::csv}, {"binary", Format::binary}, {"json", Format::json}};

// A failure: the status code and, at most, words of our own (never the
// request's values).
struct Failure {
    int code;
    std::string detail;
};

Json status_json(int code, const std::string& detail = {}) {
    std::string m = message_of(code);
    if (!detail.empty()) m += ": " + detail;
    return Json{{"code", code}, {"message", m}};
}

Response json_response(int code, Json body) {
    Response r;
    r.http = http_status_of(code);
    r.content_type = "application/json";
    r.body = std::make_unique<StringBody>(body.dump(2) + "\n");
    return r;
}

Response failure_response(const Failure& f) {
    Json j;
    j["HAPI"] = kVersion;
    j["status"] = status_json(f.code, f.detail);
    return json_response(f.code, j);
}

Json ok_head(int code = 1200) {
    Json j;
    j["HAPI"] = kVersion;
    j["status"] = status_json(code);
    return j;
}

// The query by 3.x names: each known once.
using Query = std::map<std::string, std::string>;
std::optional<Failure> read_query(const Request& r, const std::vector<std::string>& allowed, Query& q) {
    for (const auto& [given, value] : r.query) {
        std::string name = given;
        for (const auto& [old_name, new_name] : kOldNames)
            if (given == old_name) name = new_name;
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) return Failure{1401, {}};
        if (!q.emplace(name, value).second) return Failure{1400, "a request parameter is given twice"};
    }
    return std::nullopt;
}

std::optional<Failure> check_resolve_references(const Query& q) {
    auto it = q.find("resolve_references");
    if (it != q.end() && it->second != "true" && it->second != "false") return Failure{1412, {}};
    return std::nullopt;
}

// The columns named by `parameters`: all for none; the time column may be
// named; order and duplicates as in the dataset.
std::optional<Failure> read_columns(const Dataset& d, const Query& q, std::vector<int>& columns) {
    auto it = q.find("parameters");
    if (it == q.end() || it->second.empty()) {
        columns = all_columns(d);
        return std::nullopt;
    }
    const std::string& list = it->second;
    int last = -1;   // the time column
    bool time_named = false;
    size_t at = 0;
    for (;;) {
        const size_t comma = list.find(',', at);
        const std::string name = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        int index = -2;
        if (name == "Time") index = -1;
        for (size_t i = 0; i < d.parameters.size(); ++i)
            if (d.parameters[i].name == name) index = int(i);
        if (index == -2) return Failure{1407, {}};
        if (index == -1) {
            if (time_named || !columns.empty()) return Failure{1411, {}};
            time_named = true;
        } else {
            if (index <= last) return Failure{1411, {}};
            columns.push_back(index);
            last = index;
        }
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return std::nullopt;
}

const Dataset* find_dataset(const Catalog& c, const Query& q, Failure& f) {
    auto it = q.find("dataset");
    if (it == q.end() || it->second.empty()) {
        f = Failure{1400, "no dataset given"};
        return nullptr;
    }
    const Dataset* d = c.find(it->second);
    if (!d) f = Failure{1406, {}};
    return d;
}

Json about_json(const Catalog& c, const ServiceOptions& o) {
    Json j = ok_head();
    j["id"] = "QUENDRA/VARNO";
    j["title"] = "VARNO geomagnetic observatory data 1985-1989";
    j["contact"] = o.contact;
    j["description"] = fmt::format(
        "The geomagnetic observatory data of the VARNO data centre's CD-ROM{}: one-minute values, hourly and daily "
        "means and K-indices of its observatories, read from the volume as they are asked for.",
        c.label.empty() ? "" : " (volume " + c.label + ")");
    if (!c.datasets.empty()) {
        const Dataset& d = c.datasets.front();
        j["dataTest"] = {{"name", "One day of " + d.id},
                         {"query",
                          {{"dataset", d.id},
                           {"start", format_time(d.start_seconds())},
                           {"stop", format_time(d.start_seconds() + kSecondsPerDay)}}}};
    }
    return j;
}

Json catalog_entry(const Dataset& d, bool with_info) {
    Json e{{"id", d.id}, {"title", d.title}};
    if (with_info) e["info"] = info_json(d, all_columns(d));
    return e;
}

std::string html_escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

Response landing_page(const Catalog& c) {
    std::string h = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>VARNO HAPI server</title>"
                    "<link rel=\"stylesheet\" href=\"/viewer.css\"></head><body class=\"landing\">\n"
                    "<h1>VARNO geomagnetic observatory data 1985-1989</h1>\n"
                    "<p>A HAPI 3.3 server: <a href=\"hapi/about\">about</a>, <a href=\"hapi/capabilities\">capabilities</a>, "
                    "<a href=\"hapi/catalog\">catalog</a>. The <a href=\"/\">viewer</a> plots any range.</p>\n<table>\n"
                    "<tr><th>dataset</th><th>title</th><th>from</th><th>to</th><th>data</th></tr>\n";
    for (const Dataset& d : c.datasets) {
        const std::string id = html_escape(d.id);
        const std::string day = format_time(d.start_seconds()).substr(0, 10);
        const std::string next = format_time(d.start_seconds() + kSecondsPerDay).substr(0, 10);
        h += fmt::format("<tr><td><a href=\"hapi/info?dataset={0}\">{0}</a></td><td>{1}</td><td>{2}</td><td>{3}</td>"
                         "<td><a href=\"hapi/data?dataset={0}&amp;start={4}&amp;stop={5}\">first day (CSV)</a></td></tr>\n",
                         id, html_escape(d.title), day, format_time(d.stop_seconds()).substr(0, 10), day, next);
    }
    h += "</table>\n</body></html>\n";
    Response r;
    r.content_type = "text/html; charset=utf-8";
    r.body = std::make_unique<StringBody>(std::move(h));
    return r;
}

std::optional<Failure> read_range(const Dataset& d, const Query& q, Instant& start, Instant& stop) {
    auto a = q.find("start"), b = q.find("stop");
    if (a == q.end()) return Failure{1400, "no start given"};
    if (b == q.end()) return Failure{1400, "no stop given"};
    const auto s = parse_time(a->second);
    if (!s) return Failure{1402, {}};
    const auto e = parse_time(b->second);
    if (!e) return Failure{1403, {}};
    if (!(*s < *e)) return Failure{1404, {}};
    if (*s < Instant{d.start_seconds(), 0} || Instant{d.stop_seconds(), 0} < *e)
        return Failure{1405, fmt::format("the dataset holds {} to {}", format_time(d.start_seconds()),
                                         format_time(d.stop_seconds()))};
    start = *s;
    stop = *e;
    return std::nullopt;
}

} // namespace

int http_status_of(int code) {
    for (const StatusRow& s : kStatuses)
        if (s.code == code) return s.http;
    return code >= 1500 ? 500 : code >= 1400 ? 400 : 200;
}

const char* message_of(int code) {
    for (const StatusRow& s : kStatuses)
        if (s.code == code) return s.message;
    return "Internal server error";
}

std::string Response::text() const {
    std::string all, piece;
    if (!body) return all;
    while (body->next(piece)) all += piece;
    return all;
}

std::string LockedVolume::label() {
    std::lock_guard lock(m_);
    return v_.label();
}
std::vector<int> LockedVolume::years() {
    std::lock_guard lock(m_);
    return v_.years();
}
std::vector<std::string> LockedVolume::observatories(int year) {
    std::lock_guard lock(m_);
    return v_.observatories(year);
}
std::optional<std::string> LockedVolume::find_file(int year, const std::string& obs, const std::string& name) {
    std::lock_guard lock(m_);
    return v_.find_file(year, obs, name);
}
std::optional<std::vector<uint8_t>> LockedVolume::read_file(int year, const std::string& obs, const std::string& name,
                                                            std::string* error) {
    std::lock_guard lock(m_);
    return v_.read_file(year, obs, name, error);
}
// A file open through the lock: each piece is read under it too.
class LockedFile : public VolumeFile {
public:
    LockedFile(std::unique_ptr<VolumeFile> f, std::mutex& m) : f_(std::move(f)), m_(m) {}
    int64_t size() const override { return f_->size(); }
    long read(void* into, long n, std::string* error) override {
        std::lock_guard lock(m_);
        return f_->read(into, n, error);
    }
    ~LockedFile() override {
        std::lock_guard lock(m_);
        f_.reset();
    }

private:
    std::unique_ptr<VolumeFile> f_;
    std::mutex& m_;
};

std::unique_ptr<VolumeFile> LockedVolume::open_file(int year, const std::string& obs, const std::string& name,
                                                    std::string* error) {
    std::lock_guard lock(m_);
    auto f = v_.open_file(year, obs, name, error);
    if (!f) return nullptr;
    return std::make_unique<LockedFile>(std::move(f), m_);
}
std::string LockedVolume::place(int year, const std::string& obs, const std::string& name) {
    std::lock_guard lock(m_);
    return v_.place(year, obs, name);
}
std::vector<std::string> LockedVolume::disc_problems() {
    std::lock_guard lock(m_);
    return v_.disc_problems();
}

Service::Service(Volume& volume, ServiceOptions options)
    : volume_(volume), options_(std::move(options)), catalog_(scan_catalog(volume, &notes_)) {}

Response Service::handle(const Request& r) const {
    if (r.path == "/hapi" || r.path.rfind("/hapi/", 0) == 0) return hapi(r);
    return web(r);
}

Response Service::hapi(const Request& r) const {
    // A trailing slash goes to the same place without it.
    if (r.path.size() > 5 && r.path.back() == '/') {
        Response out;
        out.http = 301;
        std::string to = r.path;
        while (to.size() > 5 && to.back() == '/') to.pop_back();
        out.headers.emplace_back("Location", to);
        return out;
    }
    if (r.path == "/hapi") {
        if (!r.query.empty()) return failure_response({1401, {}});
        return landing_page(catalog_);
    }
    const std::string name = r.path.substr(6);
    const EndpointRow* endpoint = nullptr;
    for (const EndpointRow& e : kEndpoints)
        if (name == e.name) endpoint = &e;
    if (!endpoint) return failure_response({1400, "no such endpoint"});
    Query q;
    if (auto f = read_query(r, endpoint->parameters, q)) return failure_response(*f);

    if (name == "about") return json_response(1200, about_json(catalog_, options_));
    if (name == "capabilities") {
        Json j = ok_head();
        j["outputFormats"] = Json::array({"csv", "binary", "json"});
        j["catalogDepthOptions"] = Json::array({"dataset", "all"});
        return json_response(1200, j);
    }
    if (auto f = check_resolve_references(q)) return failure_response(*f);
    if (name == "catalog") {
        auto depth = q.find("depth");
        if (depth != q.end() && depth->second != "dataset" && depth->second != "all") return failure_response({1413, {}});
        const bool all = depth != q.end() && depth->second == "all";
        Json j = ok_head();
        j["catalog"] = Json::array();
        for (const Dataset& d : catalog_.datasets) j["catalog"].push_back(catalog_entry(d, all));
        return json_response(1200, j);
    }
    Failure failure{1400, {}};
    const Dataset* d = find_dataset(catalog_, q, failure);
    if (!d) return failure_response(failure);
    std::vector<int> columns;
    if (auto f = read_columns(*d, q, columns)) return failure_response(*f);
    if (name == "info") {
        Json j = ok_head();
        j.update(info_json(*d, columns));
        return json_response(1200, j);
    }

    // data
    DataRequest dr;
    dr.dataset = d;
    dr.columns = columns;
    if (auto f = read_range(*d, q, dr.start, dr.stop)) return failure_response(*f);
    if (auto it = q.find("format"); it != q.end()) {
        bool known = false;
        for (const auto& [n, f] : kFormats)
            if (it->second == n) {
                dr.format = f;
                known = true;
            }
        if (!known) return failure_response({1409, {}});
    }
    if (auto it = q.find("include"); it != q.end()) {
        if (it->second != "header") return failure_response({1410, {}});
        dr.header = true;
    }
    if (auto it = q.find("x_buckets"); it != q.end()) {
        const std::string& v = it->second;
        int n = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (ec != std::errc() || end != v.data() + v.size() || n < 1 || n > options_.max_buckets)
            return failure_response({1400, fmt::format("x_buckets is a whole number from 1 to {}", options_.max_buckets)});
        dr.buckets = n;
    }
    const int64_t records = record_count(*d, dr.start, dr.stop);
    const int code = records == 0 ? 1201 : 1200;
    Json header = ok_head(code);
    header["format"] = dr.format == Format::csv ? "csv" : dr.format == Format::binary ? "binary" : "json";
    header.update(info_json(*d, columns));
    if (dr.buckets > 0) {
        const int64_t width = bucket_width(records, dr.buckets);
        header["x_buckets"] = {{"buckets", dr.buckets},
                               {"recordsPerBucket", width},
                               {"note", width > 1 ? "two records a bucket: its lowest values at its start, its highest "
                                                    "half a bucket later"
                                                  : "not reduced: no more records than buckets"}};
    }
    Response out;
    out.content_type = dr.format == Format::csv      ? "text/csv"
                       : dr.format == Format::binary ? "application/octet-stream"
                                                     : "application/json";
    out.headers.emplace_back("X-HAPI-Status", fmt::format("{} {}", code, message_of(code)));
    if (records == 0 && dr.format != Format::json && !dr.header) {
        out.body = std::make_unique<StringBody>(std::string());
        return out;
    }
    out.body = data_body(volume_, dr, header, &stopping_);
    out.streamed = true;
    return out;
}

} // namespace varno::hapi
