// The swap count: its bounds, and when its pictures turn over.
#include "deck/swap_count_panel.h"

#include <gtest/gtest.h>

namespace {

using P = CSwapCountPanel;

TEST(SwapCountPanel, TheCountStaysWithinItsLimitsAndTurnsItsPicturesOnASignChange) {
  struct Step {
    int n;           // added (negative: subtracted)
    int count;       // after the step
    int previous;
    bool turned;     // the pictures turned over (the slide restarts)
    int in, out;     // then: the pictures sliding in and out
  };
  const Step steps[] = {
      {+1, 1, 0, true, P::kInPositive, P::kOutZero},
      {+2, 3, 1, false, P::kInPositive, P::kOutZero},   // the same sign: nothing turns
      {+12, 15, 3, false, P::kInPositive, P::kOutZero},
      {+1, 15, 3, false, P::kInPositive, P::kOutZero},  // 16 is refused
      {-15, 0, 15, true, P::kInZero, P::kOutPositive},
      {-4, -4, 0, true, P::kInNegative, P::kOutZero},
      {-12, -4, 0, false, P::kInNegative, P::kOutZero},  // -16 is refused
      {+4, 0, -4, true, P::kInZero, P::kOutNegative},
      {+5, 5, 0, true, P::kInPositive, P::kOutZero},
      {-9, -4, 5, true, P::kInNegative, P::kOutPositive},
  };
  CSwapCountPanel panel;
  EXPECT_EQ(panel.GetCount(), 0);
  EXPECT_EQ(panel.GetSlide(), P::kSlideEnd);
  int surface = panel.NewSurface();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.n);
    step.n > 0 ? panel.Add(step.n) : panel.Sub(-step.n);
    EXPECT_EQ(panel.GetCount(), step.count);
    EXPECT_EQ(panel.GetPreviousCount(), step.previous);
    EXPECT_EQ(panel.NewSurface() != surface, step.turned);
    surface = panel.NewSurface();
    EXPECT_EQ(panel.OldSurface(), 1 - surface);
    EXPECT_EQ(panel.SurfacePicture(panel.NewSurface()), step.in);
    EXPECT_EQ(panel.SurfacePicture(panel.OldSurface()), step.out);
    if (step.turned) {
      EXPECT_EQ(panel.GetSlide(), 0);
    }
  }
}

}  // namespace
