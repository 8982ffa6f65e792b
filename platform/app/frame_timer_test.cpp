#include "platform/app/frame_timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/os/fake/manual_clock.h"

namespace {

class FrameTimerTest : public ::testing::Test {
 protected:
  // Runs frames that each take `workMs`, returning the length of each frame
  // (work plus the time WaitFrame slept).
  std::vector<std::uint32_t> RunFrames(int count, std::uint32_t workMs = 0) {
    std::vector<std::uint32_t> lengths;
    for (int i = 0; i < count; ++i) {
      const std::uint32_t start = clock_.NowMs();
      clock_.Advance(workMs);
      timer_.WaitFrame();
      lengths.push_back(clock_.NowMs() - start);
    }
    return lengths;
  }

  os::ManualClock clock_{100000};
  os::ScopedClock scope_{clock_};
  FrameTimer timer_;
};

using Lengths = std::vector<std::uint32_t>;

}  // namespace

TEST_F(FrameTimerTest, SixtyFramesPerSecondCarriesTheFraction) {
  EXPECT_EQ(timer_.SetFps(60), 1092266u);
  EXPECT_EQ(RunFrames(9), (Lengths{16, 17, 16, 17, 17, 16, 17, 17, 16}));
  EXPECT_EQ(timer_.GetFps(), 60u);
}

TEST_F(FrameTimerTest, ThirtyFramesPerSecondCarryTheFraction) {
  timer_.SetFps(30);
  const Lengths lengths = RunFrames(30, 5);
  EXPECT_EQ(Lengths(lengths.begin(), lengths.begin() + 6), (Lengths{33, 33, 33, 34, 33, 33}));
  std::uint32_t total = 0;
  for (auto length : lengths) total += length;
  EXPECT_EQ(total, 999u);  // the truncated interval loses a fraction of a millisecond
  EXPECT_EQ(timer_.busyTimeTotal, 150u);
}

TEST_F(FrameTimerTest, UnpacedNeverSleeps) {
  timer_.SetFps(0);
  EXPECT_EQ(RunFrames(5, 3), (Lengths{3, 3, 3, 3, 3}));
  for (auto busy : timer_.busyRing) EXPECT_EQ(busy, 0u);
}

TEST_F(FrameTimerTest, StallIsNotCaughtUp) {
  timer_.SetFps(30);
  clock_.Advance(300);
  timer_.WaitFrame();
  EXPECT_FALSE(timer_.late);  // a lateness of 250 ms or more counts as none
  EXPECT_EQ(RunFrames(1), (Lengths{33}));
}

TEST_F(FrameTimerTest, LatenessShortensTheFollowingFrames) {
  timer_.SetFps(30);
  clock_.Advance(33 + 110);
  timer_.WaitFrame();
  EXPECT_TRUE(timer_.late);  // 110 >= 3 x 33
  // The debt of 110 ms is paid by frames that do not sleep until it is gone.
  EXPECT_EQ(RunFrames(4), (Lengths{0, 0, 0, 23}));
  EXPECT_FALSE(timer_.late);
}

TEST_F(FrameTimerTest, NinetyMillisecondsLateIsNotLate) {
  timer_.SetFps(30);
  clock_.Advance(33 + 90);
  timer_.WaitFrame();
  EXPECT_FALSE(timer_.late);
}

TEST_F(FrameTimerTest, LateFramesAreCountedPerSecond) {
  timer_.SetFps(30);
  for (int i = 0; i < 2; ++i) {
    RunFrames(1, 143);  // late by 110 ms
    RunFrames(5);       // pays the debt
  }
  EXPECT_EQ(timer_.lateFramesThisSecond, 2u);
  RunFrames(18);
  EXPECT_EQ(timer_.lateFramesLastSecond, 0u);
  RunFrames(1);  // frame 31 starts a new second
  EXPECT_EQ(timer_.lateFramesLastSecond, 2u);
  EXPECT_EQ(timer_.lateFramesThisSecond, 0u);
}

TEST_F(FrameTimerTest, MeasuredFpsNeedsSixteenFrames) {
  timer_.SetFps(60);
  RunFrames(15);
  EXPECT_EQ(timer_.MeasuredFps(), 0u);
  RunFrames(1);
  EXPECT_EQ(timer_.MeasuredFps(), 60u);
  RunFrames(50);  // the ring has been filled
  EXPECT_EQ(timer_.MeasuredFps(), 60u);
  timer_.SetFps(30);
  EXPECT_EQ(timer_.MeasuredFps(), 0u);
  RunFrames(40);
  EXPECT_EQ(timer_.MeasuredFps(), 30u);
}

// Input that arrives while a frame waits ends the wait: the next frame
// begins when it arrives (or at once when it came during the frame's work).
// No frame begins before the time of the frame before it, so the rate stays.
TEST_F(FrameTimerTest, InputEndsTheWaitAndTheFramesKeepTheirTimes) {
  std::deque<std::uint32_t> inputs;  // the times input arrives, not yet answered
  timer_.waitForInput = [&](std::uint32_t ms) {
    const std::uint32_t until = clock_.NowMs() + ms;
    if (inputs.empty() || inputs.front() >= until) {
      clock_.Set(until);
      return false;
    }
    clock_.Set(std::max(clock_.NowMs(), inputs.front()));
    inputs.pop_front();
    return true;
  };
  timer_.SetFps(30);
  std::vector<std::uint32_t> begins;
  const auto run = [&](int frames) {
    begins.clear();
    for (int i = 0; i < frames; ++i) {
      begins.push_back(clock_.NowMs());
      clock_.Advance(5);
      timer_.WaitFrame();
    }
  };
  run(9);  // frames begin at 100000, 100033, 100066, 100099, ... 100266
  // Input while frame 9 waits, and again 5 ms later, while frame 10 works.
  inputs = {100315, 100320};
  run(6);
  EXPECT_EQ(begins, (Lengths{100299, 100315, 100333, 100399, 100433, 100466}))
      << "frame 10 begins at the input, 11 at 10's time, 12 at its own";
  // Input that never stops: 31 frames still take 29 frame periods or more.
  timer_.waitForInput = [](std::uint32_t) { return true; };
  run(31);
  EXPECT_GE(begins.back() - begins.front(), 966u);
  EXPECT_LE(begins.back() - begins.front(), 1000u);
}

TEST(TimerPeriod, CountsItsUsers) {
  const int before = TimerPeriodUsers();
  EXPECT_EQ(AcquireTimerPeriod(), 1u);
  AcquireTimerPeriod();
  EXPECT_EQ(TimerPeriodUsers(), before + 2);
  ReleaseTimerPeriod();
  ReleaseTimerPeriod();
  EXPECT_EQ(TimerPeriodUsers(), before);
}

TEST(CStopwatch, MeasuresAcrossTheClockWrap) {
  os::ManualClock clock(0xFFFFFFF0u);
  os::ScopedClock scope(clock);
  CStopwatch watch;
  clock.Advance(0x20);
  EXPECT_EQ(watch.Elapsed(), 0x20u);
  watch.Start();
  EXPECT_EQ(watch.Elapsed(), 0u);
}
