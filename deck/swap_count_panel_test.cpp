// The swap count: its bounds, when its pictures turn over, how its plates
// slide, and what it draws.
#include "deck/swap_count_panel.h"

#include <gtest/gtest.h>

#include <memory>

#include "deck/editor/editor_test_fixture.h"
#include "display/table_picture.h"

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

TEST(SwapCountPanel, ThePlatesSlideOverTenFramesTheNewOneFifteenFramesLate) {
  constexpr int w = 112;
  struct Case {
    int slide;
    int oldX, newX;
  };
  const Case cases[] = {
      {0, 800 - w, 800}, {5, 767, 800},  {10, 800, 800},     {15, 800, 800},
      {20, 800, 721},     {25, 800, 800 - w}, {256, 800, 800 - w},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slide);
    EXPECT_NEAR(P::OldPlateX(c.slide, w), c.oldX, 1);
    EXPECT_NEAR(P::NewPlateX(c.slide, w), c.newX, 1);
  }
  // Eased by the cosine: half way at 71 per cent, slowing towards the end.
  EXPECT_GT(P::OldPlateX(1, w) - P::OldPlateX(0, w), P::OldPlateX(10, w) - P::OldPlateX(9, w));
}

class SwapPanelDrawTest : public DeckEditorTest {
 protected:
  void SetUp() override {
    DeckEditorTest::SetUp();
    made = std::make_unique<CSwapCountPanel>();
  }
  void TearDown() override {
    made.reset();
    DeckEditorTest::TearDown();
  }
  // One frame of the scene's passes over a cleared screen.
  void Draw(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Frame();
      made->Update();
      made->Draw(&Back());
    }
  }
  // A point of the plates that no fixed picture covers.
  ColorRef PlatePoint() { return Pixel(700, 450); }
  // The pixels of the number's cell in the count's window that show more
  // than the screen behind it.
  int InkInTheWindow() {
    int ink = 0;
    for (int y = P::kLabelY; y < P::kLabelY + 24; ++y) {
      for (int x = P::kLabelX; x < P::kLabelX + P::kDigitsCellWidth; ++x) ink += Pixel(x, y) != kWidgetBackdrop ? 1 : 0;
    }
    return ink;
  }

  std::unique_ptr<CSwapCountPanel> made;
};

TEST_F(SwapPanelDrawTest, TheSignsPlateSlidesInAndAtZeroOnlyTheFixedPicturesAndTheZeroRemain) {
  CSwapCountPanel& panel = *made;
  ASSERT_NE(TablePicture(*NumberFontTable(), P::kDigitsImage), nullptr);
  Draw();
  EXPECT_EQ(PlatePoint(), kWidgetBackdrop) << "no plate at a count of 0";
  EXPECT_EQ(panel.Label().GetValue(), P::kZeroCell) << "the window reads 0";
  EXPECT_GT(InkInTheWindow(), 20) << "the 0 is drawn";
  EXPECT_NE(Pixel(700, 340), kWidgetBackdrop) << "the caption";
  EXPECT_NE(Pixel(700, 560), kWidgetBackdrop) << "the legend";
  EXPECT_FALSE(panel.Label().IsAlive()) << "the panel draws its number itself";

  panel.Add(1);
  Draw(15);
  EXPECT_EQ(PlatePoint(), kWidgetBackdrop) << "the new plate waits 15 frames";
  Draw(11);
  const ColorRef positive = PlatePoint();
  EXPECT_NE(positive, kWidgetBackdrop);
  EXPECT_EQ(panel.Label().GetValue(), 0) << "glyph 0 shows 1";

  // The same sign: nothing slides again.
  panel.Add(1);
  panel.Add(1);
  Draw();
  EXPECT_EQ(PlatePoint(), positive);
  EXPECT_EQ(panel.Label().GetValue(), 2);

  // Back at 0: the plate slides out over 10 frames, the number reads 0 at
  // once.
  panel.Sub(3);
  Draw();
  EXPECT_EQ(PlatePoint(), positive) << "the old plate starts where it stood";
  EXPECT_EQ(panel.Label().GetValue(), P::kZeroCell);
  Draw(10);
  EXPECT_EQ(PlatePoint(), kWidgetBackdrop);
  EXPECT_NE(Pixel(700, 340), kWidgetBackdrop);
  EXPECT_GT(InkInTheWindow(), 20) << "the 0 stays";

  // A change of sign slides the other plate in.
  panel.Sub(2);
  Draw(26);
  EXPECT_NE(PlatePoint(), kWidgetBackdrop);
  EXPECT_NE(PlatePoint(), positive) << "the negative plate";
  EXPECT_EQ(panel.Label().GetValue(), 1);
}

}  // namespace
