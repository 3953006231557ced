// The text modules and the WDC conversion over damaged month files: pages
// on the screen, printouts and saved files of days whose records may hold
// any value, with the keys a user would press.
#include "core/main_loop.h"
#include "keys.h"
#include "month_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    fuzzpc::FuzzPc& pc = fuzzpc::FuzzPc::instance();
    pc.put_volume_in_memory();
    tellux::Tellux& t = pc.fresh_tellux();
    static const int kModes[] = {4, 5, 6};
    const int mode = kModes[in.ConsumeIntegralInRange<int>(0, 2)];
    t.printer_type = in.ConsumeBool() ? 1 : 0;
    fuzzpc::place_range(in, t);
    fuzzpc::press_keys(in, fuzzpc::module_keys(), 40);
    fuzzpc::run_guarded([&] { tellux::run_text_mode(t, mode); });
    pc.release();
    return 0;
}
