#include "varno/serve.h"

#include <charconv>
#include <condition_variable>
#include <deque>
#include <iostream>
#include <thread>

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <httplib.h>
#include <zlib.h>

#include "pc/host_file.h"

namespace varno {

namespace {

// Workers for the accepted connections, with a bounded wait: when every
// worker is busy and `queued` connections wait, the listener stops
// accepting until one is free, and new connections wait in the kernel's
// queue instead of piling up here.
class BoundedPool : public httplib::TaskQueue {
public:
    BoundedPool(int threads, int queued) : queued_(size_t(std::max(1, queued))) {
        for (int i = 0; i < std::max(1, threads); ++i) workers_.emplace_back([this] { work(); });
    }
    ~BoundedPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        std::unique_lock lock(m_);
        room_.wait(lock, [&] { return jobs_.size() < queued_ || closing_; });
        jobs_.push_back(std::move(fn));
        ready_.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard lock(m_);
            if (closing_ && workers_.empty()) return;
            closing_ = true;
        }
        ready_.notify_all();
        room_.notify_all();
        for (auto& t : workers_) t.join();
        workers_.clear();
    }

private:
    void work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_);
                ready_.wait(lock, [&] { return !jobs_.empty() || closing_; });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
                room_.notify_one();
            }
            job();
        }
    }

    size_t queued_;
    std::mutex m_;
    std::condition_variable ready_, room_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> workers_;
    bool closing_ = false;
};

// Whether an Accept-Encoding value takes gzip ("gzip", "x-gzip" or "*",
// without q=0).
bool accepts_gzip(const std::string& value) {
    size_t at = 0;
    while (at < value.size()) {
        size_t end = value.find(',', at);
        if (end == std::string::npos) end = value.size();
        std::string item = value.substr(at, end - at);
        at = end + 1;
        const size_t semi = item.find(';');
        std::string name = item.substr(0, semi);
        auto trim = [](std::string& s) {
            while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(s.begin());
            while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
        };
        trim(name);
        if (name != "gzip" && name != "x-gzip" && name != "*") continue;
        if (semi != std::string::npos) {
            std::string q = item.substr(semi + 1);
            trim(q);
            if (q.rfind("q=", 0) == 0 && std::strtod(q.c_str() + 2, nullptr) <= 0.0) continue;
        }
        return true;
    }
    return false;
}

// A body compressed as it goes, for what the library does not compress
// itself (binary data).
class GzipBody : public hapi::Body {
public:
    explicit GzipBody(std::shared_ptr<hapi::Body> inner) : inner_(std::move(inner)) {
        ok_ = deflateInit2(&z_, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~GzipBody() override {
        if (ok_) deflateEnd(&z_);
    }
    bool next(std::string& out) override {
        out.clear();
        if (!ok_ || finished_) return false;
        std::string piece;
        const bool more = inner_->next(piece);
        if (!more && inner_->failed()) return false;
        z_.next_in = reinterpret_cast<Bytef*>(piece.data());
        z_.avail_in = uInt(piece.size());
        const int flush = more ? Z_NO_FLUSH : Z_FINISH;
        char buf[16384];
        int rc = Z_OK;
        do {
            z_.next_out = reinterpret_cast<Bytef*>(buf);
            z_.avail_out = sizeof buf;
            rc = deflate(&z_, flush);
            if (rc == Z_STREAM_ERROR) {
                ok_ = false;
                return false;
            }
            out.append(buf, sizeof buf - z_.avail_out);
        } while (z_.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        if (!more) finished_ = true;
        return true;
    }
    bool failed() const override { return !ok_ || inner_->failed(); }
    std::string error() const override { return inner_->error(); }

private:
    std::shared_ptr<hapi::Body> inner_;
    z_stream z_{};
    bool ok_ = false, finished_ = false;
};

bool printable(const std::string& s) {
    for (unsigned char c : s)
        if (c <= 0x20 || c >= 0x7F) return false;
    return true;
}

std::string hapi_error_json(int code, const std::string& detail = {}) {
    hapi::Json j;
    j["HAPI"] = hapi::kVersion;
    std::string m = hapi::message_of(code);
    if (!detail.empty()) m += ": " + detail;
    j["status"] = {{"code", code}, {"message", m}};
    return j.dump(2) + "\n";
}

bool is_hapi(const std::string& path) { return path == "/hapi" || path.rfind("/hapi/", 0) == 0; }

} // namespace

struct HttpServer::Impl {
    Impl(hapi::Service& s, const ServeLimits& l, Io* log) : service(s), limits(l), log(log) {}

    void answer(const httplib::Request& req, httplib::Response& res) {
        if (int(req.params.size()) > limits.max_query_parameters) {
            res.status = 400;
            res.set_content(is_hapi(req.path) ? hapi_error_json(1400, "too many request parameters")
                                              : "too many request parameters\n",
                            is_hapi(req.path) ? "application/json" : "text/plain");
            return;
        }
        hapi::Request r;
        r.path = req.path;
        for (const auto& [k, v] : req.params) r.query.emplace_back(k, v);
        hapi::Response out = service.handle(r);
        // A small answer may be asked for in part (the library answers 206
        // then); a streamed one always goes whole.
        res.status = out.http == 200 && !out.streamed ? -1 : out.http;
        for (const auto& [k, v] : out.headers) {
            if (k == "Location") {
                // The same query, now at the path without its slash.
                const size_t q = req.target.find('?');
                std::string to = v;
                if (q != std::string::npos && printable(req.target.substr(q))) to += req.target.substr(q);
                res.set_header("Location", to);
            } else {
                res.set_header(k, v);
            }
        }
        if (!out.body) return;
        if (!out.streamed) {
            res.set_content(out.text(), out.content_type);
            return;
        }
        std::shared_ptr<hapi::Body> body(std::move(out.body));
        // The library compresses text and JSON itself when asked to.
        if (out.content_type == "application/octet-stream" && accepts_gzip(req.get_header_value("Accept-Encoding"))) {
            body = std::make_shared<GzipBody>(body);
            res.set_header("Content-Encoding", "gzip");
            res.set_header("Vary", "Accept-Encoding");
        }
        Io* l = log;
        const std::string path = req.path;
        res.set_chunked_content_provider(out.content_type, [body, l, path](size_t, httplib::DataSink& sink) {
            std::string piece;
            if (!body->next(piece)) {
                if (body->failed()) {
                    if (l) warn(*l, path + ": the answer ended early: " + body->error());
                    return false;
                }
                sink.done();
                return true;
            }
            return piece.empty() || sink.write(piece.data(), piece.size());
        });
    }

    hapi::Service& service;
    ServeLimits limits;
    Io* log;
    httplib::Server svr;
};

HttpServer::HttpServer(hapi::Service& service, const ServeLimits& limits, Io* log)
    : impl_(std::make_unique<Impl>(service, limits, log)) {
    auto& svr = impl_->svr;
    const ServeLimits l = limits;
    svr.new_task_queue = [l] { return new BoundedPool(l.threads, l.queued); };
    svr.set_read_timeout(l.read_timeout_s, 0);
    svr.set_write_timeout(l.write_timeout_s, 0);
    svr.set_keep_alive_timeout(l.keep_alive_s);
    svr.set_keep_alive_max_count(size_t(l.keep_alive_requests));
    svr.set_payload_max_length(l.max_body_bytes);
    // Browser clients of other sites may read the data (HAPI's advice).
    svr.set_default_headers({{"Access-Control-Allow-Origin", "*"},
                             {"Access-Control-Allow-Methods", "GET, HEAD, OPTIONS"},
                             {"Access-Control-Allow-Headers", "Content-Type"},
                             {"X-Content-Type-Options", "nosniff"}});
    Impl* impl = impl_.get();
    svr.Get(".*", [impl](const httplib::Request& req, httplib::Response& res) { impl->answer(req, res); });
    svr.Options(".*", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    auto refuse = [](const httplib::Request& req, httplib::Response& res) {
        res.status = 405;
        res.set_header("Allow", "GET, HEAD, OPTIONS");
        if (is_hapi(req.path)) res.set_content(hapi_error_json(1400, "only GET and HEAD"), "application/json");
        else res.set_content("only GET and HEAD\n", "text/plain");
    };
    svr.Post(".*", refuse);
    svr.Put(".*", refuse);
    svr.Patch(".*", refuse);
    svr.Delete(".*", refuse);
    // What the library refuses itself (a request too long or malformed).
    svr.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty() || res.is_chunked_content_provider_) return httplib::Server::HandlerResponse::Unhandled;
        if (is_hapi(req.path)) res.set_content(hapi_error_json(res.status >= 500 ? 1500 : 1400), "application/json");
        else res.set_content("varno serve: the request could not be taken (HTTP " + std::to_string(res.status) + ")\n",
                             "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    }));
    svr.set_exception_handler([log](const httplib::Request& req, httplib::Response& res, std::exception_ptr e) {
        std::string what = "unknown error";
        try {
            if (e) std::rethrow_exception(e);
        } catch (const std::exception& x) {
            what = x.what();
        } catch (...) {
        }
        if (log) warn(*log, req.path + ": " + what);
        res.status = 500;
        res.set_content(hapi_error_json(1500), "application/json");
    });
    if (log)
        svr.set_logger([log](const httplib::Request& req, const httplib::Response& res) {
            log->err << fmt::format("{} {} {} {}\n", req.remote_addr, req.method, req.target, res.status) << std::flush;
        });
}

HttpServer::~HttpServer() { stop(); }

int HttpServer::bind(const std::string& host, int port) {
    if (port == 0) return impl_->svr.bind_to_any_port(host);
    return impl_->svr.bind_to_port(host, port) ? port : -1;
}

bool HttpServer::run() { return impl_->svr.listen_after_bind(); }

void HttpServer::stop() {
    impl_->service.stop();
    impl_->svr.stop();
}

bool parse_listen(const std::string& text, std::string& host, int& port, std::string* error) {
    std::string h = "127.0.0.1", p = text;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            if (error) *error = "--listen: \"" + text + "\" is not [ADDRESS]:PORT";
            return false;
        }
        h = text.substr(1, close - 1);
        p = text.substr(close + 2);
    } else if (const size_t colon = text.rfind(':'); colon != std::string::npos) {
        h = text.substr(0, colon);
        p = text.substr(colon + 1);
        if (h.find(':') != std::string::npos) {
            if (error) *error = "--listen: write an IPv6 address in brackets, [::1]:8089";
            return false;
        }
        if (h.empty()) h = "127.0.0.1";
    }
    int n = -1;
    const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), n);
    if (p.empty() || ec != std::errc() || end != p.data() + p.size() || n < 0 || n > 65535 || h.empty()) {
        if (error) *error = "--listen: \"" + text + "\" is not HOST:PORT (a port 0-65535)";
        return false;
    }
    host = h;
    port = n;
    return true;
}

CLI::App* add_serve_command(CLI::App& app, ServeOptions& o) {
    CLI::App* serve = app.add_subcommand("serve", "The volume as a HAPI 3.3 data service and a web viewer of any range");
    serve->add_option("VOLUME", o.volume,
                      "the volume: its directory, or the CD as an ISO image, a .cue sheet or a CD device (/dev/sr0)")
        ->required();
    serve->add_option("--listen", o.listen, "HOST:PORT to listen on (default 127.0.0.1:8089; port 0: any free one)");
    serve->add_option("--contact", o.contact, "who answers for this server (HAPI's about)");
    serve->add_option("--threads", o.limits.threads, "requests served at once (default 16)")->check(CLI::Range(1, 256));
    serve->add_flag("--quiet", o.quiet, "no line per request on standard error");
    serve->footer("\nThe viewer is at http://HOST:PORT/, the HAPI root at http://HOST:PORT/hapi.\n"
                  "Only 127.0.0.1 listens unless --listen names another address. Ctrl-C stops it.\n"
                  "\nExamples:\n"
                  "  varno serve /data/varno\n"
                  "  varno serve demo.iso --listen 127.0.0.1:9000\n"
                  "  curl 'http://127.0.0.1:8089/hapi/data?dataset=bou/definitive/PT1M/hdzf&start=1989-03-13&stop=1989-03-14'");
    return serve;
}

namespace {

bool loopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

} // namespace

int run_serve(const ServeOptions& o, Io& io) {
    std::string host, error;
    int port = 0;
    if (!parse_listen(o.listen, host, port, &error)) {
        warn(io, error);
        return 2;
    }
    auto volume = open_volume(o.volume, &error);
    if (!volume) {
        warn(io, error);
        return 2;
    }
    for (const std::string& p : volume->disc_problems()) warn(io, p);
    hapi::ServiceOptions so;
    if (!o.contact.empty()) so.contact = o.contact;
    hapi::Service service(*volume, so);
    for (const std::string& n : service.notes()) warn(io, n);
    if (service.catalog().datasets.empty()) {
        warn(io, o.volume + ": no day record files: nothing to serve");
        return 2;
    }
    if (!loopback(host))
        warn(io, "listening on " + host + ": anyone who reaches this machine there can read the volume");

    HttpServer server(service, o.limits, o.quiet ? nullptr : &io);
    const int bound = server.bind(host, port);
    if (bound < 0) {
        warn(io, fmt::format("cannot listen on {}:{} (in use, or not an address of this machine)", host, port));
        return 2;
    }
    const std::string base = fmt::format("http://{}:{}", host.find(':') != std::string::npos ? "[" + host + "]" : host, bound);
    io.out << "Viewer     " << base << "/\nHAPI root  " << base << "/hapi\n" << std::flush;
    if (!o.quiet) warn(io, "serving " + o.volume + "; Ctrl-C stops");

    // Ctrl-C and SIGTERM stop the server, through the thread that takes
    // every ending signal (the server's threads never see them).
    hostfile::remove_temporaries_on_signals();
    hostfile::set_ending_signal_handler([&](int) { server.stop(); });
    const bool ran = server.run();
    hostfile::set_ending_signal_handler(nullptr);
    server.stop();
    if (!ran) {
        warn(io, "the server could not go on listening");
        return 2;
    }
    if (!o.quiet) warn(io, "stopped");
    return 0;
}

} // namespace varno
