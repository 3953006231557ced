// The request handling of varno serve, apart from any socket: a request is a
// path and its query's (decoded) names and values, the answer a status, a
// content type and a body that may be streamed. HAPI 3.3 under /hapi, the
// viewer's page and the downloads of the shown range beside it.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "varno/hapi_catalog.h"
#include "varno/hapi_data.h"
#include "varno/volume.h"

namespace varno::hapi {

extern const char* const kVersion;   // "3.3"

struct Request {
    std::string path;                                        // "/hapi/data"
    std::vector<std::pair<std::string, std::string>> query;  // names and values, decoded
};

struct Response {
    int http = 200;
    std::string content_type;
    std::vector<std::pair<std::string, std::string>> headers;   // besides the content type
    std::unique_ptr<Body> body;                                 // nullptr: no body
    bool streamed = false;   // made as it is sent (data, downloads); else small
    // The whole body, read to its end (for small answers and tests).
    std::string text() const;
};

struct ServiceOptions {
    std::string contact = "the operator of this varno serve (varno serve --contact sets this)";
    int max_buckets = 100000;
};

// The volume shared by the requests: every call goes through one lock (the
// PC's DOS layer is not for two threads; a month file is read in well under
// a millisecond from a directory).
class LockedVolume : public Volume {
public:
    explicit LockedVolume(Volume& v) : v_(v) {}
    const std::string& source() const override { return v_.source(); }
    std::string label() override;
    std::vector<int> years() override;
    std::vector<std::string> observatories(int year) override;
    std::optional<std::string> find_file(int year, const std::string& obs, const std::string& name) override;
    std::optional<std::vector<uint8_t>> read_file(int year, const std::string& obs, const std::string& name,
                                                  std::string* error) override;
    std::unique_ptr<VolumeFile> open_file(int year, const std::string& obs, const std::string& name,
                                          std::string* error) override;
    std::string place(int year, const std::string& obs, const std::string& name) override;
    std::vector<std::string> disc_problems() override;
    pc::Machine& machine() override { return v_.machine(); }

private:
    Volume& v_;
    std::mutex m_;
};

class Service {
public:
    // Scans the volume (see scan_catalog); the volume stays in use.
    Service(Volume& volume, ServiceOptions options = {});
    const Catalog& catalog() const { return catalog_; }
    const std::vector<std::string>& notes() const { return notes_; }

    Response handle(const Request& request) const;

    // Streams under way end at their next piece (for a server that stops).
    void stop() { stopping_ = true; }

private:
    Response hapi(const Request& r) const;
    Response web(const Request& r) const;

    mutable LockedVolume volume_;
    ServiceOptions options_;
    std::vector<std::string> notes_;
    Catalog catalog_;
    std::atomic<bool> stopping_{false};
};

// The HTTP code of a HAPI status code (1200 gives 200, 1406 404 ...).
int http_status_of(int hapi_code);
const char* message_of(int hapi_code);

} // namespace varno::hapi
