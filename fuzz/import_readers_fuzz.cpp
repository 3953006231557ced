// varno import's readers: IAGA-2002 files and WDC one-minute records of any
// shape. The last byte picks the reader (or lets the import's own test of
// the text pick it); the rest is the file.
#include <cstdint>
#include <string_view>
#include <vector>

#include "varno/import_iaga2002.h"
#include "varno/import_wdc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[size - 1];
    const std::string_view text(reinterpret_cast<const char*>(data), size - 1);
    std::vector<varno::ImportedDay> days;
    std::vector<std::string> notes;
    varno::ImportError error;
    bool iaga = choice % 3 == 0;
    if (choice % 3 == 2) {
        if (varno::looks_like_iaga2002(text)) iaga = true;
        else if (!varno::looks_like_wdc(text)) return 0;
    }
    const bool ok = iaga ? varno::read_iaga2002(text, days, notes, error) : varno::read_wdc(text, days, notes, error);
    // A file that is not what it claims gives nothing and says where.
    if (!ok && (!days.empty() || error.what.empty())) __builtin_trap();
    long lines = 1;
    for (char c : text) lines += c == '\n';
    const long records = long(text.size() / 400) + 1;
    for (const auto& d : days) {
        if (d.obs.size() != 3 || d.date.year < 1901 || d.date.year > 2099) __builtin_trap();
        if (d.record.day_code() != varno::day_code(d.date)) __builtin_trap();
        for (uint32_t l : d.line)
            if (long(l) > std::max(lines, records)) __builtin_trap();
        for (int e = 0; e < 4; ++e)
            for (int m = 0; m < 1440; ++m) {
                const int32_t v = d.record.minute(e, m);
                // Missing, or a value the volume's words hold.
                if (v != 999999 && (v > 999999 || v < -999999)) __builtin_trap();
            }
    }
    return 0;
}
