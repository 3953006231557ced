// The whole program over a data volume whose tree the fuzzer makes: year
// directories of any name (MAG1..., MAG2..., others, files where
// directories belong), station directories, the volume label, month and
// K-index files generated or damaged, on a disk in memory (a name DOS
// cannot hold is no name there); then start-up, the HOME screen, its menus
// and the modules, with the keys a user would press.
#include "core/main_loop.h"
#include "month_files.h"

namespace {

std::string name_from(FuzzedDataProvider& in, const char* const* choices, size_t count) {
    if (in.ConsumeIntegralInRange<int>(0, 3) > 0) return choices[in.ConsumeIntegralInRange<size_t>(0, count - 1)];
    std::string name = in.ConsumeRandomLengthString(12);
    for (char& c : name)
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    return name == "." || name == ".." || name.empty() ? "X" : name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    fuzzpc::FuzzPc& pc = fuzzpc::FuzzPc::instance();
    static const char* const kLabels[] = {"", "VOROVI1", "vorovi1", "VOROVI1X", "DATA"};
    pc.config().drives['L'].label = kLabels[in.ConsumeIntegralInRange<int>(0, 4)];
    pc.put_volume_in_memory();
    pc::Machine& machine = pc.fresh_machine();
    pc.front().graphics = in.ConsumeBool();
    // The start-up picture is the same in every run and costs more than all
    // the rest of most runs: it is shown now and then (the settings without
    // VARNO_CD.CFG); otherwise the settings are those, with the picture off.
    const bool picture = in.ConsumeIntegralInRange<int>(0, 31) == 0;
    if (!picture) {
        static const std::string kNoPicture =
            "wind.textcolor = 10\r\nwind.bkcolor   = 1\r\nwind.fgborder  = 11\r\nwindo.errorcolor= 14\r\n"
            "output drive = C:\r\nCD-ROM drive = L:\r\ndisable\r\nDOT_MATRIX PRINTER";
        fuzzpc::write_host_file(pc.dir('C') / "VARNO_CD.CFG", reinterpret_cast<const uint8_t*>(kNoPicture.data()),
                                kNoPicture.size());
    }

    using namespace pc::key;
    static const std::vector<uint16_t> keys = {
        kEnter, kEnter, kEnter, kEnter, kDown, kDown, kUp, kEsc, kRight, kLeft, kPgDn, kPgUp, kHome, f(1), f(2),
        from_ascii('Y'), from_ascii('O'), from_ascii('D'), from_ascii('M'), from_ascii('E'), from_ascii('V'),
        from_ascii('P'), from_ascii('S'), from_ascii('A'), from_ascii('y'), from_ascii('n'), from_ascii('L'),
        from_ascii('1'), from_ascii('3'), from_ascii('5'), from_ascii('6'),
    };
    // Most runs choose a year, a range, BOU and a mode and execute it, as a
    // user would, before the fuzzer's own keys: so the modules are reached.
    if (in.ConsumeIntegralInRange<int>(0, 3) > 0) {
        auto& front = pc.front();
        // The first key answers the start-up notice of a PC without
        // graphics, or the picture.
        if (!pc.front().graphics || picture) front.press(kEnter);
        for (uint16_t k : {from_ascii('Y'), kEnter, from_ascii('D'), kEnter, kEnter, kEnter, from_ascii('O'), kEnter,
                           from_ascii('M')})
            front.press(k);
        for (int i = in.ConsumeIntegralInRange<int>(0, 5); i > 0; --i) front.press(kDown);
        front.press(kEnter);
        // A plot mode chosen without graphics shows a notice first.
        if (!pc.front().graphics) front.press(kEnter);
        front.press(from_ascii('E'));
    }
    fuzzpc::press_keys(in, keys, 60);

    pc::MemoryDisk& volume = pc.volume();
    volume.clear();
    static const char* const kYears[] = {"MAG1988", "MAG1989", "mag1985", "MAG2001", "MAG1", "MAG19", "MAG1900",
                                         "MAG1999x", "MAG2999", "MAG1989.BIN"};
    static const char* const kStations[] = {"BOU", "FRD", "bou", "BSL", "XYZ", "BO", "BOUX"};
    const int years = in.ConsumeIntegralInRange<int>(0, 12);
    for (int y = 0; y < years && in.remaining_bytes() > 0; ++y) {
        const std::string year_dir = name_from(in, kYears, std::size(kYears));
        if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
            volume.put_file(year_dir, pc::MemoryDisk::Bytes());   // a file where a directory belongs
            continue;
        }
        volume.put_directory(year_dir);
        const int stations = in.ConsumeIntegralInRange<int>(0, 3);
        for (int s = 0; s < stations; ++s) {
            const std::string station = name_from(in, kStations, std::size(kStations));
            const std::string dir = year_dir + "/" + station;
            volume.put_directory(dir);
            // The generator's 1988 or 1989 files, under the names of the
            // directory's year and station, as far as that makes names.
            const int year = in.ConsumeBool() ? 1988 : 1989;
            // January mostly: the month the date-range box offers first.
            const int month = in.ConsumeBool() ? 1 : in.ConsumeIntegralInRange<int>(1, 12);
            const std::string stem = station + year_dir.substr(std::min<size_t>(5, year_dir.size()));
            static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                  "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
            fuzzpc::place_damaged_month(in, year, month, volume, dir + "/" + stem.substr(0, 5) + kMonths[month - 1] + ".bin");
            if (in.ConsumeBool())
                volume.put_file(dir + "/" + stem.substr(0, 5) + "K.dka",
                                in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 400)));
        }
    }
    fuzzpc::run_guarded([&] { tellux::tellux_main(machine); });
    pc.release();
    return 0;
}
