#include "platform/os/clock.h"

#include <gtest/gtest.h>

#include "platform/os/fake/manual_clock.h"

TEST(Clock, ManualClockIsInstalledAndRestored) {
  os::ManualClock manual(1000);
  {
    os::ScopedClock scope(manual);
    EXPECT_EQ(os::TickCount(), 1000u);
    os::Sleep(250);
    EXPECT_EQ(os::TickCount(), 1250u);
  }
  EXPECT_NE(&os::CurrentClock(), static_cast<os::Clock*>(&manual));
}

TEST(Clock, SystemClockIsMonotonic) {
  const auto a = os::TickCount();
  os::Sleep(2);
  const auto b = os::TickCount();
  EXPECT_GE(static_cast<std::uint32_t>(b - a), 1u);
}
