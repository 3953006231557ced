// The PC's clock: whole seconds, millisecond delays, UTC date and time.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

namespace pc {

// The date and time in UTC as asctime wrote it, without the newline:
// 24 characters, "Sun Dec 20 02:10:02 2026" (English names, any locale).
std::string utc_time_text(std::time_t t);

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t now_ms() = 0;             // monotonic milliseconds
    virtual void sleep_ms(int64_t ms) = 0;    // real or virtual
    virtual std::time_t wall_time() = 0;      // seconds since the epoch
};

// The system clock.
class RealClock : public Clock {
public:
    int64_t now_ms() override;
    void sleep_ms(int64_t ms) override;
    std::time_t wall_time() override;
};

// For tests: time moves only when the program delays, and a little on every
// reading, so busy waits end at once without real time passing.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(std::time_t start = 631152000 /* 1990-01-01 */) : wall_start_(start) {}
    int64_t now_ms() override { return ms_ += 10; }
    void sleep_ms(int64_t ms) override { ms_ += ms; }
    std::time_t wall_time() override { return wall_start_ + ms_ / 1000; }
    int64_t ms() const { return ms_; }

private:
    std::time_t wall_start_;
    int64_t ms_ = 0;
};

} // namespace pc
