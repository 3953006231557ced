// One day record as raw bytes: its decoding, the text words the pages show,
// and the WDC records made from it in both layouts.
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
    // The current layout: printable records, each ended by CR LF, every
    // value a number of six columns.
    namespace wdc = tellux::wdc;
    wdc::set_current_columns(header, 1900 + yy);
    static std::array<char, wdc::day_bytes(wdc::Layout::current)> current;
    wdc::format_day(day, header, current.data(), wdc::Layout::current);
    for (int r = 0; r < wdc::kRecordsPerDay; ++r) {
        const char* rec = current.data() + r * wdc::record_bytes(wdc::Layout::current);
        if (rec[wdc::kRecordBytes] != '\r' || rec[wdc::kRecordBytes + 1] != '\n') __builtin_trap();
        for (int i = 0; i < wdc::kRecordBytes; ++i)
            if (uint8_t(rec[i]) < 32 || uint8_t(rec[i]) > 126) __builtin_trap();
        for (int v = 0; v < 61; ++v) {
            const char* field = rec + wdc::kHeaderColumns + 6 * v;
            int i = 0;
            while (i < 5 && field[i] == ' ') ++i;
            if (field[i] == '-') ++i;
            if (i == 6) __builtin_trap();
            for (; i < 6; ++i)
                if (field[i] < '0' || field[i] > '9') __builtin_trap();
        }
    }
    return 0;
}
