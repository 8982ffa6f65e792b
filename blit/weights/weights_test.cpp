/*
 * Checks the two-weight blend in three ways: swept against a reference that computes each rule
 * without the blend tables, against single pixels worked out by hand, and by the result codes for
 * served and refused format pairs. ReferenceWeights turns a format pair and a weight pair into a
 * per-pixel rule, which the harness compares with the real blit. Both fixtures build the blend
 * tables first, because the code under test reads them.
 */
#include "blit/weights/weights.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blit/core/blend_tables.h"
#include "blit/testbench/harness.h"
#include "blit/testbench/reference_blend.h"

namespace {

using blittest::Mul;

bool IsA4(std::int32_t f) { return f == PF_RGB565A4 || f == PF_RGB555A4; }
bool IsA8(std::int32_t f) { return f == PF_ARGB8888 || f == PF_ABGR8888; }
bool IsWordFormat(std::int32_t f) { return f == PF_RGB565 || f == PF_RGB555; }

// The colour word of a 16-bit pixel.
std::uint32_t Word(const std::uint8_t* p) { return blittest::ReadRaw(PF_RGB565, p); }
// Writes the colour word alone; for the 4-bit-alpha formats the upper two bytes, alpha included,
// stay as they were.
void SetWord(std::uint8_t* p, std::uint32_t w) { blittest::WriteRaw(PF_RGB565, w, p); }

// Each product is rounded down before the sum, and the cast wraps the sum: 200 onto 100 at (128,
// 127) is 100 + 49 = 149, not 150.
void Weigh3(std::uint8_t* d, const std::uint8_t* s, int ws, int wd) {
  for (int i = 0; i < 3; ++i) d[i] = static_cast<std::uint8_t>(Mul(ws, s[i]) + Mul(wd, d[i]));
}

// The two-weight blend written from its rules, arithmetic computed directly.
blittest::PixelRule ReferenceWeights(std::int32_t dst, std::int32_t src, int wSrc, int wDst) {
  // Masked as the worker does it, so that the raw weights of the table can be passed in unchanged.
  const int ws = wSrc & 0xFF, wd = wDst & 0xFF;
  return [=](std::uint8_t* d, const std::uint8_t* s) {
    // The levels run 0..15, and the two words are added whole. White onto black at 128 and 127
    // takes levels 8 and 7: the channels are 31 * 8 / 15 = 16 and 63 * 8 / 15 = 33, which pack to
    // 0x8430.
    if (dst == src && IsWordFormat(dst)) {
      SetWord(d, blittest::ReferenceLevelWord(dst, Word(s), ws >> 4) +
                     blittest::ReferenceLevelWord(dst, Word(d), wd >> 4));
    } else if (dst == src && IsA4(dst)) {
      // The alpha is the low nibble of byte 2, and 16 times it reaches only 240. Opaque white at
      // weight 255 therefore loses a little: 240 * 248 / 255 = 233, and 233 >> 3 gives 29 instead
      // of 31.
      const int ews = Mul(16 * (s[2] & 15), ws), ewd = Mul(16 * (d[2] & 15), wd);
      const blittest::Rgba sc = blittest::Decode(src, s), dc = blittest::Decode(dst, d);
      // Each channel wraps in its own 8 bits before it is narrowed, so unlike the plain 16-bit
      // formats nothing carries into a neighbour.
      const int r = (Mul(ews, sc.r) + Mul(ewd, dc.r)) & 0xFF, g = (Mul(ews, sc.g) + Mul(ewd, dc.g)) & 0xFF,
                b = (Mul(ews, sc.b) + Mul(ewd, dc.b)) & 0xFF;
      const int word565 = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3, word555 = (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
      SetWord(d, dst == PF_RGB565A4 ? word565 : word555);
    } else if (dst == src && IsA8(dst)) {
      // Both weights are scaled before byte 3 is overwritten; the destination's old alpha still
      // counts in the blend.
      Weigh3(d, s, Mul(s[3], ws), Mul(d[3], wd));
      d[3] = 255;
    } else if (dst == src) {
      Weigh3(d, s, ws, wd);
      // Only four-byte formats have a byte 3 to clear; in a 24-bit format d[3] would belong to the
      // next pixel.
      if (BytesPerPixel(dst) == 4) d[3] = 0;
    } else if (IsA4(src)) {
      // One division by 255 equals the blend's scaling by 16 times the alpha followed by >> 4. At
      // weight 128 and alpha 15 the level is 1920 / 255 = 7, where equal formats would take 128 >>
      // 4 = 8.
      SetWord(d, blittest::ReferenceLevelWord(dst, Word(s), ws * (s[2] & 15) / 255) +
                     blittest::ReferenceLevelWord(dst, Word(d), wd / 17));
    } else {
      // The destination has no alpha here, so its weight is used as given.
      Weigh3(d, s, Mul(s[3], ws), wd);
      if (BytesPerPixel(dst) == 4) d[3] = 0;
    }
  };
}

// Names the served pairs through AlphaCompanion rather than through the worker tables, so a pair
// missing from those tables fails a test instead of dropping out of the sweep.
bool Served(std::int32_t dst, std::int32_t src) {
  if (dst == src) return dst != PF_PAL8 && BytesPerPixel(dst) != 0;
  return dst != PF_PAL8 && IsAlphaFormat(src) && AlphaCompanion(dst) == src;
}

// The weights as a caller passes them, not yet cut to 8 bits.
struct WeightPair {
  int ws;
  int wd;
};

// Ordinary mixes, the corners, 16/17 (the two destination level rules part),
// sums above 255 (wrapping), weights beyond 8 bits, and the source alone at a
// level between the ends (the fade's one-pass form).
constexpr WeightPair kWeights[] = {{255, 0},   {0, 255},   {0, 0},     {128, 127},     {200, 16}, {100, 17},
                                   {255, 255}, {240, 64},  {0x1FF, 0}, {0x100, 0x1FF}, {-1, 3},   {136, 0}};

class WeightsPair : public ::testing::TestWithParam<blittest::FormatPair> {
 protected:
  static void SetUpTestSuite() { BuildBlendTables(); }
};

// EXPECT lets the loop go on, so one run names each weight pair that fails.
TEST_P(WeightsPair, MatchesTheReferenceForEveryWeightPair) {
  const blittest::FormatPair p = GetParam();
  for (const WeightPair& w : kWeights) {
    blittest::OperationExtras extras;
    extras.values[0] = w.ws, extras.values[1] = w.wd;
    EXPECT_TRUE(blittest::SweepAgainstReference(blit::BlendWeightsBlt, ReferenceWeights(p.dst, p.src, w.ws, w.wd),
                                                p.dst, p.src, static_cast<std::uint32_t>(w.ws + 3 * w.wd) & 0xFFF, 30,
                                                extras))
        << w.ws << " " << w.wd;
  }
}

TEST_P(WeightsPair, KeyedSkipsTheKey) {
  const blittest::FormatPair p = GetParam();
  // KeyedTestSource fills in the key, so the source has to be made before the extras and the rule
  // that use it.
  std::uint32_t key = 0;
  const blittest::TestSurface src = blittest::KeyedTestSource(p.src, 5, &key);
  // Both surfaces are const: every weight pair and case starts from the same pixels.
  const blittest::TestSurface dst(p.dst, 23, 13, 6);
  for (const WeightPair& w : kWeights) {
    blittest::OperationExtras extras;
    extras.values[0] = w.ws, extras.values[1] = w.wd;
    extras.srcKey = key;
    const blittest::PixelRule rule =
        blittest::ReferenceKeyedRule(ReferenceWeights(p.dst, p.src, w.ws, w.wd), p.src, key);
    // The second size has to repeat the dimensions given to dst above.
    for (const blittest::BlitCase& c :
         blittest::SweepCases(static_cast<std::uint32_t>(w.ws) + 7, 30, Size{19, 11}, Size{23, 13})) {
      ASSERT_TRUE(blittest::MatchesReference(blit::BlendWeightsKeyedBlt, rule, dst, src, c, extras))
          << w.ws << " " << w.wd;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Weights, WeightsPair, ::testing::ValuesIn(blittest::FormatPairsWhere(Served)),
                         blittest::FormatPairName);

class Weights : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildBlendTables(); }
};

TEST_F(Weights, Results) {
  // An equal pair counts as done even where Served says no: PF_PAL8 onto itself has no worker, yet
  // it is no error.
  const auto expected = [](std::int32_t d, std::int32_t s) {
    return Served(d, s) || d == s ? kBlitDone : kBlitUnsupported;
  };
  blittest::OperationExtras extras;
  extras.values[0] = 128, extras.values[1] = 127;
  EXPECT_TRUE(blittest::MatchesResultTable(blit::BlendWeightsBlt, expected, extras));
  EXPECT_TRUE(blittest::MatchesResultTable(blit::BlendWeightsKeyedBlt, expected, extras));
  // Passes only if the static registration objects have run and each code leads to its own entry
  // point.
  EXPECT_EQ(GetBlitOperation(BlitOp::BlendWeights), &blit::BlendWeightsBlt);
  EXPECT_EQ(GetBlitOperation(BlitOp::BlendWeightsKeyed), &blit::BlendWeightsKeyedBlt);
}

// A pixel is written as a number with byte 0 lowest, so the top two digits of a 32-bit value are
// byte 3.
struct OnePixel {
  const char* what;
  std::int32_t dst;
  std::int32_t src;
  int ws;
  int wd;
  std::uint32_t dstRaw;
  std::uint32_t srcRaw;
  std::uint32_t result;
};

// These results are worked out by hand and do not pass through ReferenceWeights, so a mistake
// shared by the blend and the reference still shows. For example, white at level 1 is 31 / 15 = 2,
// 63 / 15 = 4 and 2, packed as 0x1082.
TEST_F(Weights, WorkedPixels) {
  const OnePixel cases[] = {
      {"(255, 0) copies", PF_RGB888, PF_RGB888, 255, 0, 0x123456, 0xABCDEF, 0xABCDEF},
      {"(0, 255) keeps", PF_RGB888, PF_RGB888, 0, 255, 0x123456, 0xABCDEF, 0x123456},
      {"(0, 255) on XRGB clears only byte 3", PF_XRGB8888, PF_XRGB8888, 0, 255, 0x77123456, 0x00ABCDEF, 0x00123456},
      {"200 onto 100 at (128, 127): 100 + 49", PF_RGB888, PF_RGB888, 128, 127, 0x000064, 0x0000C8, 0x000095},
      {"192 onto 192 at (255, 255) wraps to 128", PF_RGB888, PF_RGB888, 255, 255, 0x0000C0, 0x0000C0, 0x000080},
      {"white onto black at levels 8 and 7", PF_RGB565, PF_RGB565, 128, 127, 0x0000, 0xFFFF, 0x8430},
      {"wDst 16 is level 1 on equal formats", PF_RGB565, PF_RGB565, 0, 16, 0xFFFF, 0x0000, 0x1082},
      {"wDst 16 is level 0 on the companions", PF_RGB565, PF_RGB565A4, 0, 16, 0xFFFF, 0x00000000, 0x0000},
      {"wDst 17 is level 1 on the companions", PF_RGB565, PF_RGB565A4, 0, 17, 0xFFFF, 0x00000000, 0x1082},
      {"source alpha 15 at wSrc 255 copies", PF_RGB565, PF_RGB565A4, 255, 0, 0x1234, 0x000FBEEF, 0xBEEF},
      {"source alpha 0 contributes nothing", PF_RGB565, PF_RGB565A4, 255, 0, 0x1234, 0x0000BEEF, 0x0000},
      {"4-bit-alpha white at weight 240: 29, 59, 29", PF_RGB565A4, PF_RGB565A4, 255, 0, 0xAA050000, 0x000FFFFF,
       0xAA050000u | 29u << 11 | 59u << 5 | 29u},
      {"both alphas 0: black and opaque", PF_ARGB8888, PF_ARGB8888, 255, 255, 0x00123456, 0x00ABCDEF, 0xFF000000},
      {"a wSrc of 0x1FF acts as 255", PF_RGB888, PF_RGB888, 0x1FF, 0, 0x123456, 0xABCDEF, 0xABCDEF},
  };
  for (const OnePixel& c : cases) {
    blittest::OperationExtras extras;
    extras.values[0] = c.ws, extras.values[1] = c.wd;
    EXPECT_EQ(blittest::BlitOnePixel(blit::BlendWeightsBlt, c.dst, c.src, c.dstRaw, c.srcRaw, extras), c.result)
        << c.what;
  }
}

TEST_F(Weights, KeyedLeavesTheWholeDestinationPixel) {
  blittest::OperationExtras extras;
  // At full source weight a missed key cannot hide: a blended pixel would end with byte 3 at 0xFF
  // on ARGB or 0 on XRGB, not 0x12.
  extras.values[0] = 255;
  extras.srcKey = 0x00ABCDEF;
  // The colour bytes match: skipped whatever the source alpha; alpha and byte 3 stay.
  EXPECT_EQ(blittest::BlitOnePixel(blit::BlendWeightsKeyedBlt, PF_ARGB8888, PF_ARGB8888, 0x12345678, 0x7FABCDEF,
                                   extras),
            0x12345678u);
  EXPECT_EQ(blittest::BlitOnePixel(blit::BlendWeightsKeyedBlt, PF_XRGB8888, PF_ARGB8888, 0x12345678, 0x7FABCDEF,
                                   extras),
            0x12345678u);
  // A padded source compares all 32 bits: a set fourth byte is no key.
  EXPECT_EQ(blittest::BlitOnePixel(blit::BlendWeightsKeyedBlt, PF_XRGB8888, PF_XRGB8888, 0x12345678, 0x01ABCDEF,
                                   extras),
            0x00ABCDEFu);
}

}  // namespace
