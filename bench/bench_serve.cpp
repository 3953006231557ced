// varno serve over loopback, against varno export of the same range to a
// file: a year of one observatory's minutes as CSV and as binary; fifty
// clients at once, each fetching a month, every answer the same as one
// fetch alone; and the process's memory while five years stream (the
// counter rss_growth_MB: the peak resident size above what it was before).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "bench/bench_place.h"
#include "varno/cli.h"
#include "varno/hapi.h"
#include "varno/serve.h"

namespace {

namespace fs = std::filesystem;

// Five years of BOU, and a server on it.
struct Place {
    benchplace::VolumeDir dir{"varno-serve-bench", {1985, 1986, 1987, 1988, 1989}, {"BOU"}};
    fs::path root = dir.root(), volume = dir.volume(), out = root / "out";
    std::unique_ptr<varno::Volume> open;
    std::unique_ptr<varno::hapi::Service> service;
    std::unique_ptr<varno::HttpServer> server;
    std::thread thread;
    int port = -1;

    Place() {
        std::string error;
        open = varno::open_volume(volume.string(), &error);
        if (!open) throw std::runtime_error(error);
        service = std::make_unique<varno::hapi::Service>(*open);
        server = std::make_unique<varno::HttpServer>(*service, varno::ServeLimits{}, nullptr);
        port = server->bind("127.0.0.1", 0);
        if (port <= 0) throw std::runtime_error("no port");
        thread = std::thread([this] { server->run(); });
    }
    ~Place() {
        server->stop();
        thread.join();
    }
};

Place& place() {
    static Place p;
    return p;
}

// A GET read to its end: its size (and the body, when asked for).
uint64_t fetch(int port, const std::string& target, std::string* body = nullptr) {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(300, 0);
    uint64_t n = 0;
    auto r = c.Get(target.c_str(), [&](const char* data, size_t len) {
        n += len;
        if (body) body->append(data, len);
        return true;
    });
    if (!r || r->status != 200) throw std::runtime_error("fetch failed: " + target);
    return n;
}

long resident_kb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Five years of minutes as CSV, read by a client that keeps nothing; the
// process's resident size is sampled as it goes.
void serve_five_years_memory(benchmark::State& state) {
    Place& p = place();
    uint64_t bytes = 0;
    long before = 0, peak = 0;
    for (auto _ : state) {
        before = resident_kb();
        peak = before;
        std::atomic<bool> done{false};
        std::thread sampler([&] {
            while (!done) {
                peak = std::max(peak, resident_kb());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        bytes = fetch(p.port, "/hapi/data?dataset=bou/definitive/PT1M/hdzf&start=1985-01-01&stop=1990-01-01");
        done = true;
        sampler.join();
    }
    state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
    state.counters["MB_streamed"] = double(bytes) / 1e6;
    state.counters["rss_before_MB"] = double(before) / 1024;
    state.counters["rss_growth_MB"] = double(peak - before) / 1024;
}
BENCHMARK(serve_five_years_memory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

const std::string kYear = "/hapi/data?dataset=bou/definitive/PT1M/hdzf&start=1989-01-01&stop=1990-01-01";

void serve_year(benchmark::State& state, const std::string& format) {
    Place& p = place();
    uint64_t bytes = 0;
    for (auto _ : state) bytes = fetch(p.port, kYear + format);
    state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
    state.counters["MB"] = double(bytes) / 1e6;
}

void serve_year_csv(benchmark::State& state) { serve_year(state, ""); }
void serve_year_binary(benchmark::State& state) { serve_year(state, "&format=binary"); }
BENCHMARK(serve_year_csv)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(serve_year_binary)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void export_year_csv(benchmark::State& state) {
    Place& p = place();
    uint64_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        varno::Io io{out, err, false};
        const int status = varno::run({"varno", "export", p.volume.string(), "--obs", "BOU", "--from", "1989-01-01",
                                       "--to", "1989-12-31", "--format", "csv", "--out", (p.out / "csv").string(),
                                       "--force"},
                                      io);
        if (status != 0) throw std::runtime_error("export failed: " + err.str());
        bytes = fs::file_size(p.out / "csv" / "bou19890101-19891231min.csv");
    }
    state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(export_year_csv)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Fifty clients at once, a month each (a different month each of twelve);
// every answer must be the one a client alone gets.
void serve_50_clients_a_month(benchmark::State& state) {
    Place& p = place();
    constexpr int kClients = 50;
    auto month = [](int i) {
        const int m = i % 12 + 1;
        auto two = [](int v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
        const std::string stop = m == 12 ? "1990-01-01" : "1989-" + two(m + 1) + "-01";
        return "/hapi/data?dataset=bou/definitive/PT1M/hdzf&start=1989-" + two(m) + "-01&stop=" + stop + "&format=binary";
    };
    std::vector<std::string> alone(12);
    for (int m = 0; m < 12; ++m) fetch(p.port, month(m), &alone[size_t(m)]);
    uint64_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::string> got(kClients);
        std::vector<std::thread> clients;
        std::atomic<int> failed{0};
        for (int i = 0; i < kClients; ++i)
            clients.emplace_back([&, i] {
                try {
                    fetch(p.port, month(i), &got[size_t(i)]);
                } catch (...) {
                    ++failed;
                }
            });
        for (auto& t : clients) t.join();
        if (failed) throw std::runtime_error("a client failed");
        bytes = 0;
        for (int i = 0; i < kClients; ++i) {
            if (got[size_t(i)] != alone[size_t(i % 12)]) throw std::runtime_error("an answer differs");
            bytes += got[size_t(i)].size();
        }
    }
    state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
    state.counters["clients"] = kClients;
}
BENCHMARK(serve_50_clients_a_month)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
