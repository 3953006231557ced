// The K-index module over a damaged K-index file: loading it, finding the
// range's lines, scrolling, printing and saving them.
#include "core/main_loop.h"
#include "data/volume_files.h"
#include "keys.h"
#include "month_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    fuzzpc::FuzzPc& pc = fuzzpc::FuzzPc::instance();
    tellux::Tellux& t = pc.fresh_tellux();
    t.printer_type = in.ConsumeBool() ? 1 : 0;

    const int year = in.ConsumeBool() ? 1988 : 1989;
    const int start_month = in.ConsumeIntegralInRange<int>(0, 11);
    const int end_month = start_month < 11 && in.ConsumeBool() ? start_month + 1 : start_month;
    const int start_day = in.ConsumeIntegralInRange<int>(1, tellux::days_in_month(year, start_month));
    const int end_day = in.ConsumeIntegralInRange<int>(end_month == start_month ? start_day : 1,
                                                       tellux::days_in_month(year, end_month));
    telluxtest::set_range_fields(t.sel, year, "BOU", start_month, start_day, end_month, end_day);
    std::snprintf(t.sel.obs_name, sizeof t.sel.obs_name, "BOULDER");
    fuzzpc::press_keys(in, fuzzpc::module_keys(), 30);

    const fuzzpc::fs::path volume = pc.dir('L');
    std::error_code ec;
    fuzzpc::fs::remove_all(volume, ec);
    const std::vector<uint8_t> file = in.ConsumeRemainingBytes<uint8_t>();
    fuzzpc::write_host_file(volume / volgen::station_dir("BOU", year) / volgen::kindex_file_name("BOU", year), file);

    fuzzpc::run_guarded([&] { tellux::run_text_mode(t, 3); });
    return 0;
}
