/*
 * Tests the installable manual clock first, then the system clock behind the same shorthands.
 */
#include "platform/os/clock.h"

#include <gtest/gtest.h>

#include "platform/os/fake/manual_clock.h"

TEST(Clock, ManualClockIsInstalledAndRestored) {
  os::ManualClock manual(1000);
  {
    os::ScopedClock scope(manual);
    EXPECT_EQ(os::TickCount(), 1000u);
    os::Sleep(250);
    // Sleeping on the manual clock moves it forward by 250 ms at once.
    EXPECT_EQ(os::TickCount(), 1250u);
    // The date moves with the manual time only.
    EXPECT_EQ(os::WallSeconds(), os::ManualClock::kEpochSeconds + 1u);
    manual.Advance(2000);
    EXPECT_EQ(os::WallSeconds(), os::ManualClock::kEpochSeconds + 3u);
  }
  EXPECT_NE(&os::CurrentClock(), static_cast<os::Clock*>(&manual));
}

TEST(Clock, SystemClockIsMonotonic) {
  const auto a = os::TickCount();
  os::Sleep(2);
  const auto b = os::TickCount();
  // The unsigned difference stays right when the tick count wraps between the two readings.
  EXPECT_GE(static_cast<std::uint32_t>(b - a), 1u);
}

TEST(Clock, SystemClockReadsTheDate) {
  // Some time after 2024 and before 2100.
  EXPECT_GT(os::WallSeconds(), 1704067200u);
  EXPECT_LT(os::WallSeconds(), 4102444800u);
}
