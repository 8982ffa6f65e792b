/*
 * Checks the rectangles, stepping values and return code that SetupBlit produces, without drawing
 * anything. Most cases place a small source on a 100 by 100 destination and vary one argument,
 * such as the position, the source rectangle, the size or the clip. Equal sizes take the unscaled
 * path, where both rectangles are cut together; other sizes take the scaled path, where clipping
 * also changes the error start.
 */
#include "blit/core/blit_setup.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

PixelBuffer View(std::int32_t w, std::int32_t h) {
  // One shared byte can stand for pixels of any size because only rectangles and steps are
  // computed here; a view from this helper must not be handed to a walk.
  static std::uint8_t dummy;
  return PixelBuffer{1, &dummy, w, Rect{0, 0, w, h}};
}

TEST(SetupBlit, UnscaledClipsBothRectanglesTogether) {
  BlitSetup s;
  ASSERT_EQ(SetupBlit(View(100, 100), View(10, 10), -5, 0, &s, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(s.unscaled, 1);
  EXPECT_EQ(s.dst, (Rect{0, 0, 5, 10}));
  // The five columns hanging off the left edge are skipped in the source too, so its left edge
  // moves from 0 to 5.
  EXPECT_EQ(s.src, (Rect{5, 0, 10, 10}));
  EXPECT_EQ(s.clip, (Rect{0, 0, 100, 100}));
}

TEST(SetupBlit, GivenClipIsCutToTheDestination) {
  BlitSetup s;
  const Rect clip{-20, 4, 8, 500};
  ASSERT_EQ(SetupBlit(View(100, 100), View(10, 10), 0, 0, &s, nullptr, nullptr, &clip), 0);
  EXPECT_EQ(s.clip, (Rect{0, 4, 8, 100}));
  EXPECT_EQ(s.dst, (Rect{0, 4, 8, 10}));
  EXPECT_EQ(s.src, (Rect{0, 4, 8, 10}));
}

TEST(SetupBlit, SizeEqualToTheSourceIsUnscaled) {
  BlitSetup s;
  const Size same{10, 10};
  ASSERT_EQ(SetupBlit(View(100, 100), View(10, 10), 3, 4, &s, nullptr, &same, nullptr), 0);
  // The size is compared with the source's, so passing one does not by itself select the scaled
  // path.
  EXPECT_EQ(s.unscaled, 1);
  EXPECT_EQ(s.dst, (Rect{3, 4, 13, 14}));
}

// The two flags decide whether the size and clip are passed or replaced by null; the source
// rectangle is passed in every case.
struct NothingCase {
  const char* what;
  std::int32_t x, y;
  Rect srcRect;
  Size size;
  bool hasSize;
  Rect clip;
  bool hasClip;
};

// The zero and negative sizes differ from the source's, so they reach the scaled path and must be
// turned away before the stepping divides by the destination length. The inverted rectangle has no
// size given, so it counts as unscaled and is caught as an empty span.
TEST(SetupBlit, ReportsWhenNothingIsLeft) {
  const NothingCase cases[] = {
      {"wholly right of the destination", 100, 0, {0, 0, 10, 10}, {}, false, {}, false},
      {"wholly above", 0, -10, {0, 0, 10, 10}, {}, false, {}, false},
      {"empty source rectangle", 0, 0, {5, 0, 5, 10}, {}, false, {}, false},
      {"inverted source rectangle", 0, 0, {8, 0, 2, 10}, {}, false, {}, false},
      {"zero width", 0, 0, {0, 0, 10, 10}, {0, 10}, true, {}, false},
      {"zero height", 0, 0, {0, 0, 10, 10}, {10, 0}, true, {}, false},
      {"negative width", 0, 0, {0, 0, 10, 10}, {-4, 10}, true, {}, false},
      {"clip leaves nothing", 0, 0, {0, 0, 10, 10}, {}, false, {50, 50, 60, 60}, true},
      {"scaled clip leaves nothing", 0, 0, {0, 0, 10, 10}, {20, 20}, true, {50, 50, 60, 60}, true},
      {"source outside its bounds", 0, 0, {10, 0, 20, 10}, {}, false, {}, false},
  };
  for (const NothingCase& c : cases) {
    BlitSetup s;
    EXPECT_EQ(SetupBlit(View(100, 100), View(10, 10), c.x, c.y, &s, &c.srcRect,
                        c.hasSize ? &c.size : nullptr, c.hasClip ? &c.clip : nullptr),
              1)
        << c.what;
  }
}

TEST(SetupBlit, ScaledFieldsFollowTheStepping) {
  BlitSetup s;
  const Size to8{8, 2};
  ASSERT_EQ(SetupBlit(View(100, 100), View(4, 4), 0, 0, &s, nullptr, &to8, nullptr), 0);
  EXPECT_EQ(s.unscaled, 0);
  // The start is minus the destination length, minus one: -8 - 1. Four columns over eight give
  // step 0 and remainder 4, while four rows over two give step 2 and remainder 0.
  EXPECT_EQ(s.x.error, -9);
  EXPECT_EQ(s.x.remainder, 4);
  EXPECT_EQ(s.x.denominator, 8);
  EXPECT_EQ(s.x.step, 0);
  EXPECT_EQ(s.y.step, 2);
  EXPECT_EQ(s.y.remainder, 0);

  const Size to4{4, 4};
  const Rect wide{0, 0, 8, 4};
  ASSERT_EQ(SetupBlit(View(100, 100), View(8, 4), 0, 0, &s, &wide, &to4, nullptr), 0);
  EXPECT_EQ(s.x.step, 2);
  EXPECT_EQ(s.x.remainder, 0);
}

TEST(SetupBlit, ScaledLeftClipStartsTheSourceWhereTheStretchStands) {
  // 5 columns stretched to 3, the first destination column clipped away.
  BlitSetup s;
  const Size to3{3, 1};
  const Rect clip{1, 0, 100, 100};
  ASSERT_EQ(SetupBlit(View(100, 100), View(5, 1), 0, 0, &s, nullptr, &to3, &clip), 0);
  EXPECT_EQ(s.dst, (Rect{1, 0, 3, 1}));
  // The unclipped stretch shows source column 2 here, yet the start is 1: the walk first adds the
  // remainder 2 to the error -2, reaches 0 and moves one column on before it draws.
  EXPECT_EQ(s.src.left, 1);
  EXPECT_EQ(s.x.error, -2);  // -3 + 5 = 2 > 0: one source column, 2 - 3 = -1, minus 1
}

TEST(SetupBlit, SourceRectangleIsCutToTheSource) {
  BlitSetup s;
  const Rect beyond{-3, -2, 12, 10};
  ASSERT_EQ(SetupBlit(View(100, 100), View(10, 10), 20, 20, &s, &beyond, nullptr, nullptr), 0);
  EXPECT_EQ(s.src, (Rect{0, 0, 10, 10}));
  EXPECT_EQ(s.dst, (Rect{23, 22, 33, 32}));  // pixels land where they would have

  const Size doubled{30, 24};
  ASSERT_EQ(SetupBlit(View(100, 100), View(10, 10), 0, 0, &s, &beyond, &doubled, nullptr), 0);
  EXPECT_EQ(s.src, (Rect{0, 0, 10, 10}));
  // The part that exists, 10 columns, is spread over all 30, so step 0 and remainder 10 add up to
  // 10 and not to the 15 asked for.
  EXPECT_EQ(s.x.step * s.x.denominator + s.x.remainder, 10);
}

TEST(SetupBlit, FarAwayPositionsDoNotOverflow) {
  BlitSetup s;
  // The clip skips over a thousand million pixels, and that count times the source width of 10 no
  // longer fits in 32 bits. In the last check the right edge itself, INT_MAX - 5 + 10, passes the
  // 32-bit limit and must still count as outside.
  const Size huge{INT_MAX / 2, 10};
  EXPECT_EQ(SetupBlit(View(100, 100), View(10, 10), -INT_MAX / 2 + 50, 0, &s, nullptr, &huge, nullptr), 0);
  EXPECT_GE(s.src.left, 0);
  EXPECT_LE(s.src.left, 10);
  EXPECT_EQ(SetupBlit(View(100, 100), View(10, 10), INT_MAX - 5, 0, &s, nullptr, nullptr, nullptr), 1);
}

}  // namespace
