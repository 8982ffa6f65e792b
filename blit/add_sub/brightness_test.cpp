/*
 * Checks the in-place fade of eight pixel formats against a reference pixel rule, and the
 * two-channel arithmetic against g_MulTable. The sweep starts from two equal surfaces, fades one
 * with the worker and the other with the reference, then compares them and checks the guards. The
 * fixture builds the blend tables once before the first test, because the expected values come
 * from them.
 */
#include "blit/add_sub/brightness.h"

#include <gtest/gtest.h>

#include "blit/testbench/harness.h"
#include "blit/testbench/reference_blend.h"

namespace {

using blittest::TestSurface;

struct Worker {
  std::int32_t format;
  int (*fade)(const PixelBuffer&, std::int32_t, const Rect*);
};

const Worker kWorkers[] = {
    {PF_RGB888, blit::FadeRectRgb888},       {PF_BGR888, blit::FadeRectBgr888},
    {PF_XRGB8888, blit::FadeRectXrgb8888},   {PF_XBGR8888, blit::FadeRectXbgr8888},
    {PF_RGB565A4, blit::FadeRectRgb565A4},   {PF_RGB555A4, blit::FadeRectRgb555A4},
    {PF_ARGB8888, blit::FadeRectArgb8888},   {PF_ABGR8888, blit::FadeRectAbgr8888},
};

class Brightness : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildBlendTables(); }
};

TEST_F(Brightness, EveryWorkerMatchesTheReference) {
  for (const Worker& w : kWorkers) {
    for (int level : {0, 1, 15, 127, 128, 240, 254, 255}) {
      for (const auto& r : blittest::FillRectCases(Size{23, 13})) {
        TestSurface actual(w.format, 23, 13, 7), expected = actual;
        // An empty optional becomes a null rectangle, which stands for the whole clip rectangle.
        const Rect* rect = r ? &*r : nullptr;
        EXPECT_EQ(w.fade(actual.Pixels(), level, rect), 0);
        blittest::ReferenceFill(expected.Pixels(), expected.Bytes(), rect,
                                blittest::ReferenceFadePixel(w.format, level));
        ASSERT_EQ(actual.FirstDifference(expected), "") << PixelFormatName(w.format) << " level " << level;
        ASSERT_TRUE(actual.GuardsIntact());
      }
    }
  }
}

TEST_F(Brightness, TwoChannelsAtOnceScaleAsTheTableDoes) {
  for (std::uint32_t level = 0; level < 256; ++level) {
    for (std::uint32_t c = 0; c < 256; ++c) {
      // The set bits 8-15 and 24-31 must be ignored. The halves hold c and 255 - c, which are
      // never equal, so swapped channels or a carry from one into the other would show.
      const std::uint32_t pair = blit::ScaleChannelPair(c | (255 - c) << 16 | 0xFF00FF00u, level);
      ASSERT_EQ(pair, std::uint32_t{g_MulTable[level][c]} | std::uint32_t{g_MulTable[level][255 - c]} << 16)
          << level << " " << c;
    }
  }
}

TEST_F(Brightness, WorkedExamples) {
  TestSurface rgb(PF_XRGB8888, 2, 1, 0);
  rgb.SetRaw(0, 0, 0x77FF01FF);
  blit::FadeRectXrgb8888(rgb.Pixels(), 128, nullptr);
  EXPECT_EQ(rgb.Raw(0, 0), 0x00800080u);  // 255 -> 128, 1 -> 0, fourth byte 0
  TestSurface argb(PF_ARGB8888, 1, 1, 0);
  argb.SetRaw(0, 0, 0x10203040);
  blit::FadeRectArgb8888(argb.Pixels(), 255, nullptr);
  EXPECT_EQ(argb.Raw(0, 0), 0xFF203040u);  // unchanged colour, opaque
  TestSurface a4(PF_RGB565A4, 1, 1, 0);
  a4.SetRaw(0, 0, 0xAB07FFFF);
  // The channels widen to 248, 252 and 248; level 128 makes them 124, 126 and 124, which pack back
  // to 15, 31 and 15.
  blit::FadeRectRgb565A4(a4.Pixels(), 128, nullptr);
  EXPECT_EQ(a4.Raw(0, 0), 0xAB070000u | 15u << 11 | 31u << 5 | 15u);  // alpha and byte 3 kept
  blit::FadeRectRgb565A4(a4.Pixels(), 0, nullptr);
  EXPECT_EQ(a4.Raw(0, 0), 0xAB070000u);
}

}  // namespace
