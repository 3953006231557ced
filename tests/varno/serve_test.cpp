// varno serve over real sockets: a server on 127.0.0.1 (a free port) in the
// test process, asked as HAPI clients ask it. Its data are those of varno
// export, value by value, in every format; its errors carry HAPI's codes.
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "varno/hapi.h"
#include "varno/serve.h"
#include "varno_fixture.h"

extern char** environ;

namespace varnotest {
namespace {

using nlohmann::json;
const std::string kMar = "MAG1989/BOU/BOU89MAR.bin";
const std::string kMinutes = "bou/definitive/PT1M/hdzf";

// A server on a copy of a volume: BOU in January and March 1989 (February
// absent), with what a test sets in it before start().
struct Served {
    VolumeCopy volume{{1989}, {"BOU"}, {1, 3}};
    std::unique_ptr<varno::Volume> open;
    std::unique_ptr<varno::hapi::Service> service;
    std::unique_ptr<varno::HttpServer> server;
    std::thread thread;
    int port = -1;

    void start(varno::ServeLimits limits = {}) {
        std::string error;
        open = varno::open_volume(volume.str(), &error);
        ASSERT_TRUE(open) << error;
        service = std::make_unique<varno::hapi::Service>(*open);
        server = std::make_unique<varno::HttpServer>(*service, limits, nullptr);
        port = server->bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server->run(); });
    }
    ~Served() {
        if (server) server->stop();
        if (thread.joinable()) thread.join();
    }
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(30, 0);
        return c;
    }
    httplib::Result get(const std::string& target, const httplib::Headers& headers = {}) const {
        return client().Get(target.c_str(), headers);
    }
};

std::string data_url(const std::string& dataset, const std::string& start, const std::string& stop,
                     const std::string& more = "") {
    return "/hapi/data?dataset=" + dataset + "&start=" + start + "&stop=" + stop + more;
}

std::vector<std::string> split(const std::string& s, char c) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t n = s.find(c, at);
        out.push_back(s.substr(at, n == std::string::npos ? std::string::npos : n - at));
        if (n == std::string::npos) return out;
        at = n + 1;
    }
}

// A CSV file of varno export, rows by time (its header row left out).
std::map<std::string, std::vector<std::string>> export_rows(const std::string& volume, const std::string& from,
                                                             const std::string& to, const std::string& interval,
                                                             bool kindex = false) {
    TempDir out;
    const Result r = run_varno({"export", volume, "--obs", "BOU", "--from", from, "--to", to, "--format", "csv",
                                "--interval", interval, "--kindex", "--out", out.str()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::vector<std::string>> rows;
    for (const auto& entry : fs::directory_iterator(out.path())) {
        const bool k = entry.path().string().find("k.csv") != std::string::npos;
        if (k != kindex) continue;
        const auto lines = lines_of(slurp(entry.path()));
        for (size_t i = 1; i < lines.size(); ++i) {
            auto fields = split(lines[i], ',');
            const std::string time = fields.front();
            fields.erase(fields.begin());
            rows[time] = fields;
        }
    }
    return rows;
}

// A value of HAPI's data against export's field: an empty field is fill.
void expect_same(const std::string& exported, double served, const std::string& where) {
    if (exported.empty()) EXPECT_EQ(served, -1e31) << where;
    else EXPECT_DOUBLE_EQ(served, std::stod(exported)) << where;
}

TEST(VarnoServe, EveryEndpointAnswers) {
    Served s;
    s.start();
    const auto landing = s.get("/hapi");
    ASSERT_TRUE(landing);
    EXPECT_EQ(landing->status, 200);
    EXPECT_NE(landing->get_header_value("Content-Type").find("text/html"), std::string::npos);
    EXPECT_NE(landing->body.find(kMinutes), std::string::npos);

    const json about = json::parse(s.get("/hapi/about")->body);
    EXPECT_EQ(about["HAPI"], "3.3");
    EXPECT_EQ(about["status"]["code"], 1200);
    for (const char* key : {"id", "title", "contact"}) EXPECT_TRUE(about[key].is_string()) << key;
    EXPECT_EQ(about["dataTest"]["query"]["dataset"], "bou/definitive/PT1M/hdzf");

    const auto caps = s.get("/hapi/capabilities");
    EXPECT_EQ(caps->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(caps->get_header_value("Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(json::parse(caps->body)["outputFormats"], json::parse(R"(["csv","binary","json"])"));

    const json catalog = json::parse(s.get("/hapi/catalog")->body);
    std::vector<std::string> ids;
    for (const auto& e : catalog["catalog"]) ids.push_back(e["id"]);
    EXPECT_EQ(ids, (std::vector<std::string>{"bou/definitive/PT1M/hdzf", "bou/definitive/PT1H/hdzf",
                                             "bou/definitive/P1D/hdzf", "bou/definitive/PT3H/kindex"}));
    const json all = json::parse(s.get("/hapi/catalog?depth=all")->body);
    for (const auto& e : all["catalog"]) {
        json info = json::parse(s.get("/hapi/info?dataset=" + e["id"].get<std::string>())->body);
        info.erase("HAPI");
        info.erase("status");
        EXPECT_EQ(e["info"], info) << e["id"];
    }

    const auto page = s.get("/");
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("/viewer.js"), std::string::npos);
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'self'"), std::string::npos);
    for (const char* file : {"/viewer.js", "/viewer.css", "/lib/dygraph.min.js", "/lib/dygraph.min.css"}) {
        const auto r = s.get(file);
        EXPECT_EQ(r->status, 200) << file;
        EXPECT_GT(r->body.size(), 100u) << file;
    }
    EXPECT_NE(s.get("/lib/dygraph.min.js")->body.find("@license"), std::string::npos);
    EXPECT_EQ(s.get("/nothing-here")->status, 404);
}

TEST(VarnoServe, InfoOfEachKindHoldsWhatHapiAsks) {
    Served s;
    s.start();
    const struct {
        const char* id;
        const char* cadence;
        std::vector<std::string> names;
        std::vector<std::string> units;
    } kinds[] = {
        {"bou/definitive/PT1M/hdzf", "PT1M", {"H", "D", "Z", "F"}, {"nT", "arcmin", "nT", "nT"}},
        {"bou/definitive/PT1H/hdzf", "PT1H", {"H", "D", "Z", "F"}, {"nT", "arcmin", "nT", "nT"}},
        {"bou/definitive/P1D/hdzf", "P1D", {"H", "D", "Z", "F"}, {"nT", "arcmin", "nT", "nT"}},
        {"bou/definitive/PT3H/kindex", "PT3H", {"K", "Ak"}, {"dimensionless", "dimensionless"}},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.id);
        const json info = json::parse(s.get(std::string("/hapi/info?dataset=") + k.id)->body);
        EXPECT_EQ(info["HAPI"], "3.3");
        EXPECT_EQ(info["status"]["code"], 1200);
        // What the volume holds: 1 January to 31 March (February is fill).
        EXPECT_EQ(info["startDate"], "1989-01-01T00:00:00Z");
        EXPECT_EQ(info["stopDate"], "1989-04-01T00:00:00Z");
        EXPECT_EQ(info["cadence"], k.cadence);
        EXPECT_FALSE(info["description"].get<std::string>().empty());
        ASSERT_EQ(info["geoLocation"].size(), 3u);
        EXPECT_NEAR(info["geoLocation"][0].get<double>(), -105.2, 1e-9);
        EXPECT_NEAR(info["geoLocation"][1].get<double>(), 40.1, 1e-9);
        const json& p = info["parameters"];
        ASSERT_EQ(p.size(), k.names.size() + 1);
        EXPECT_EQ(p[0], json::parse(R"({"name":"Time","type":"isotime","units":"UTC","fill":null,"length":20})"));
        for (size_t i = 0; i < k.names.size(); ++i) {
            EXPECT_EQ(p[i + 1]["name"], k.names[i]);
            EXPECT_EQ(p[i + 1]["units"], k.units[i]);
            EXPECT_TRUE(p[i + 1]["fill"].is_string());
            EXPECT_TRUE(p[i + 1]["type"] == "double" || p[i + 1]["type"] == "integer");
            EXPECT_FALSE(p[i + 1].contains("length"));
        }
    }
    // A subset: the time column and the ones named, in the dataset's order.
    const json subset = json::parse(s.get("/hapi/info?dataset=" + kMinutes + "&parameters=D,F")->body);
    ASSERT_EQ(subset["parameters"].size(), 3u);
    EXPECT_EQ(subset["parameters"][0]["name"], "Time");
    EXPECT_EQ(subset["parameters"][1]["name"], "D");
    EXPECT_EQ(subset["parameters"][2]["name"], "F");
}

TEST(VarnoServe, DataInEveryFormatAreThoseOfExport) {
    Served s;
    s.volume.set_word(kMar, 13, 16 + 1440 + 600, 999999);   // a missing D minute
    s.volume.set_word(kMar, 13, 5776 + 3, 999500);          // a missing hourly mean of H
    s.start();
    const auto rows = export_rows(s.volume.str(), "1989-03-12", "1989-03-13", "minute");
    ASSERT_EQ(rows.size(), 2u * 1440);
    const std::string url = data_url(kMinutes, "1989-03-12", "1989-03-14");

    const auto csv = s.get(url);
    ASSERT_EQ(csv->status, 200);
    EXPECT_EQ(csv->get_header_value("Content-Type"), "text/csv");
    const auto lines = lines_of(csv->body);
    ASSERT_EQ(lines.size(), rows.size());
    for (const auto& line : lines) {
        const auto f = split(line, ',');
        ASSERT_EQ(f.size(), 5u) << line;
        const auto& e = rows.at(f[0]);
        for (int i = 0; i < 4; ++i) expect_same(e[size_t(i)], std::stod(f[size_t(i + 1)]), line);
    }
    EXPECT_NE(csv->body.find("1989-03-13T10:00:00Z,"), std::string::npos);
    EXPECT_EQ(split(lines[1440 + 600], ',')[2], "-1e31") << "the missing D minute is fill";

    const auto bin = s.get(url + "&format=binary");
    EXPECT_EQ(bin->get_header_value("Content-Type"), "application/octet-stream");
    constexpr size_t kRecord = 20 + 4 * 8;
    ASSERT_EQ(bin->body.size(), rows.size() * kRecord);
    for (size_t r = 0; r < rows.size(); ++r) {
        const char* rec = bin->body.data() + r * kRecord;
        const std::string time(rec, 20);
        const auto& e = rows.at(time);
        for (int i = 0; i < 4; ++i) {
            double v;
            std::memcpy(&v, rec + 20 + 8 * i, 8);
            expect_same(e[size_t(i)], v, time);
        }
    }

    const json j = json::parse(s.get(url + "&format=json")->body);
    EXPECT_EQ(j["format"], "json");
    EXPECT_EQ(j["status"]["code"], 1200);
    ASSERT_EQ(j["data"].size(), rows.size());
    for (const auto& rec : j["data"]) {
        const auto& e = rows.at(rec[0].get<std::string>());
        for (int i = 0; i < 4; ++i) expect_same(e[size_t(i)], rec[size_t(i + 1)].get<double>(), rec[0]);
    }

    // Hourly and daily means, K-indices and Ak.
    const struct {
        const char* dataset;
        const char* interval;
        bool kindex;
    } others[] = {{"bou/definitive/PT1H/hdzf", "hour", false},
                  {"bou/definitive/P1D/hdzf", "day", false},
                  {"bou/definitive/PT3H/kindex", "minute", true}};
    for (const auto& o : others) {
        SCOPED_TRACE(o.dataset);
        const auto expected = export_rows(s.volume.str(), "1989-03-01", "1989-03-31", o.interval, o.kindex);
        const auto got = lines_of(s.get(data_url(o.dataset, "1989-03-01", "1989-04-01"))->body);
        if (!o.kindex) {
            ASSERT_EQ(got.size(), expected.size());
            for (const auto& line : got) {
                const auto f = split(line, ',');
                const auto& e = expected.at(f[0]);
                for (int i = 0; i < 4; ++i) expect_same(e[size_t(i)], std::stod(f[size_t(i + 1)]), line);
            }
            continue;
        }
        // The K table has a row a day; HAPI a record every three hours.
        ASSERT_EQ(got.size(), 8 * expected.size());
        for (size_t r = 0; r < got.size(); ++r) {
            const auto f = split(got[r], ',');
            const auto& e = expected.at(f[0].substr(0, 10));
            expect_same(e[r % 8], std::stod(f[1]), got[r]);
            if (e[8].empty()) EXPECT_EQ(f[2], "-1") << got[r];
            else EXPECT_EQ(f[2], e[8]) << got[r];
        }
    }
    const auto hourly = lines_of(s.get(data_url("bou/definitive/PT1H/hdzf", "1989-03-13", "1989-03-14"))->body);
    EXPECT_EQ(hourly[3].substr(0, 27), "1989-03-13T03:30:00Z,-1e31,") << "an hourly mean above 999000 is fill";
}

TEST(VarnoServe, DownloadsAreExportsFiles) {
    Served s;
    s.start();
    TempDir out;
    ASSERT_EQ(run_varno({"export", s.volume.str(), "--obs", "BOU", "--from", "1989-03-13", "--out", out.str()}).status, 0);
    ASSERT_EQ(run_varno({"export", s.volume.str(), "--obs", "BOU", "--from", "1989-03-01", "--to", "1989-03-31",
                         "--interval", "hour", "--out", out.str()})
                  .status,
              0);
    ASSERT_EQ(run_varno({"export", s.volume.str(), "--obs", "BOU", "--from", "1989-03-01", "--to", "1989-03-02",
                         "--format", "csv", "--kindex", "--out", out.str()})
                  .status,
              0);
    const struct {
        std::string target, file;
    } cases[] = {
        {"/download?dataset=" + kMinutes + "&start=1989-03-13&stop=1989-03-14&format=iaga2002", "bou19890313dmin.min"},
        {"/download?dataset=bou/definitive/PT1H/hdzf&start=1989-03-01&stop=1989-04-01&format=iaga2002",
         "bou198903dhor.hor"},
        {"/download?dataset=" + kMinutes + "&start=1989-03-01&stop=1989-03-03&format=csv",
         "bou19890301-19890302min.csv"},
        {"/download?dataset=bou/definitive/PT3H/kindex&start=1989-03-01&stop=1989-03-03&format=csv",
         "bou19890301-19890302k.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const auto r = s.get(c.target);
        ASSERT_EQ(r->status, 200);
        EXPECT_EQ(r->body, slurp(out.path() / c.file));
        EXPECT_NE(r->get_header_value("Content-Disposition").find("attachment"), std::string::npos);
    }
    EXPECT_EQ(s.get("/download?dataset=" + kMinutes + "&start=1989-03-01&stop=1989-03-03&format=iaga2002")
                  ->get_header_value("Content-Disposition"),
              "attachment; filename=\"bou19890301-19890302dmin.min\"");
    // A day the volume lacks: a day of missing values in the one file.
    const auto feb = s.get("/download?dataset=" + kMinutes + "&start=1989-01-31&stop=1989-02-02&format=iaga2002");
    ASSERT_EQ(feb->status, 200);
    const auto lines = lines_of(feb->body);
    EXPECT_NE(lines.back().find("1989-02-01 23:59"), std::string::npos);
    EXPECT_NE(lines.back().find("99999.00  99999.00  99999.00  99999.00"), std::string::npos);
    EXPECT_EQ(s.get("/download?dataset=bou/definitive/PT3H/kindex&start=1989-03-01&stop=1989-03-02&format=iaga2002")
                  ->status,
              400);
    EXPECT_EQ(s.get("/download?dataset=nope&start=1989-03-01&stop=1989-03-02")->status, 404);
}

TEST(VarnoServe, MissingDaysAndOtherElementsAreFill) {
    Served s;
    // 20 March recorded as XYZF: fill in the HDZF dataset, its own dataset.
    s.volume.set_word(kMar, 20, 5, int32_t('X' | 'Y' << 8 | 'Z' << 16 | 'F' << 24));
    s.start();
    const auto feb = lines_of(s.get(data_url(kMinutes, "1989-02-10", "1989-02-11"))->body);
    ASSERT_EQ(feb.size(), 1440u);
    for (const auto& line : feb) EXPECT_EQ(line.substr(20), ",-1e31,-1e31,-1e31,-1e31") << line;
    const auto day20 = lines_of(s.get(data_url(kMinutes, "1989-03-20", "1989-03-21"))->body);
    ASSERT_EQ(day20.size(), 1440u);
    EXPECT_EQ(day20[0].substr(20), ",-1e31,-1e31,-1e31,-1e31");
    const json info = json::parse(s.get("/hapi/info?dataset=bou/definitive/PT1M/xyzf")->body);
    EXPECT_EQ(info["startDate"], "1989-03-20T00:00:00Z");
    EXPECT_EQ(info["stopDate"], "1989-03-21T00:00:00Z");
    EXPECT_EQ(info["parameters"][1]["name"], "X");
    const auto xyzf = lines_of(s.get(data_url("bou/definitive/PT1M/xyzf", "1989-03-20", "1989-03-21"))->body);
    ASSERT_EQ(xyzf.size(), 1440u);
    EXPECT_EQ(xyzf[0].find("-1e31"), std::string::npos) << xyzf[0];
}

TEST(VarnoServe, EveryErrorHasItsStatusCode) {
    Served s;
    s.start();
    const std::string d = "dataset=" + kMinutes;
    const std::string range = "&start=1989-03-01&stop=1989-03-02";
    const struct {
        std::string target;
        int http, code;
    } cases[] = {
        {"/hapi/info?dataset=nope", 404, 1406},
        {"/hapi/data?dataset=nope" + range, 404, 1406},
        {"/hapi/info?" + d + "&parameters=H,Q", 404, 1407},
        {"/hapi/info?" + d + "&parameters=F,H", 400, 1411},
        {"/hapi/info?" + d + "&parameters=H,H", 400, 1411},
        {"/hapi/data?" + d + "&start=1989-13-01&stop=1989-03-02", 400, 1402},
        {"/hapi/data?" + d + "&start=1989-03-01&stop=yesterday", 400, 1403},
        {"/hapi/data?" + d + "&start=1989-03-02&stop=1989-03-01", 400, 1404},
        {"/hapi/data?" + d + "&start=1989-03-01&stop=1989-03-01", 400, 1404},
        {"/hapi/data?" + d + "&start=1988-12-31&stop=1989-01-02", 400, 1405},
        {"/hapi/data?" + d + "&start=1989-03-31&stop=1989-04-02", 400, 1405},
        {"/hapi/data?" + d + range + "&format=xml", 400, 1409},
        {"/hapi/data?" + d + range + "&include=everything", 400, 1410},
        {"/hapi/data?" + d + range + "&averagingInterval=5s", 400, 1401},
        {"/hapi/about?dataset=x", 400, 1401},
        {"/hapi/data?" + d + "&id=" + kMinutes + range, 400, 1400},
        {"/hapi/data?" + d + "&stop=1989-03-02", 400, 1400},
        {"/hapi/info", 400, 1400},
        {"/hapi/info?" + d + "&resolve_references=maybe", 400, 1412},
        {"/hapi/catalog?depth=deep", 400, 1413},
        {"/hapi/nothing", 400, 1400},
        {"/hapi/data?" + d + range + "&x_buckets=0", 400, 1400},
        {"/hapi/data?" + d + range + "&x_buckets=12x", 400, 1400},
        {"/hapi/data?" + d + range + "&x_buckets=999999999", 400, 1400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const auto r = s.get(c.target);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.http);
        EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
        const json j = json::parse(r->body);
        EXPECT_EQ(j["HAPI"], "3.3");
        EXPECT_EQ(j["status"]["code"], c.code);
        // The request's values are never echoed.
        for (const char* echo : {"nope", "yesterday", "xml", "everything", "averagingInterval", "maybe", "deep"})
            EXPECT_EQ(j["status"]["message"].get<std::string>().find(echo), std::string::npos);
    }
    // A range with no record time in it: OK, no data.
    const auto none = s.get("/hapi/data?" + d + "&start=1989-03-01T00:00:10Z&stop=1989-03-01T00:00:50Z");
    EXPECT_EQ(none->status, 200);
    EXPECT_EQ(none->body, "");
    const json none_json =
        json::parse(s.get("/hapi/data?" + d + "&start=1989-03-01T00:00:10Z&stop=1989-03-01T00:00:50Z&format=json")->body);
    EXPECT_EQ(none_json["status"]["code"], 1201);
    EXPECT_EQ(none_json["data"].size(), 0u);
    // A trailing slash is sent to the endpoint without it.
    auto c = s.client();
    const auto moved = c.Get("/hapi/info/?dataset=bou/definitive/PT1M/hdzf");
    EXPECT_EQ(moved->status, 301);
    EXPECT_EQ(moved->get_header_value("Location"), "/hapi/info?dataset=bou/definitive/PT1M/hdzf");
    // A part of a small answer is a 206; a stream goes whole.
    const auto part = c.Get("/hapi/about", {{"Range", "bytes=0-9"}});
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body.size(), 10u);
    const auto whole = c.Get(("/hapi/data?" + d + range).c_str(), {{"Range", "bytes=0-9"}});
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, c.Get(("/hapi/data?" + d + range).c_str())->body);
    // Only GET and HEAD reach the data.
    EXPECT_GE(c.Post("/hapi/catalog", "x", "text/plain")->status, 400);
    EXPECT_EQ(c.Head(("/hapi/data?" + d + range).c_str())->status, 200);
}

TEST(VarnoServe, TimesInEveryFormHapiAllows) {
    Served s;
    s.start();
    // Each start below means 2 March 00:00 (or, with its fraction, the
    // first minute after it); stop 00:03.
    const struct {
        const char* start;
        const char* first;
    } cases[] = {
        {"1989-03-02", "1989-03-02T00:00:00Z"},
        {"1989-03-02Z", "1989-03-02T00:00:00Z"},
        {"1989-061", "1989-03-02T00:00:00Z"},
        {"1989-061Z", "1989-03-02T00:00:00Z"},
        {"1989-03-02T00Z", "1989-03-02T00:00:00Z"},
        {"1989-03-02T00:00Z", "1989-03-02T00:00:00Z"},
        {"1989-03-02T00:00:00.000Z", "1989-03-02T00:00:00Z"},
        {"1989-061T00:00:00.000000000Z", "1989-03-02T00:00:00Z"},
        {"1989-03-01T24:00:00Z", "1989-03-02T00:00:00Z"},
        {"1989-03-02T00:00:00.000000001Z", "1989-03-02T00:01:00Z"},
        {"1989-03-02T00:00:59.999Z", "1989-03-02T00:01:00Z"},
        {"1989-03-02T00:01", "1989-03-02T00:01:00Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        const auto r = s.get(data_url(kMinutes, c.start, "1989-03-02T00:03:00Z"));
        ASSERT_EQ(r->status, 200);
        EXPECT_EQ(r->body.substr(0, 20), c.first);
        EXPECT_EQ(lines_of(r->body).back().substr(0, 20), "1989-03-02T00:02:00Z") << "stop is left out";
    }
    // HAPI 2's names for the same request.
    EXPECT_EQ(s.get("/hapi/data?id=" + kMinutes + "&time.min=1989-061&time.max=1989-03-02T00:03Z")->body,
              s.get(data_url(kMinutes, "1989-061", "1989-03-02T00:03Z"))->body);
    for (const char* bad : {"1989-3-02", "1989-03-32", "1989-366", "1989-03-02T25", "1989-03-02T12:60",
                            "1989-03-02T", "89-03-02", "1989-03-02T00:00:00.1234567890Z", "1989-03-02 00:00",
                            "1989-03-02T24:00:01Z", "+1989-03-02", "1989-03-02ZZ"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(json::parse(s.get(data_url(kMinutes, bad, "1989-03-03"))->body)["status"]["code"], 1402);
    }
}

TEST(VarnoServe, ParameterSubsetsAndHeaders) {
    Served s;
    s.start();
    const std::string url = data_url(kMinutes, "1989-03-02", "1989-03-02T00:02Z");
    const auto all = lines_of(s.get(url)->body);
    const auto df = lines_of(s.get(url + "&parameters=D,F")->body);
    ASSERT_EQ(df.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const auto a = split(all[i], ','), b = split(df[i], ',');
        EXPECT_EQ(b, (std::vector<std::string>{a[0], a[2], a[4]}));
    }
    EXPECT_EQ(lines_of(s.get(url + "&parameters=Time")->body)[0], all[0].substr(0, 20));
    EXPECT_EQ(s.get(url + "&parameters=")->body, s.get(url)->body);

    // include=header: the info, "#" in front of each line, then the data.
    const std::string with = s.get(url + "&parameters=Time,D&include=header")->body;
    std::string header, data;
    for (const auto& line : lines_of(with)) {
        if (line[0] == '#') header += line.substr(1) + "\n";
        else data += line + "\n";
    }
    const json h = json::parse(header);
    EXPECT_EQ(h["format"], "csv");
    EXPECT_EQ(h["status"]["code"], 1200);
    ASSERT_EQ(h["parameters"].size(), 2u);
    EXPECT_EQ(h["parameters"][1]["name"], "D");
    EXPECT_EQ(data, s.get(url + "&parameters=D")->body);
    const std::string bin = s.get(url + "&include=header&format=binary")->body;
    const size_t end = bin.find("\n#}\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(bin.substr(end + 4), s.get(url + "&format=binary")->body);
}

// Each bucket's lowest and highest values are those of its minutes.
TEST(VarnoServe, BucketsKeepEachBucketsExtremes) {
    Served s;
    s.volume.set_word(kMar, 13, 16 + 612, 990000);   // a spike of H: 99000.0 nT at 10:12
    s.volume.set_word(kMar, 13, 16 + 1440 + 700, 999999);
    s.start();
    const auto minutes = lines_of(s.get(data_url(kMinutes, "1989-03-12", "1989-03-15"))->body);
    ASSERT_EQ(minutes.size(), 3u * 1440);
    const int buckets = 100;
    const auto r = s.get(data_url(kMinutes, "1989-03-12", "1989-03-15", "&x_buckets=100&include=header"));
    ASSERT_EQ(r->status, 200);
    std::string header;
    std::vector<std::string> rows;
    for (const auto& line : lines_of(r->body)) {
        if (line[0] == '#') header += line.substr(1);
        else rows.push_back(line);
    }
    const size_t width = json::parse(header)["x_buckets"]["recordsPerBucket"];
    EXPECT_EQ(width, (3u * 1440 + buckets - 1) / buckets);
    const size_t n = (minutes.size() + width - 1) / width;
    ASSERT_EQ(rows.size(), 2 * n);
    bool spike = false;
    for (size_t b = 0; b < n; ++b) {
        const auto low = split(rows[2 * b], ','), high = split(rows[2 * b + 1], ',');
        EXPECT_EQ(low[0], split(minutes[b * width], ',')[0]);
        const size_t in_bucket = std::min(width, minutes.size() - b * width);
        EXPECT_EQ(high[0], split(minutes[b * width + in_bucket / 2], ',')[0]);
        for (int e = 1; e <= 4; ++e) {
            double lo = 1e300, hi = -1e300;
            for (size_t m = b * width; m < std::min(minutes.size(), (b + 1) * width); ++m) {
                const double v = std::stod(split(minutes[m], ',')[size_t(e)]);
                if (v == -1e31) continue;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            ASSERT_EQ(std::stod(low[size_t(e)]), lo) << rows[2 * b];
            ASSERT_EQ(std::stod(high[size_t(e)]), hi) << rows[2 * b + 1];
        }
        if (high[1] == "99000.0") spike = true;
    }
    EXPECT_TRUE(spike) << "the spike is some bucket's highest H";
    // No more records than buckets: the records themselves.
    EXPECT_EQ(s.get(data_url(kMinutes, "1989-03-12", "1989-03-12T01:00Z", "&x_buckets=60"))->body,
              s.get(data_url(kMinutes, "1989-03-12", "1989-03-12T01:00Z"))->body);
}

TEST(VarnoServe, CompressedWhenAsked) {
    Served s;
    s.start();
    const std::string url = data_url(kMinutes, "1989-03-01", "1989-03-03");
    for (const char* format : {"", "&format=binary", "&format=json"}) {
        SCOPED_TRACE(format);
        const auto plain = s.get(url + format);
        auto c = s.client();
        c.set_decompress(false);
        const auto packed = c.Get((url + format).c_str(), {{"Accept-Encoding", "gzip"}});
        ASSERT_EQ(packed->status, 200);
        EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip");
        EXPECT_LT(packed->body.size(), plain->body.size() / 2);
        auto d = s.client();   // decompresses what it gets
        EXPECT_EQ(d.Get((url + format).c_str(), {{"Accept-Encoding", "gzip"}})->body, plain->body);
    }
    EXPECT_EQ(s.get(url + "&format=binary", {{"Accept-Encoding", "gzip;q=0, identity"}})->get_header_value(
                  "Content-Encoding"),
              "");
}

TEST(VarnoServe, ManyClientsAtOnceGetTheSame) {
    Served s;
    varno::ServeLimits limits;
    limits.threads = 4;
    limits.queued = 4;
    s.start(limits);
    const std::string url = data_url(kMinutes, "1989-03-01", "1989-04-01", "&format=binary");
    const std::string once = s.get(url)->body;
    ASSERT_EQ(once.size(), 31u * 1440 * 52);
    constexpr int kClients = 24;
    std::vector<std::string> got(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, i] {
            if (auto r = s.get(url)) got[size_t(i)] = r->body;
        });
    for (auto& t : clients) t.join();
    for (int i = 0; i < kClients; ++i) EXPECT_TRUE(got[size_t(i)] == once) << "client " << i;
}

// Hostile requests get an answer, never a file of the host.
TEST(VarnoServe, HostileRequestsGetAnError) {
    Served s;
    s.start();
    const std::string targets[] = {
        "/../../../../etc/passwd",
        "/hapi/../../etc/passwd",
        "/hapi/info?dataset=../../../../etc/passwd",
        "/hapi/info?dataset=MAG1989/BOU/BOU89MAR.bin",
        "/hapi/data?dataset=bou/definitive/PT1M/hdzf%00&start=1989-03-01&stop=1989-03-02",
        "/hapi/data?dataset=bou/definitive/PT1M/hdzf&start=1989-03-01%00&stop=1989-03-02",
        "/hapi/data?dataset=bou/definitive/PT1M/hdzf&start=1989-03-01&stop=1989-03-02&parameters=" + std::string(4000, ','),
        "/download?dataset=../../etc/passwd&start=1989-03-01&stop=1989-03-02",
        "/viewer.js/../../etc/passwd",
        "/hapi/data?" + std::string(40, 'a') + "=1&" + std::string(40, 'b') + "=2",
    };
    for (const auto& t : targets) {
        SCOPED_TRACE(t);
        const auto r = s.get(t);
        ASSERT_TRUE(r);
        EXPECT_GE(r->status, 400);
        EXPECT_EQ(r->body.find("root:"), std::string::npos);
    }
    std::string many = "/hapi/data?dataset=x";
    for (int i = 0; i < 40; ++i) many += "&p" + std::to_string(i) + "=1";
    EXPECT_EQ(s.get(many)->status, 400);
    EXPECT_EQ(s.get("/hapi/info?dataset=" + std::string(9000, 'x'))->status, 414);
}

// A client that connects and says nothing is let go when its time is up.
TEST(VarnoServe, SilentClientIsLetGo) {
    Served s;
    varno::ServeLimits limits;
    limits.read_timeout_s = 1;
    s.start(limits);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(s.port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char c;
    EXPECT_EQ(recv(fd, &c, 1, 0), 0) << "the server closes the connection";
    close(fd);
    EXPECT_EQ(s.get("/hapi/about")->status, 200);
}

TEST(VarnoServe, ListenAddresses) {
    const struct {
        const char* text;
        bool ok;
        const char* host;
        int port;
    } cases[] = {
        {"127.0.0.1:8089", true, "127.0.0.1", 8089}, {"8089", true, "127.0.0.1", 8089},
        {":9000", true, "127.0.0.1", 9000},          {"[::1]:9000", true, "::1", 9000},
        {"0.0.0.0:80", true, "0.0.0.0", 80},         {"localhost:0", true, "localhost", 0},
        {"127.0.0.1:65536", false, "", 0},           {"127.0.0.1:", false, "", 0},
        {"::1:9000", false, "", 0},                  {"[::1]9000", false, "", 0},
        {"host:port", false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string host, error;
        int port = -1;
        EXPECT_EQ(varno::parse_listen(c.text, host, port, &error), c.ok);
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
    }
}

// The command itself: it says where it listens (loopback), answers, and
// ends cleanly on SIGTERM.
TEST(VarnoServe, CommandStopsCleanlyOnSigterm) {
    VolumeCopy v;
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string volume = v.str();
    const char* argv[] = {VARNO_BINARY, "serve", volume.c_str(), "--listen", "127.0.0.1:0", "--quiet", nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, VARNO_BINARY, &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string said;
    char buf[256];
    while (said.find("/hapi\n") == std::string::npos) {
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        said.append(buf, size_t(n));
    }
    close(out[0]);
    const size_t at = said.find("http://127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << said;
    const int port = std::stoi(said.substr(at + 17));
    httplib::Client c("127.0.0.1", port);
    const auto about = c.Get("/hapi/about");
    ASSERT_TRUE(about);
    EXPECT_EQ(about->status, 200);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(VarnoServe, RefusesWhatItCannotServe) {
    TempDir empty;
    EXPECT_EQ(run_varno({"serve", empty.str()}).status, 2);
    VolumeCopy v;
    const Result bad = run_varno({"serve", v.str(), "--listen", "nowhere:port"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--listen"), std::string::npos);
}

} // namespace
} // namespace varnotest
