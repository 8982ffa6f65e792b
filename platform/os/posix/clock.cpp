/*
 * Serves time and sleep through a replaceable Clock: the free functions forward to the object in
 * the atomic pointer, the POSIX-backed one until SetClock installs another.
 */
#include "platform/os/clock.h"

#include <time.h>

#include <atomic>

namespace os {
namespace {

class SystemClock final : public Clock {
 public:
  std::uint32_t NowMs() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    // Only the low 32 bits are kept, so the count wraps to 0 after about 49.7 days.
    return static_cast<std::uint32_t>(ms);
  }

  void SleepMs(std::uint32_t ms) override {
    timespec ts{static_cast<time_t>(ms / 1000u), static_cast<long>(ms % 1000u) * 1000000L};
    // An interrupted nanosleep leaves the unslept time in ts, so the next round sleeps just that.
    while (nanosleep(&ts, &ts) != 0) {
    }
  }

  std::uint32_t WallSeconds() override { return static_cast<std::uint32_t>(time(nullptr)); }
};

SystemClock g_systemClock;
std::atomic<Clock*> g_clock{&g_systemClock};

}  // namespace

Clock& CurrentClock() { return *g_clock.load(std::memory_order_acquire); }

void SetClock(Clock* clock) {
  g_clock.store(clock ? clock : &g_systemClock, std::memory_order_release);
}

std::uint32_t TickCount() { return CurrentClock().NowMs(); }
void Sleep(std::uint32_t ms) { CurrentClock().SleepMs(ms); }
std::uint32_t WallSeconds() { return CurrentClock().WallSeconds(); }

}  // namespace os
