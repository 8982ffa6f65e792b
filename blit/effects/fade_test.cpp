/*
 * Checks FadeFill against a reference rule over formats, levels and rectangles, then checks chosen
 * pixels and the two single-pixel functions by value. The fixture fills the shared tables first,
 * because both the fades and one of the expectations read them.
 */
#include "blit/effects/fade.h"

#include <gtest/gtest.h>

#include "blit/core/blend_tables.h"
#include "blit/testbench/harness.h"
#include "blit/testbench/reference_blend.h"

namespace {

using blittest::TestSurface;

class Fade : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildBlendTables(); }
};

TEST_F(Fade, EveryFormatMatchesTheReference) {
  for (std::int32_t f : blittest::AllTestFormats()) {
    // The pairs 15/16, 127/128 and 239/240 straddle steps of the 16-bit tables; 256 and 0x1234
    // show that only the low byte counts.
    for (int level : {0, 15, 16, 127, 128, 239, 240, 255, 256, 0x1234}) {
      for (const auto& r : blittest::FillRectCases(Size{23, 13})) {
        TestSurface actual(f, 23, 13, 3), expected = actual;
        const Rect* rect = r ? &*r : nullptr;
        EXPECT_EQ(blit::FadeFill(FillArgs{actual.View(), rect, level}), kBlitDone);
        blittest::ReferenceFill(expected.Pixels(), expected.Bytes(), rect, blittest::ReferenceFadePixel(f, level));
        ASSERT_EQ(actual.FirstDifference(expected), "") << PixelFormatName(f) << " level " << level;
        ASSERT_TRUE(actual.GuardsIntact());
      }
    }
  }
  EXPECT_EQ(GetFillOperation(FillOp::Fade), &blit::FadeFill);
}

std::uint32_t FadeOne(std::int32_t format, std::uint32_t raw, int level) {
  TestSurface s(format, 1, 1, 0);
  s.SetRaw(0, 0, raw);
  EXPECT_EQ(blit::FadeFill(FillArgs{s.View(), nullptr, level}), kBlitDone);
  return s.Raw(0, 0);
}

TEST_F(Fade, SixteenBitLevels) {
  EXPECT_EQ(FadeOne(PF_RGB565, 0x1234, 255), 0x1234u);
  EXPECT_EQ(FadeOne(PF_RGB565, 0x1234, 240), 0x1234u);  // still table level 15
  EXPECT_EQ(FadeOne(PF_RGB555, 0x9234, 255), 0x1234u);  // bit 15 cleared
  EXPECT_EQ(FadeOne(PF_RGB565, 0xFFFF, 15), 0u);
  EXPECT_EQ(FadeOne(PF_RGB565, 0xFFFF, 256), 0u);        // 256 acts as 0
  // Wider formats use the full level, so 240 darkens white here though it left the 16-bit pixel
  // above unchanged.
  EXPECT_EQ(FadeOne(PF_RGB888, 0xFFFFFF, 240), 0xF0F0F0u);
  EXPECT_EQ(FadeOne(PF_PAL8, 0x12, 0), 0x12u);
  std::uint8_t p[2] = {0xFF, 0xFF};
  blit::FadePixel565(p, 128);
  // Comparing with the table itself checks that 128 selects row 8, not what the row holds.
  EXPECT_EQ(p[0] | p[1] << 8, g_Level565Table[8][0xFFFF]);
  std::uint8_t q[2] = {0xFF, 0xFF};
  blit::FadePixel555(q, 255);
  EXPECT_EQ(q[0] | q[1] << 8, 0x7FFF);
}

}  // namespace
