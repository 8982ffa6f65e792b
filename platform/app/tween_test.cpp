/*
 * Pins down the exact value sequences of both counters, including the clamp at the end, slow
 * steps, counting down and integer rounding.
 */
#include "platform/app/tween.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects the value after each tick. The tween keeps its state, so a second call goes on where
// the first stopped.
std::vector<int> Ticks(CTween& tween, int count) {
  std::vector<int> values;
  for (int i = 0; i < count; ++i) {
    tween.Tick();
    values.push_back(tween.value);
  }
  return values;
}

}  // namespace

TEST(CTween, TransitionRangeEndsClampedAndFinished) {
  CTween tween;
  tween.SetRange(0, 256, 16);
  tween.Reset();
  EXPECT_EQ(Ticks(tween, 15).back(), 240);
  EXPECT_FALSE(tween.finished);
  // The 16th tick lands exactly on 256 and sets finished; the 17th is clamped there again.
  EXPECT_EQ(Ticks(tween, 2), (std::vector<int>{256, 256}));
  EXPECT_TRUE(tween.finished);
}

TEST(CTween, StepOvershootClampsToTheEnd) {
  CTween tween;
  tween.SetRange(0, 10, 4);
  tween.Reset();
  EXPECT_EQ(Ticks(tween, 4), (std::vector<int>{4, 8, 10, 10}));
  EXPECT_TRUE(tween.finished);
}

TEST(CTween, NegativeStepMovesOneEveryNTicks) {
  CTween tween;
  tween.SetRange(0, 2, -3);
  tween.Reset();
  // Ticks 3 and 6 move the value; the others only count.
  EXPECT_EQ(Ticks(tween, 6), (std::vector<int>{0, 0, 1, 1, 1, 2}));
  EXPECT_TRUE(tween.finished);
}

TEST(CTween, StepZeroNeverMoves) {
  CTween tween;
  tween.SetRange(5, 9, 0);
  tween.Reset();
  EXPECT_EQ(Ticks(tween, 100), std::vector<int>(100, 5));
  EXPECT_FALSE(tween.finished);
}

TEST(CTween, CountsDownTowardsMin) {
  CTween tween;
  tween.SetRange(0, 256, 100);
  tween.startAtCustom = true;
  tween.customStart = 250;
  tween.Reset();
  // Set after Reset, which puts the direction back to 0.
  tween.direction = 1;
  // Starts from the custom 250, not from max; the third tick would reach -50 and is clamped to
  // min.
  EXPECT_EQ(Ticks(tween, 3), (std::vector<int>{150, 50, 0}));
  EXPECT_TRUE(tween.finished);
}

TEST(CTween, DefaultRangeDoesNotOverflow) {
  CTween tween;
  tween.value = 0x7FFFFFF0;
  // The sum is 0x800000F0, too large for 32 signed bits, so this passes only if the addition is
  // done in 64 bits.
  tween.step = 0x100;
  tween.Tick();
  EXPECT_EQ(tween.value, 0x7FFFFFFF);
  EXPECT_TRUE(tween.finished);
}

TEST(LinearStepper, ReachesTheEndInEqualStepsAndStays) {
  LinearStepper stepper;
  stepper.Set(0, 128, 6);
  std::vector<int> values;
  for (int i = 0; i < 8; ++i) values.push_back(stepper.Step());
  // The fifth step is 128 * 5 / 6 = 106.67, cut to 106; from the sixth on the value is the end
  // itself.
  EXPECT_EQ(values, (std::vector<int>{21, 42, 64, 85, 106, 128, 128, 128}));
}

TEST(LinearStepper, TruncatesTowardsZeroGoingDown) {
  LinearStepper stepper;
  stepper.Set(10, 0, 3);
  EXPECT_EQ(stepper.Step(), 7);  // 10 - 10/3 truncated
  EXPECT_EQ(stepper.Step(), 4);
  EXPECT_EQ(stepper.Step(), 0);
  stepper.Reset();
  // After Reset the step count is 0, so Step goes straight to the end, which is 0 too.
  EXPECT_EQ(stepper.Step(), 0);
}
