// varno serve: the volume as a HAPI 3.3 data service and a web viewer, over
// HTTP on the loopback address unless told otherwise.
#pragma once
#include <memory>
#include <string>

#include "varno/hapi.h"
#include "varno/io.h"
#include "varno/volume.h"

namespace CLI {
class App;
}

namespace varno {

// What bounds the server: connections served at once, accepted ones that
// wait for a worker (the rest wait in the kernel's queue), how long a slow
// client may take, the largest request.
struct ServeLimits {
    int threads = 16;
    int queued = 64;
    int read_timeout_s = 10;       // to send a request (each read of it)
    int write_timeout_s = 30;      // to take the next piece of an answer
    int keep_alive_s = 2;          // an idle kept-alive connection holds a worker this long
    int keep_alive_requests = 100;
    size_t max_body_bytes = 1024;  // requests are GETs: no body to speak of
    int max_query_parameters = 16;
};

struct ServeOptions {
    std::string volume;
    std::string listen = "127.0.0.1:8089";
    std::string contact;
    bool quiet = false;            // no line per request on standard error
    ServeLimits limits;
};

// HOST:PORT, [V6]:PORT or PORT (on 127.0.0.1); false with *error.
bool parse_listen(const std::string& text, std::string& host, int& port, std::string* error);

class HttpServer {
public:
    HttpServer(hapi::Service& service, const ServeLimits& limits, Io* log);
    ~HttpServer();
    // The port bound (port 0: one the system chooses), or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); false when it could not.
    bool run();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Adds `serve` to the command line; runs it when parsed (see run_serve_command).
CLI::App* add_serve_command(CLI::App& app, ServeOptions& options);
// 0 stopped by Ctrl-C or SIGTERM, 2 the volume or the address would not do.
int run_serve(const ServeOptions& options, Io& io);

} // namespace varno
