// The virtual PDF printer against a printer file: the bytes of a 62-day
// one-minute printout (all four elements), captured once from the module,
// sent in the small writes the program makes, to a raw printer file and to
// the PDF printer (interpreting, laying out the pages, writing the PDF).
// The program's own cost of making the printout is BM_MinutePrint62Days in
// bench_minute_save.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench/bench_range.h"
#include "data/day_record.h"
#include "pc/pdf_printer.h"
#include "reports/one_minute.h"

namespace {

namespace fs = std::filesystem;

// The printer bytes of the printout on printer type 0 or 1.
std::string printout(int printer_type) {
    telluxtest::Session run;
    benchrange::choose_longest_range(run);
    run.pc.front.idle_poll_limit = int64_t(1) << 60;
    run.t().printer_type = int16_t(printer_type);
    tellux::DayRecord day;
    if (tellux::print_minute_range(run.t(), 0, 1, day) != 0) throw std::runtime_error("the printout stopped");
    return run.pc.printer_text();
}

// The program writes a line or a sequence at a time.
template <class Sink>
void send(Sink& sink, const std::string& bytes) {
    constexpr size_t kChunk = 80;
    for (size_t at = 0; at < bytes.size(); at += kChunk)
        sink.write(reinterpret_cast<const uint8_t*>(bytes.data()) + at, std::min(kChunk, bytes.size() - at));
}

fs::path scratch(const char* name) { return fs::temp_directory_path() / name; }

void BM_Minute62DaysToPrinterFile(benchmark::State& state) {
    const std::string bytes = printout(int(state.range(0)));
    const fs::path file = scratch("tellux-bench-printer.out");
    for (auto _ : state) {
        fs::remove(file);
        pc::HostPrinterSink sink(file.string());
        send(sink, bytes);
        sink.close();
    }
    fs::remove(file);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Minute62DaysToPrinterFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Minute62DaysToPdf(benchmark::State& state) {
    const std::string bytes = printout(int(state.range(0)));
    const fs::path file = scratch("tellux-bench-printer.pdf");
    int pages = 0;
    for (auto _ : state) {
        pc::PdfPrinterSink sink(file.string());
        send(sink, bytes);
        sink.close();
        pages = sink.pages();
        if (!sink.problem().empty()) throw std::runtime_error(sink.problem());
    }
    state.counters["pages"] = pages;
    state.counters["pdf_bytes"] = double(fs::file_size(file));
    fs::remove(file);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Minute62DaysToPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
