// The one-minute values text's largest output: a 62-day range, all four
// elements. Saved as the module saves it (day by day: read, formatted, tested
// for space, written), against the same bytes through one buffered write in
// the same run; and printed on both printers into a memory printer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "data/day_record.h"
#include "make_volume/volume_writer.h"
#include "pc/headless.h"
#include "reports/one_minute.h"

namespace {

using namespace tellux;

// BOU, 1 July to 31 August 1989: 62 days, the longest range there is.
class MinuteRig {
public:
    MinuteRig() {
        const auto l = pc_.make_drive('L', pc::Media::cdrom);
        volgen::VolumeSpec spec;
        spec.dir = l.string();
        spec.years = {1989};
        spec.observatories = {"BOU"};
        spec.months = {7, 8};
        std::string error;
        if (!volgen::write_volume(spec, &error)) throw std::runtime_error(error);
        pc_.front.idle_poll_limit = int64_t(1) << 60; // the printout looks at the keyboard millions of times
        t_ = std::make_unique<Tellux>(pc_.machine());
        Tellux& t = *t_;
        std::strcpy(t.sel.cdrom_drive, "L:");
        std::strcpy(t.sel.output_drive, "C:");
        Selection& s = t.sel;
        s.year = 1989;
        s.start_month = 6;
        s.end_month = 7;
        s.days_of_start = 31;
        s.days_of_end = 31;
        s.start_day = 1;
        s.end_of_file = 1989212;
        s.start = 1989182;
        s.end = 1989243;
        std::strcpy(s.start_month_name, "JUL");
        std::strcpy(s.end_month_name, "AUG");
        std::strcpy(s.obs_id, "BOU");
        std::strcpy(s.obs_name, "Boulder, CO       ");
    }
    Tellux& t() { return *t_; }
    pc::TestPc& pc() { return pc_; }

    // One save through the module's function; the file's bytes, removed again.
    std::string save() {
        pc_.front.press(pc::key::kEnter); // the proposed name
        int result = -9;
        try {
            result = save_minute_range(*t_, 0, day_);
        } catch (const pc::ProgramEnd&) {
            throw std::runtime_error("the save waited for a key");
        }
        if (result != 0) throw std::runtime_error("the save did not complete");
        const std::string dos_name = t_->sel.out_file;
        std::ifstream in(pc_.machine().dos.resolve(dos_name), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        pc_.machine().dos.remove(dos_name);
        return bytes;
    }
    void print() {
        try {
            if (print_minute_range(*t_, 0, 1, day_) != 0) throw std::runtime_error("the printout stopped");
        } catch (const pc::ProgramEnd&) {
            throw std::runtime_error("the printout ended the program");
        }
    }

private:
    pc::TestPc pc_;
    std::unique_ptr<Tellux> t_;
    DayRecord day_;
};

void BM_MinuteSave62Days(benchmark::State& state) {
    MinuteRig rig;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string file = rig.save();
        state.PauseTiming();
        bytes += file.size();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_MinuteSave62Days)->Unit(benchmark::kMillisecond);

// The floor: the saved file's bytes through one buffered stream write.
void BM_MinuteSameBytesOneBufferedWrite(benchmark::State& state) {
    MinuteRig rig;
    const std::string bytes = rig.save();
    if (bytes.size() != 62 * size_t(minute_day_disk_bytes(4))) throw std::runtime_error("unexpected file size");
    pc::Dos& dos = rig.pc().machine().dos;
    for (auto _ : state) {
        pc::File* f = dos.fopen("C:\\ONEWRITE.OMA", "wb");
        benchmark::DoNotOptimize(f->write(bytes.data(), 1, bytes.size()));
        dos.fclose(f);
        state.PauseTiming();
        dos.remove("C:\\ONEWRITE.OMA");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_MinuteSameBytesOneBufferedWrite)->Unit(benchmark::kMillisecond);

// Printing the range: page frames, 20 keyboard looks a value, every byte to
// the printer. Argument: the printer type.
void BM_MinutePrint62Days(benchmark::State& state) {
    MinuteRig rig;
    rig.t().printer_type = int16_t(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        rig.print();
        state.PauseTiming();
        bytes += rig.pc().printer.bytes.size();
        rig.pc().printer.bytes.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_MinutePrint62Days)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
