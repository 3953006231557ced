// The system clock.
#include "pc/clock.h"

#include <chrono>
#include <thread>

namespace pc {

int64_t RealClock::now_ms() {
    using namespace std::chrono;
    // steady_clock never goes back but counts from an unspecified start, so the result serves for
    // measuring intervals, not as a date.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void RealClock::sleep_ms(int64_t ms) {
    // Zero or a negative time returns at once.
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::time_t RealClock::wall_time() { return std::time(nullptr); }

} // namespace pc
