// A clock for tests: time moves only when the test advances it, and sleeping
// advances it by the time slept. Its calendar stands at a fixed date
// (kEpochSeconds) plus the seconds advanced, so that whatever is seeded from
// the date (a live duel) is the same in every run.
#pragma once

#include <atomic>

#include "platform/os/clock.h"

namespace os {

class ManualClock final : public Clock {
 public:
  // 2024-01-01 00:00:00 UTC.
  static constexpr std::uint32_t kEpochSeconds = 1704067200u;

  explicit ManualClock(std::uint32_t startMs = 0) : now_(startMs) {}
  std::uint32_t NowMs() override { return now_.load(); }
  void SleepMs(std::uint32_t ms) override { now_ += ms; }
  std::uint32_t WallSeconds() override { return kEpochSeconds + now_.load() / 1000u; }
  void Advance(std::uint32_t ms) { now_ += ms; }
  void Set(std::uint32_t ms) { now_ = ms; }

 private:
  std::atomic<std::uint32_t> now_;
};

// Installs a clock for the lifetime of a scope, restoring the system clock after.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock) { SetClock(&clock); }
  ~ScopedClock() { SetClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace os
