// The virtual PDF printer against a printer file: the bytes of a 62-day
// one-minute printout (all four elements), captured once from the module,
// sent in the small writes the program makes, to a raw printer file and to
// the PDF printer (interpreting, laying out the pages, writing the PDF).
// The program's own cost of making the printout is BM_MinutePrint62Days in
// bench_minute_save. BM_PdfSessionOfTenPrintouts prints the same 744 pages
// ten times on one PDF printer, as a long session would.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <malloc.h>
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

// The program writes a line or a sequence at a time; `every` is called
// after each few writes.
template <class Sink>
void send(Sink& sink, const std::string& bytes, const std::function<void()>& every = {}) {
    constexpr size_t kChunk = 80;
    for (size_t at = 0, n = 0; at < bytes.size(); at += kChunk, ++n) {
        sink.write(reinterpret_cast<const uint8_t*>(bytes.data()) + at, std::min(kChunk, bytes.size() - at));
        if (every && n % 64 == 0) every();
    }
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

// The heap in use, in MiB (what malloc has handed out and not taken back).
double heap_mib() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// Ten printouts of the 62 days on one PDF printer, each ended as the
// program ends a job when it next waits for a key: the time of the first
// and of the tenth, and the most heap the printer holds while each is
// printed (sampled every few writes and after the job's end, above what
// the process held before the printer was made).
void BM_PdfSessionOfTenPrintouts(benchmark::State& state) {
    const std::string bytes = printout(int(state.range(0)));
    const fs::path file = scratch("tellux-bench-session.pdf");
    for (auto _ : state) {
        fs::remove(file);
        const double before_mib = heap_mib();
        pc::PdfPrinterSink sink(file.string());
        double first_ms = 0, tenth_ms = 0, first_peak_mib = 0, tenth_peak_mib = 0;
        for (int job = 1; job <= 10; ++job) {
            double peak_mib = 0;
            auto sample = [&] { peak_mib = std::max(peak_mib, heap_mib() - before_mib); };
            const auto start = std::chrono::steady_clock::now();
            send(sink, bytes, sample);
            sink.end_job();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            sample();
            if (job == 1) first_ms = ms, first_peak_mib = peak_mib;
            if (job == 10) tenth_ms = ms, tenth_peak_mib = peak_mib;
        }
        sink.close();
        if (!sink.problem().empty()) throw std::runtime_error(sink.problem());
        state.counters["first_ms"] = first_ms;
        state.counters["tenth_ms"] = tenth_ms;
        state.counters["first_peak_MiB"] = first_peak_mib;
        state.counters["tenth_peak_MiB"] = tenth_peak_mib;
        state.counters["pages"] = sink.pages();
        state.counters["pdf_MiB"] = double(fs::file_size(file)) / (1024.0 * 1024.0);
    }
    fs::remove(file);
}
BENCHMARK(BM_PdfSessionOfTenPrintouts)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
