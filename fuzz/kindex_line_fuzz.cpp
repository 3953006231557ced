// K-index lines: the day number of a line and the search for a day's line.
#include <string>
#include <vector>

#include "data/volume_files.h"
#include "fuzz_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int day = in.ConsumeIntegralInRange<int>(-2, 370);
    std::vector<std::string> lines;
    while (in.remaining_bytes() > 0) lines.push_back(in.ConsumeRandomLengthString(120));
    for (const std::string& line : lines) {
        const int n = tellux::kindex_day_number(line.c_str());
        if (n < 0) __builtin_trap();   // a day number is never negative
    }
    const int found = tellux::find_kindex_line(lines, day);
    if (found >= 0 && (size_t(found) >= lines.size() || found < day ||
                       tellux::kindex_day_number(lines[size_t(found)].c_str()) != day))
        __builtin_trap();
    return 0;
}
