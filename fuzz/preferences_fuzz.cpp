// VARNO_CD.CFG as the user (or a damaged disk) left it: loading it, then
// the title bar and the preferences window drawn with what
// was loaded (colours and drive letters are taken as they are).
#include "core/preferences.h"
#include "fuzz_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    fuzzpc::FuzzPc& pc = fuzzpc::FuzzPc::instance();
    tellux::Tellux& t = pc.fresh_tellux();
    using namespace pc::key;
    const std::vector<uint16_t> keys = {kEnter, kEsc, f(3), f(4), f(5), f(6), f(7), f(8), f(9), f(10),
                                        from_ascii('k'), from_ascii('m'), from_ascii('L'), kDown, kUp};
    fuzzpc::press_keys(in, keys, 12);
    const std::vector<uint8_t> file = in.ConsumeRemainingBytes<uint8_t>();
    fuzzpc::write_host_file(pc.dir('C') / "VARNO_CD.CFG", file);
    fuzzpc::run_guarded([&] {
        tellux::load_preferences(t);
        tellux::title_screen(t, 0);
        t.wind.left = 48;
        tellux::preferences_dialog(t);
    });
    return 0;
}
