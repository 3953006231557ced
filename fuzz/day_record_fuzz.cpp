// One day record as raw bytes: its decoding, the text words the pages show,
// and the records of the WDC conversion made from it.
#include <array>
#include <cstring>
#include <string>

#include "convert/wdc_record.h"
#include "data/day_record.h"
#include "fuzz_pc.h"
#include "reports/one_minute.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int yy = in.ConsumeIntegralInRange<int>(0, 99);
    const int mm = in.ConsumeIntegralInRange<int>(1, 12);
    const int dd = in.ConsumeIntegralInRange<int>(1, 31);
    std::vector<uint8_t> bytes = in.ConsumeRemainingBytes<uint8_t>();
    bytes.resize(tellux::kDayBytes, 0);

    static tellux::DayRecord day;
    tellux::decode_day_record(bytes.data(), day);
    std::string shown = tellux::station_code(day) + tellux::word_text(day.w[tellux::word::origination]) +
                        tellux::word_code(day.w[tellux::word::instrument]) + tellux::minute_day_line(day);
    for (char c : shown)
        if (c == '\0') __builtin_trap();   // a NUL is never shown
    if (tellux::orientation_letter(day) == 'X') shown.clear();

    char header[tellux::wdc::kHeaderColumns];
    tellux::wdc::build_header(day, yy, mm, dd, header);
    static std::array<char, tellux::wdc::kDayBytes> out;
    tellux::wdc::format_day(day, header, out.data());
    for (char c : out)
        if (uint8_t(c) < 32 || uint8_t(c) > 126) __builtin_trap();   // WDC records are printable
    return 0;
}
