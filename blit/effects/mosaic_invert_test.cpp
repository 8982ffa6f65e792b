/*
 * Checks MosaicFill and InvertFill against models written directly on pixel bytes, then against
 * small cases with known results. Each sweep changes one surface with the real fill and its copy
 * with the model, so any differing pixel is a disagreement between the two. The mosaic model works
 * in place and relies on the order in which it visits pixels, while the invert model is a rule for
 * one pixel that blittest::ReferenceFill applies.
 */
#include "blit/effects/mosaic_invert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "blit/testbench/harness.h"

namespace {

using blittest::TestSurface;

bool IsA4(std::int32_t f) { return f == PF_RGB565A4 || f == PF_RGB555A4; }

// The bytes of a pixel that the mosaic copies.
int CopiedBytes(std::int32_t f) { return IsA4(f) ? 3 : BytesPerPixel(f); }

// Mosaic written from its rule: every pixel of the clipped rectangle takes
// the pixel at the top-left corner of its block (which the raster order
// reaches before the rest of the block).
void ReferenceMosaic(TestSurface& s, const Rect* rect, int step) {
  const Rect r = s.Pixels().ClipRect(rect);
  if (s.Format() == PF_PAL8 || BytesPerPixel(s.Format()) == 0) return;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      // The division rounds down to the block's start: with left 1 and step 4, x = 10 gives 1 + 9
      // / 4 * 4 = 9. A step larger than the rectangle gives quotient 0, so every pixel samples the
      // corner.
      const int sx = r.left + (x - r.left) / step * step, sy = r.top + (y - r.top) / step * step;
      // At a block's corner source and destination are the same bytes, which memmove allows and
      // memcpy does not.
      std::memmove(s.At(x, y), s.At(sx, sy), CopiedBytes(s.Format()));
    }
  }
}

blittest::FillRule ReferenceInvert(std::int32_t f) {
  return [f](std::uint8_t* d) {
    switch (f) {
      case PF_RGB565: d[0] ^= 0xFF, d[1] ^= 0xFF; break;
      // The high byte is d[1], so the mask 0x7F spares bit 15 of the word.
      case PF_RGB555: d[0] ^= 0xFF, d[1] ^= 0x7F; break;
      case PF_RGB565A4:
      // Alpha is set, not flipped, and d[3] is never written.
      case PF_RGB555A4: d[0] ^= 0xFF, d[1] ^= 0xFF, d[2] = 15; break;
      case PF_ARGB8888:
      case PF_ABGR8888: d[0] ^= 0xFF, d[1] ^= 0xFF, d[2] ^= 0xFF, d[3] = 0; break;
      case PF_RGB888:
      case PF_BGR888:
      case PF_XRGB8888:
      case PF_XBGR8888: d[0] ^= 0xFF, d[1] ^= 0xFF, d[2] ^= 0xFF; break;
      default: break;
    }
  };
}

TEST(Mosaic, EveryFormatStepAndRectangleMatchesTheReference) {
  for (std::int32_t f : blittest::AllTestFormats()) {
    // 64 and 0x7FFFFFFF exceed the 23 x 13 surface and leave a single block; the largest step
    // would also overflow any coordinate it was added to.
    for (int step : {1, 2, 3, 4, 7, 8, 9, 64, 0x7FFFFFFF}) {
      for (const auto& r : blittest::FillRectCases(Size{23, 13})) {
        TestSurface actual(f, 23, 13, 5), expected = actual;
        const Rect* rect = r ? &*r : nullptr;
        EXPECT_EQ(blit::MosaicFill(FillArgs{actual.View(), rect, step}), kBlitDone);
        ReferenceMosaic(expected, rect, step);
        ASSERT_EQ(actual.FirstDifference(expected), "") << PixelFormatName(f) << " step " << step;
        ASSERT_TRUE(actual.GuardsIntact());
      }
    }
  }
  EXPECT_EQ(GetFillOperation(FillOp::Mosaic), &blit::MosaicFill);
}

TEST(Mosaic, RefusesAStepBelowOne) {
  for (int step : {0, -1, -64}) {
    TestSurface s(PF_RGB565, 9, 9, 2);
    const TestSurface before = s;
    EXPECT_EQ(blit::MosaicFill(FillArgs{s.View(), nullptr, step}), kBlitNoPixels) << step;
    EXPECT_EQ(s.FirstDifference(before), "");
  }
}

TEST(Mosaic, BlocksOfATenBySevenRectangle) {
  TestSurface s(PF_XRGB8888, 12, 9, 7);
  const TestSurface before = s;
  // The right and bottom edges are exclusive, so this covers columns 1 to 10 and rows 1 to 7.
  const Rect r{1, 1, 11, 8};
  EXPECT_EQ(blit::MosaicFill(FillArgs{s.View(), &r, 4}), kBlitDone);
  // Block columns start at 1, 5, 9 (widths 4, 4, 2), rows at 1, 5 (heights 4, 3).
  for (int y = 1; y < 8; ++y) {
    for (int x = 1; x < 11; ++x) {
      const int bx = x < 5 ? 1 : x < 9 ? 5 : 9, by = y < 5 ? 1 : 5;
      ASSERT_EQ(s.Raw(x, y), before.Raw(bx, by)) << x << "," << y;
    }
  }
  // These two pixels touch the rectangle's corners from outside and must keep their values.
  EXPECT_EQ(s.Raw(0, 0), before.Raw(0, 0));
  EXPECT_EQ(s.Raw(11, 8), before.Raw(11, 8));
}

TEST(Mosaic, AlphaTravelsWithTheSampleButByteThreeStays) {
  TestSurface s(PF_RGB565A4, 2, 1, 0);
  // Reading from the low end, the raw value holds colour 0x1234, alpha 7 and byte 3 0x11. The
  // neighbour must take the first two and keep its own 0x22.
  s.SetRaw(0, 0, 0x11071234);
  s.SetRaw(1, 0, 0x22030000);
  EXPECT_EQ(blit::MosaicFill(FillArgs{s.View(), nullptr, 2}), kBlitDone);
  EXPECT_EQ(s.Raw(1, 0), 0x22071234u);
}

TEST(Invert, EveryFormatAndRectangleMatchesTheReference) {
  for (std::int32_t f : blittest::AllTestFormats()) {
    for (const auto& r : blittest::FillRectCases(Size{23, 13})) {
      TestSurface actual(f, 23, 13, 9), expected = actual;
      const Rect* rect = r ? &*r : nullptr;
      // Invert does not read the value, so 0 is accepted here although the mosaic refuses it.
      EXPECT_EQ(blit::InvertFill(FillArgs{actual.View(), rect, 0}), kBlitDone);
      blittest::ReferenceFill(expected.Pixels(), expected.Bytes(), rect, ReferenceInvert(f));
      ASSERT_EQ(actual.FirstDifference(expected), "") << PixelFormatName(f);
      ASSERT_TRUE(actual.GuardsIntact());
    }
  }
  EXPECT_EQ(GetFillOperation(FillOp::Invert), &blit::InvertFill);
}

// Two inversions are recorded because alpha does not come back: for PF_RGB565A4 it goes from 3 to
// 15 and stays there, while the colour returns to 0x1234.
struct InvertCase {
  std::int32_t format;
  std::uint32_t before;
  std::uint32_t once;
  std::uint32_t twice;
};

TEST(Invert, WorkedPixels) {
  const InvertCase cases[] = {
      {PF_RGB565, 0x1234, 0xEDCB, 0x1234},
      {PF_RGB555, 0x9234, 0xEDCB, 0x9234},           // bit 15 kept
      {PF_RGB888, 0x123456, 0xEDCBA9, 0x123456},
      {PF_XRGB8888, 0x7F123456, 0x7FEDCBA9, 0x7F123456},  // top byte kept
      {PF_RGB565A4, 0x5A031234, 0x5A0FEDCB, 0x5A0F1234},  // opaque, byte 3 kept
      {PF_RGB555A4, 0x00001234, 0x000FEDCB, 0x000F1234},  // bit 15 of the colour flips
      {PF_ARGB8888, 0xFF123456, 0x00EDCBA9, 0x00123456},  // transparent
  };
  for (const InvertCase& c : cases) {
    TestSurface s(c.format, 1, 1, 0);
    s.SetRaw(0, 0, c.before);
    blit::InvertFill(FillArgs{s.View(), nullptr, 0});
    EXPECT_EQ(s.Raw(0, 0), c.once) << PixelFormatName(c.format);
    blit::InvertFill(FillArgs{s.View(), nullptr, 0});
    EXPECT_EQ(s.Raw(0, 0), c.twice) << PixelFormatName(c.format);
  }
}

}  // namespace
