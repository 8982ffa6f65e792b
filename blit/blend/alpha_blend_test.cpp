/*
 * Tests the blends driven by source alpha, with and without an opacity. ReferenceSrcAlpha restates
 * the per-pixel arithmetic and is the yardstick for random sweeps, sprite-like runs and a frame
 * holding every pair of 8-bit alphas. Those run twice, once with AVX2 allowed and once with it
 * switched off, since the row code picks its path at run time. The opacity entry point is compared
 * with the constant-alpha reference instead, and both entry points are checked for which pairs
 * they refuse. The fixtures build the blend tables before anything is drawn.
 */
#include "blit/blend/alpha_blend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blit/core/blend_tables.h"
#include "blit/core/cpu_level.h"
#include "blit/testbench/harness.h"
#include "blit/testbench/reference_blend.h"

namespace {

using blittest::Mul;

bool IsA4(std::int32_t f) { return f == PF_RGB565A4 || f == PF_RGB555A4; }

// The colour word of a 16-bit pixel.
std::uint32_t Word(const std::uint8_t* p) { return blittest::ReadRaw(PF_RGB565, p); }
// The 565 format serves only to move 16 bits, so 555 words pass through as well, and bytes 2 and 3
// are not touched.
void SetWord(std::uint8_t* p, std::uint32_t w) { blittest::WriteRaw(PF_RGB565, w, p); }

// The per-pixel alpha blend written from its rules, arithmetic computed directly.
blittest::PixelRule ReferenceSrcAlpha(std::int32_t dst, std::int32_t src) {
  // Four cases: "over" with 4-bit alpha, "over" with 8-bit alpha, a 4-bit-alpha source onto its
  // companion, and an 8-bit-alpha source onto its companion.
  return [=](std::uint8_t* d, const std::uint8_t* s) {
    if (dst == src && IsA4(dst)) {
      // Over on the 240 scale; the alpha byte takes the combined alpha.
      const int sa = 16 * (s[2] & 15), da = 16 * (d[2] & 15);
      // Alpha 8 over alpha 8: sa = da = 128, dc = 128 * 112 / 255 = 56, total = 184. The alpha
      // becomes 184 >> 4 = 11 and the levels 15 * 128 / 184 = 10 and 15 * 56 / 184 = 4.
      const int dc = Mul(da, 240 - sa), total = sa + dc;
      d[2] = static_cast<std::uint8_t>(total >> 4);
      // Returning here avoids a division by zero. The alpha byte is already written, so its high
      // nibble is cleared even when both alphas are 0.
      if (total == 0) return;
      SetWord(d, blittest::ReferenceLevelWord(dst, Word(s), 15 * sa / total) +
                     blittest::ReferenceLevelWord(dst, Word(d), 15 * dc / total));
    } else if (dst == src) {
      // Unlike the 4-bit case, a total of 0 leaves the whole pixel alone, alpha included.
      const int sa = s[3], dc = Mul(d[3], 255 - sa), total = sa + dc;
      if (total == 0) return;
      // The weights are truncated separately and may add up to less than 255: sa = 55 over alpha
      // 51 gives dc = 51 * 200 / 255 = 40, total = 95, and weights 147 and 107.
      const int ws = 255 * sa / total, wd = 255 * dc / total;
      for (int i = 0; i < 3; ++i) d[i] = static_cast<std::uint8_t>(Mul(ws, s[i]) + Mul(wd, d[i]));
      d[3] = 255;
    } else if (IsA4(src)) {
      // Both words are scaled on a 15-step scale and added. White at level 8 onto black gives 31 *
      // 8 / 15 = 16 and 63 * 8 / 15 = 33, the word 0x8430.
      const int level = s[2] & 15;
      SetWord(d, blittest::ReferenceLevelWord(dst, Word(d), 15 - level) +
                     blittest::ReferenceLevelWord(dst, Word(s), level));
    } else {
      for (int i = 0; i < 3; ++i) d[i] = blittest::ReferenceDifference(d[i], s[i], s[3]);
      // The pad byte is cleared whatever the alpha is. A 24-bit destination has no byte 3, so
      // writing it there would hit the next pixel.
      if (dst == PF_XRGB8888 || dst == PF_XBGR8888) d[3] = 0;
    }
  };
}

// Equal formats are left out: they composite "over", and the opacity variant refuses them.
bool IsCompanion(std::int32_t dst, std::int32_t src) {
  return dst != PF_PAL8 && dst != src && IsAlphaFormat(src) && AlphaCompanion(dst) == src;
}
bool Served(std::int32_t dst, std::int32_t src) { return IsCompanion(dst, src) || (dst == src && IsAlphaFormat(src)); }

class SrcAlphaPair : public ::testing::TestWithParam<blittest::FormatPair> {
 protected:
  static void SetUpTestSuite() { BuildBlendTables(); }
};

TEST_P(SrcAlphaPair, MatchesTheReference) {
  const blittest::FormatPair p = GetParam();
  for (const bool sse2Only : {false, true}) {
    // True forces the SSE2 steps. The setting outlasts the call, so each test using it switches
    // AVX2 back on at its end.
    DisableAvx2ForTest(sse2Only);
    for (std::uint32_t seed : {1u, 2u, 3u}) {
      EXPECT_TRUE(blittest::SweepAgainstReference(blit::BlendSrcAlphaBlt, ReferenceSrcAlpha(p.dst, p.src), p.dst,
                                                  p.src, seed, 80))
          << (sse2Only ? "SSE2" : "AVX2 where the processor has it");
    }
  }
  DisableAvx2ForTest(false);
}

// Sprites: runs of wholly opaque and wholly transparent source pixels, long
// enough for whole register steps of either kind, with a few mixed pixels.
TEST_P(SrcAlphaPair, RunsOfOpaqueAndTransparentPixelsMatchTheReference) {
  const blittest::FormatPair p = GetParam();
  // Only sources with an 8-bit alpha are of interest here; for the other pairs the test ends
  // without checking anything.
  if (BytesPerPixel(p.src) != 4 || !IsAlphaFormat(p.src) || IsA4(p.src)) return;
  blittest::TestSurface src(p.src, 71, 4, 7);
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) {
      // Runs are nine pixels long and shift by one run per row: row 0 starts transparent, row 1
      // opaque. Nine pixels hold a whole four-pixel step wherever the steps begin.
      const int run = (x / 9 + y) % 3;  // 0 transparent, 1 opaque, 2 as it was
      if (run < 2) src.SetRaw(x, y, (src.Raw(x, y) & 0x00FFFFFFu) | (run == 1 ? 0xFF000000u : 0u));
    }
  for (const bool sse2Only : {false, true}) {
    DisableAvx2ForTest(sse2Only);
    for (std::uint32_t seed : {1u, 2u}) {
      blittest::TestSurface dst(p.dst, 75, 5, seed);
      // In the same-format pairs these pixels have alpha 0, so transparent source runs over them
      // reach the case where the total is 0.
      for (int x = 0; x < dst.Width(); x += 3) dst.SetRaw(x, 1, dst.Raw(x, 1) & 0x00FFFFFFu);  // some transparent
      for (const blittest::BlitCase& c : blittest::SweepCases(seed, 60, Size{71, 4}, Size{75, 5}))
        ASSERT_TRUE(blittest::MatchesReference(blit::BlendSrcAlphaBlt, ReferenceSrcAlpha(p.dst, p.src), dst, src, c, {}))
            << (sse2Only ? "SSE2" : "AVX2 where the processor has it");
    }
  }
  DisableAvx2ForTest(false);
}

TEST_P(SrcAlphaPair, OpacityServesTheCompanionsAsTheConstantAlphaBlend) {
  const blittest::FormatPair p = GetParam();
  if (!IsCompanion(p.dst, p.src)) return;
  // Only the low 8 bits count, so 256 must act as 0 and 0x1FF as 255.
  for (int opacity : {0, 1, 16, 128, 254, 255, 256, 0x1FF}) {
    blittest::OperationExtras extras;
    extras.values[0] = opacity;
    EXPECT_TRUE(blittest::SweepAgainstReference(blit::BlendSrcAlphaOpacityBlt,
                                                blittest::ReferenceBlendRule(p.dst, p.src, opacity), p.dst, p.src,
                                                static_cast<std::uint32_t>(opacity) + 5, 30, extras))
        << "opacity " << opacity;
  }
  // At full opacity the result is the per-pixel alpha blend's.
  blittest::OperationExtras full;
  full.values[0] = 255;
  EXPECT_TRUE(blittest::SweepAgainstReference(blit::BlendSrcAlphaOpacityBlt, ReferenceSrcAlpha(p.dst, p.src), p.dst,
                                              p.src, 9, 30, full));
}

// Position does not matter to gtest: the parameterised test further down runs for these pairs too.
INSTANTIATE_TEST_SUITE_P(SrcAlpha, SrcAlphaPair, ::testing::ValuesIn(blittest::FormatPairsWhere(Served)),
                         blittest::FormatPairName);

// Every pair of alphas (source alpha across, destination alpha down) on a
// whole 256 x 256 frame, the way the rows in registers run: byte 0 of the
// source is the row and of the destination 0, so that every weight meets
// every distance; the other bytes vary.
TEST_P(SrcAlphaPair, EveryPairOfAlphasMatchesTheReference) {
  const blittest::FormatPair p = GetParam();
  // The loop writes d[3] and sweeps s[3] over 0-255, so it needs a four-byte destination and an
  // 8-bit source alpha.
  if (BytesPerPixel(p.dst) != 4 || IsA4(p.src)) return;
  blittest::TestSurface dst(p.dst, 256, 256, 0), src(p.src, 256, 256, 0);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      std::uint8_t* s = src.At(x, y);
      std::uint8_t* d = dst.At(x, y);
      s[0] = static_cast<std::uint8_t>(y), d[0] = 0;
      s[1] = static_cast<std::uint8_t>(x * 37 + y * 11), d[1] = static_cast<std::uint8_t>(x * 13 + y * 101);
      // 255 - x - y falls as low as -255; the cast keeps its low byte.
      s[2] = static_cast<std::uint8_t>(x * 5 + y * 71), d[2] = static_cast<std::uint8_t>(255 - x - y);
      s[3] = static_cast<std::uint8_t>(x), d[3] = static_cast<std::uint8_t>(y);
    }
  }
  for (const bool sse2Only : {false, true}) {
    DisableAvx2ForTest(sse2Only);
    EXPECT_TRUE(blittest::MatchesReference(blit::BlendSrcAlphaBlt, ReferenceSrcAlpha(p.dst, p.src), dst, src, {}))
        << (sse2Only ? "SSE2" : "AVX2 where the processor has it");
  }
  DisableAvx2ForTest(false);
}

class SrcAlpha : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildBlendTables(); }
};

TEST_F(SrcAlpha, Results) {
  EXPECT_TRUE(blittest::MatchesResultTable(blit::BlendSrcAlphaBlt, [](std::int32_t d, std::int32_t s) {
    return Served(d, s) ? kBlitDone : kBlitUnsupported;
  }));
  blittest::OperationExtras extras;
  extras.values[0] = 128;
  // Here equal alpha formats must be refused, although the per-pixel blend above serves them.
  EXPECT_TRUE(blittest::MatchesResultTable(
      blit::BlendSrcAlphaOpacityBlt,
      [](std::int32_t d, std::int32_t s) { return IsCompanion(d, s) ? kBlitDone : kBlitUnsupported; }, extras));
  EXPECT_EQ(GetBlitOperation(BlitOp::BlendSrcAlpha), &blit::BlendSrcAlphaBlt);
  EXPECT_EQ(GetBlitOperation(BlitOp::BlendSrcAlphaOpacity), &blit::BlendSrcAlphaOpacityBlt);
}

// One blend in raw pixel values, with `what` as the failure message. A 4-bit alpha sits at bits
// 16-19 of the raw value, an 8-bit alpha at bits 24-31.
struct OnePixel {
  const char* what;
  std::int32_t dst;
  std::int32_t src;
  std::uint32_t dstRaw;
  std::uint32_t srcRaw;
  std::uint32_t result;
};

TEST_F(SrcAlpha, WorkedPixels) {
  // For alpha 0 over alpha 100, dc = 100 * 255 / 255 = 100 is also the total, so the destination
  // weight is 255: the colour stays and the alpha jumps to 255. For alpha 0 over alpha 15, dc =
  // 240 * 240 / 255 = 225, and 225 >> 4 = 14.
  const OnePixel cases[] = {
      {"alpha 0 leaves the 565 pixel", PF_RGB565, PF_RGB565A4, 0x1234, 0x0000FFFF, 0x1234},
      {"alpha 15 copies the colour", PF_RGB565, PF_RGB565A4, 0x1234, 0x000FBEEF, 0xBEEF},
      {"alpha 8 of white onto black mixes 8/15", PF_RGB565, PF_RGB565A4, 0x0000, 0x0008FFFF, 0x8430},
      {"alpha 255 copies the bytes", PF_RGB888, PF_ARGB8888, 0x123456, 0xFFABCDEF, 0xABCDEF},
      {"alpha 0 changes nothing", PF_RGB888, PF_ARGB8888, 0x123456, 0x00ABCDEF, 0x123456},
      {"the fourth byte becomes 0 even at alpha 0", PF_XRGB8888, PF_ARGB8888, 0x77123456, 0x00ABCDEF, 0x00123456},
      {"both alphas 0 leave the pixel", PF_ARGB8888, PF_ARGB8888, 0x00123456, 0x00ABCDEF, 0x00123456},
      {"alpha 128 over alpha 0 gives the source, opaque", PF_ARGB8888, PF_ARGB8888, 0x00123456, 0x80ABCDEF,
       0xFFABCDEF},
      {"alpha 0 over alpha 100 keeps the colour, opaque", PF_ABGR8888, PF_ABGR8888, 0x64123456, 0x00ABCDEF,
       0xFF123456},
      {"alpha 0 over alpha 15 keeps the colour at alpha 14", PF_RGB565A4, PF_RGB565A4, 0x990F1234, 0x0000BEEF,
       0x990E1234},
      {"alpha 15 over anything gives the source", PF_RGB565A4, PF_RGB565A4, 0x00071234, 0x000FBEEF, 0x000FBEEF},
      {"alpha 0 over alpha 1 leaves alpha 0", PF_RGB555A4, PF_RGB555A4, 0x00011234, 0x00001111, 0x00001234},
      {"alpha 8 over alpha 8: alpha 11, levels 10 and 4", PF_RGB565A4, PF_RGB565A4, 0x00080000, 0x0008FFFF,
       0x000B0000u | 20u << 11 | 42u << 5 | 20u},
  };
  for (const OnePixel& c : cases) {
    EXPECT_EQ(blittest::BlitOnePixel(blit::BlendSrcAlphaBlt, c.dst, c.src, c.dstRaw, c.srcRaw), c.result) << c.what;
  }
  // With an opacity: full opacity equals the per-pixel blend, 0 keeps the
  // colour but still clears the fourth byte, an alpha surface is refused.
  blittest::OperationExtras extras;
  extras.values[0] = 255;
  EXPECT_EQ(blittest::BlitOnePixel(blit::BlendSrcAlphaOpacityBlt, PF_RGB565, PF_RGB565A4, 0x0000, 0x0008FFFF, extras),
            0x8430u);
  extras.values[0] = 0;
  // The source alpha of 255 has no say here; the opacity of 0 alone sets the weight.
  EXPECT_EQ(
      blittest::BlitOnePixel(blit::BlendSrcAlphaOpacityBlt, PF_XRGB8888, PF_ARGB8888, 0x77123456, 0xFFABCDEF, extras),
      0x00123456u);
  extras.values[0] = 128;
  // The refused pair must keep its destination pixel unchanged.
  EXPECT_EQ(blittest::BlitOnePixel(blit::BlendSrcAlphaOpacityBlt, PF_ARGB8888, PF_ARGB8888, 0x00123456, 0xFFABCDEF,
                                   extras, kBlitUnsupported),
            0x00123456u);
}

}  // namespace
