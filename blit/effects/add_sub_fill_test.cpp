/*
 * Checks AddFill and SubFill against an independent model and against pixels worked out by hand.
 * The local ReferenceFill only builds the rule for one pixel; blittest::ReferenceFill applies that
 * rule to a copy of the surface, which is then compared with what the fill under test produced.
 * The second test sends raw pixel values through one-pixel surfaces and compares the raw results.
 */
#include "blit/effects/add_sub_fill.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "blit/testbench/harness.h"

namespace {

using blittest::TestSurface;

// Place of one channel in a 16-bit pixel word: its lowest bit and its width.
struct Field {
  int shift;
  int bits;
};

// The fills written from their rule: each channel field of the pixel plus
// (minus) the colour's channel cut to the field's width, clamped; bits
// outside the channels as the rule says.
blittest::FillRule ReferenceFill(std::int32_t f, std::uint32_t color, bool sub) {
  const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF, top = color >> 24;
  return [=](std::uint8_t* d) {
    // Signed ints let p - c fall below 0 before it is clamped; one bound per direction is enough,
    // as neither operand is negative.
    auto clamp = [sub](int p, int c, int max) { return sub ? std::max(p - c, 0) : std::min(p + c, max); };
    if (f == PF_RGB565 || f == PF_RGB555) {
      const bool is565 = f == PF_RGB565;
      const Field red = is565 ? Field{11, 5} : Field{10, 5}, green = is565 ? Field{5, 6} : Field{5, 5};
      const std::uint32_t w = d[0] | d[1] << 8;
      // RGB555 starts from its own bit 15, which no channel field covers, so the loop can simply
      // OR the fields in.
      std::uint32_t out = is565 ? 0 : w & 0x8000;
      for (const auto& [field, c] : {std::pair{red, r}, std::pair{green, g}, std::pair{Field{0, 5}, b}}) {
        const int max = (1 << field.bits) - 1;
        // The colour's channel loses its low bits before the sum: on RGB565, 0x7F0381 counts as
        // red 0x81 >> 3 = 16, green 0x03 >> 2 = 0 and blue 0x7F >> 3 = 15.
        out |= clamp((w >> field.shift) & max, c >> (8 - field.bits), max) << field.shift;
      }
      d[0] = static_cast<std::uint8_t>(out), d[1] = static_cast<std::uint8_t>(out >> 8);
    } else if (f >= PF_RGB888 && f <= PF_XBGR8888) {
      const bool redFirst = f == PF_BGR888 || f == PF_XBGR8888;
      const int bytes[3] = {redFirst ? r : b, g, redFirst ? b : r};
      for (int i = 0; i < 3; ++i) d[i] = static_cast<std::uint8_t>(clamp(d[i], bytes[i], 255));
      if (BytesPerPixel(f) == 4) d[3] = static_cast<std::uint8_t>(sub ? d[3] - top : d[3] + top);
    }
  };
}

TEST(AddSubFill, EveryFormatColourAndRectangleMatchesTheReference) {
  for (bool sub : {false, true}) {
    for (std::int32_t f : blittest::AllTestFormats()) {
      // 0 must change nothing and 0xFFFFFF drives every channel to its limit; the last two have a
      // non-zero top byte and so reach the fourth-byte arithmetic.
      for (std::uint32_t color : {0x000000u, 0xFFFFFFu, 0x080808u, 0x7F0381u, 0x123456u, 0xFF00FF00u, 0x01FFFFFFu}) {
        for (const auto& r : blittest::FillRectCases(Size{23, 13})) {
          TestSurface actual(f, 23, 13, color + 1), expected = actual;
          const Rect* rect = r ? &*r : nullptr;
          const FillArgs args{actual.View(), rect, static_cast<std::int32_t>(color)};
          EXPECT_EQ(sub ? blit::SubFill(args) : blit::AddFill(args), kBlitDone);
          blittest::ReferenceFill(expected.Pixels(), expected.Bytes(), rect, ReferenceFill(f, color, sub));
          ASSERT_EQ(actual.FirstDifference(expected), "")
              << (sub ? "sub " : "add ") << PixelFormatName(f) << " colour " << std::hex << color;
          ASSERT_TRUE(actual.GuardsIntact());
        }
      }
    }
  }
  EXPECT_EQ(GetFillOperation(FillOp::AddFill), &blit::AddFill);
  EXPECT_EQ(GetFillOperation(FillOp::SubFill), &blit::SubFill);
}

// The pixel and the colour order their channels differently: RGB888 0x10F0FF has red 0x10, while
// colour 0x102030 has red 0x30, so adding gives red 0x40.
struct FillCase {
  bool sub;
  std::int32_t format;
  std::uint32_t pixel;
  std::uint32_t color;
  std::uint32_t result;
};

TEST(AddSubFill, WorkedPixels) {
  const FillCase cases[] = {
      {false, PF_RGB565, 0xF81F, 0x080808, 0xF85F},  // red, blue stay 31; green 0 + 2
      {true, PF_RGB565, 0x0841, 0x101010, 0x0000},   // native 0x1082: every channel clamps at 0
      {false, PF_RGB565, 0x1234, 0xFFFFFF, 0xFFFF},
      {true, PF_RGB565, 0x1234, 0xFFFFFF, 0x0000},
      {false, PF_RGB555, 0x8000, 0xFFFFFF, 0xFFFF},  // bit 15 kept
      {true, PF_RGB555, 0xFFFF, 0xFFFFFF, 0x8000},
      {false, PF_RGB888, 0x10F0FF, 0x102030, 0x40FFFF},
      {false, PF_XRGB8888, 0xAB10F0FF, 0x102030, 0xAB40FFFF},  // top byte kept
      {false, PF_XBGR8888, 0x01000000, 0x02000000, 0x03000000},  // top bytes add without saturation
      {true, PF_XBGR8888, 0x01000000, 0x02000000, 0xFF000000},
      {false, PF_ARGB8888, 0x12345678, 0xFFFFFF, 0x12345678},  // alpha formats unchanged
      {false, PF_RGB565A4, 0x12345678, 0xFFFFFF, 0x12345678},
  };
  for (const FillCase& c : cases) {
    TestSurface s(c.format, 1, 1, 0);
    s.SetRaw(0, 0, c.pixel);
    const FillArgs args{s.View(), nullptr, static_cast<std::int32_t>(c.color)};
    EXPECT_EQ(c.sub ? blit::SubFill(args) : blit::AddFill(args), kBlitDone);
    EXPECT_EQ(s.Raw(0, 0), c.result) << PixelFormatName(c.format) << std::hex << " " << c.pixel;
  }
}

}  // namespace
