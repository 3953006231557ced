// The readers over damaged month files: the range opening, a walk of
// read_day steps forwards and back (with either flag), and the mean-hourly
// collection in the text and the plot layout.
#include <vector>

#include "data/readers.h"
#include "month_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    fuzzpc::FuzzPc& pc = fuzzpc::FuzzPc::instance();
    pc.put_volume_in_memory();
    tellux::Tellux& t = pc.fresh_tellux();
    fuzzpc::place_range(in, t);
    // A missing file's pop-up waits for a key.
    pc.front().press(pc::key::kEsc);

    fuzzpc::run_guarded([&] {
        if (tellux::open_range_files(t) != 0) return;
        tellux::DayRecord day;
        tellux::read_day(t, 0, -6, day);
        const int steps = in.ConsumeIntegralInRange<int>(0, 80);
        for (int i = 0; i < steps; ++i) {
            static const int kDirections[] = {1, 0, -1, -2};
            const int direction = kDirections[in.ConsumeIntegralInRange<int>(0, 3)];
            const int flag = in.ConsumeIntegralInRange<int>(0, 5) == 0 ? -6 : in.ConsumeIntegralInRange<int>(0, 1);
            tellux::read_day(t, direction, flag, day);
        }
        // The plot hands in a buffer 64 bytes into a block of its own.
        const bool plot = in.ConsumeBool();
        std::vector<int32_t> hourly(tellux::kHourlySlots + 16), daily(tellux::kDailySlots);
        tellux::read_hourly_range(t, plot ? 1 : 0, daily.data(), hourly.data() + (plot ? 16 : 0));
    });
    pc.release();
    return 0;
}
