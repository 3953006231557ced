// varno serve's request handling without sockets: a request target (path
// and query, decoded as the HTTP library decodes them) against a small
// volume, through the endpoint lookup, the query and time parsing and the
// first pieces of any data. Every answer is one of the documented codes,
// and an error under /hapi is a HAPI status object that agrees with it.
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "make_volume/volume_writer.h"
#include "varno/hapi.h"

namespace {

namespace fs = std::filesystem;

struct Served {
    std::unique_ptr<varno::Volume> volume;
    std::unique_ptr<varno::hapi::Service> service;
    Served() {
        std::string dir = (fs::temp_directory_path() / "hapi-fuzz-XXXXXX").string();
        if (!mkdtemp(dir.data())) std::abort();
        volgen::VolumeSpec spec;
        spec.dir = dir;
        spec.years = {1989};
        spec.observatories = {"BOU", "HON"};
        spec.months = {3};
        std::string error;
        if (!volgen::write_volume(spec, &error)) std::abort();
        volume = varno::open_volume(dir, &error);
        if (!volume) std::abort();
        service = std::make_unique<varno::hapi::Service>(*volume);
    }
};

Served& served() {
    static Served s;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string target(reinterpret_cast<const char*>(data), size);
    const size_t q = target.find('?');
    varno::hapi::Request r;
    r.path = httplib::detail::decode_url(target.substr(0, q), false);
    if (q != std::string::npos) {
        httplib::Params params;
        httplib::detail::parse_query_text(target.substr(q + 1), params);
        for (const auto& [k, v] : params) r.query.emplace_back(k, v);
    }

    // Times that parse print as they were read.
    for (const auto& [k, v] : r.query) {
        const auto t = varno::hapi::parse_time(v);
        if (!t) continue;
        if (t->nanos < 0 || t->nanos > 999999999) __builtin_trap();
        const auto day = varno::hapi::civil_from_days(t->seconds / varno::hapi::kSecondsPerDay);
        if (t->seconds >= 0 && day.year <= 9999) {
            const auto again = varno::hapi::parse_time(varno::hapi::format_time(t->seconds));
            if (!again || again->seconds != t->seconds) __builtin_trap();
        }
    }

    varno::hapi::Response out = served().service->handle(r);
    if (out.http != 200 && out.http != 301 && out.http != 400 && out.http != 404) __builtin_trap();
    const bool hapi = r.path == "/hapi" || r.path.rfind("/hapi/", 0) == 0;
    if (!out.body) return out.http == 301 ? 0 : (__builtin_trap(), 0);
    if (hapi && out.http >= 400) {
        const auto j = nlohmann::json::parse(out.text(), nullptr, false);
        if (j.is_discarded() || !j.contains("status")) __builtin_trap();
        if (varno::hapi::http_status_of(j["status"]["code"].get<int>()) != out.http) __builtin_trap();
        return 0;
    }
    // The first pieces of what would be sent.
    std::string piece;
    for (int i = 0; i < 6 && out.body->next(piece); ++i) {
    }
    return 0;
}
