// Monotonic millisecond clock, the calendar's seconds and sleeping,
// injectable so that tests run on a manual clock without waiting for real
// time and without reading the date.
#pragma once

#include <cstdint>

namespace os {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; wraps like a 32-bit tick count.
  virtual std::uint32_t NowMs() = 0;
  virtual void SleepMs(std::uint32_t ms) = 0;
  // Seconds since 1970-01-01 UTC (the date and time of day).
  virtual std::uint32_t WallSeconds() = 0;
};

// The clock the whole process uses: the system's monotonic clock unless a
// test installed another one. Passing nullptr restores the system clock.
Clock& CurrentClock();
void SetClock(Clock* clock);

// Shorthands for CurrentClock().
std::uint32_t TickCount();
void Sleep(std::uint32_t ms);
std::uint32_t WallSeconds();

}  // namespace os
