/*
 * Checks the per-pixel blend arithmetic against formulas recomputed with plain integer division
 * and against results worked out by hand. The lookup tables are compared exhaustively, and the
 * packers, level and weight helpers and pixel operations are then probed at chosen values, mostly
 * ends and rounding edges. The pixel operations rewrite the destination in place, so a buffer used
 * twice carries its first result into the second call.
 */
#include "blit/blend/blend_pixels.h"
#include "blit/core/mix_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "blit/testbench/reference.h"

namespace {

// Builds the global blend tables once, before the first test of the suite; the tests only read
// them afterwards, so their order does not matter.
class BlendArithmetic : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildBlendTables(); }
};

// Every entry of the five tables against its formula.
TEST_F(BlendArithmetic, TablesHoldTheirFormulasEverywhere) {
  for (int a = 0; a < 256; ++a) {
    for (int c = 0; c < 256; ++c) {
      ASSERT_EQ(g_MulTable[a][c], a * c / 255) << a << " " << c;
      ASSERT_EQ(g_MulInvTable[a][c], c * (255 - a) / 255) << a << " " << c;
    }
    // Differences run from -255 to 255, beyond a signed byte: -255 at weight 255 is held as 1.
    // That suffices because the blend cuts its sum to a byte as well.
    for (int d = -255; d <= 255; ++d) {
      const int magnitude = a * std::abs(d) / 255;
      // Held as a two's-complement byte: compared modulo 256.
      ASSERT_EQ(static_cast<std::uint8_t>(MulSigned(a, d)), static_cast<std::uint8_t>(d < 0 ? -magnitude : magnitude))
          << a << " " << d;
    }
  }
  for (int l = 0; l < 16; ++l) {
    for (int p = 0; p < 65536; ++p) {
      const int r5 = p >> 11, g6 = (p >> 5) & 63, b5 = p & 31;
      ASSERT_EQ(g_Level565Table[l][p], (r5 * l / 15) << 11 | (g6 * l / 15) << 5 | b5 * l / 15) << l << " " << p;
      const int r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
      ASSERT_EQ(g_Level555Table[l][p], (r * l / 15) << 10 | (g * l / 15) << 5 | b * l / 15) << l << " " << p;
    }
  }
}

TEST_F(BlendArithmetic, Packers) {
  EXPECT_EQ(blit::PackRgb565(255, 255, 255), 0xFFFF);
  EXPECT_EQ(blit::PackRgb565(128, 128, 128), 0x8410);
  // Packing drops the low bits without rounding, so the largest values below one channel step give
  // 0.
  EXPECT_EQ(blit::PackRgb565(7, 3, 7), 0);
  EXPECT_EQ(blit::PackRgb555(128, 128, 128), 0x4210);
  EXPECT_EQ(blit::PackRgb555(255, 255, 255), 0x7FFF);
}

TEST_F(BlendArithmetic, Levels) {
  // The combined level for an opaque 4-bit source, and the constant-alpha level.
  EXPECT_EQ(blit::LevelOfAlphaA4(15, 15), 0u);
  // 128 * 240 / 255 is 120, and 120 >> 4 is 7.
  EXPECT_EQ(blit::LevelOfAlphaA4(128, 15), 7u);
  EXPECT_EQ(blit::LevelOfAlphaA4(240, 15), 14u);
  EXPECT_EQ(blit::LevelOfAlphaA4(255, 15), 15u);
  EXPECT_EQ(blit::LevelOfAlpha(16), 1u);
  EXPECT_EQ(blit::LevelOfAlpha(128), 8u);
  // Only the low 8 bits of a constant alpha count, so 256 acts as 0.
  EXPECT_EQ(blit::LevelOfAlpha(256), 0u);
  // The expanded weight of an opaque 4-bit source.
  EXPECT_EQ(blit::WeightOf(16 * 15, 255), 240u);
  EXPECT_EQ(blit::WeightOf(16 * 15, 128), 120u);
}

std::uint16_t Word(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

TEST_F(BlendArithmetic, LevelBlendOfWords) {
  std::uint8_t d[2] = {0x00, 0x00}, s[2] = {0xFF, 0xFF};
  blit::BlendPixelLevel565(d, s, 128);  // level 8, white onto black
  // Red and blue are 31 * 8 / 15 = 16 and green is 63 * 8 / 15 = 33, which pack to 0x8430.
  EXPECT_EQ(Word(d), 0x8430);
  std::uint8_t same[2] = {0xFF, 0xFF};
  blit::BlendPixelLevel565(same, s, 128);  // equal words stay
  EXPECT_EQ(Word(same), 0xFFFF);
  std::uint8_t d2[2] = {0x34, 0x12};
  blit::BlendPixelLevel565(d2, s, 255);
  EXPECT_EQ(Word(d2), 0xFFFF);
  std::uint8_t d3[2] = {0x34, 0x92};
  blit::BlendPixelLevel555(d3, s, 15);  // level 0: the destination, bit 15 cleared
  EXPECT_EQ(Word(d3), 0x1234);
  // A 4-bit source always rewrites, even at alpha 0.
  std::uint8_t d4[2] = {0x34, 0x92}, s4[4] = {0x00, 0x00, 0, 0};
  blit::BlendPixel555A4(d4, s4);
  EXPECT_EQ(Word(d4), 0x1234);
}

TEST_F(BlendArithmetic, DifferenceBlendStaysBetweenItsEnds) {
  for (int w = 0; w < 256; w += 3) {
    for (int dv = 0; dv < 256; dv += 5) {
      for (int sv = 0; sv < 256; sv += 7) {
        std::uint8_t d[3] = {static_cast<std::uint8_t>(dv), 0, 0}, s[3] = {static_cast<std::uint8_t>(sv), 0, 0};
        blit::BlendPixel24(d, s, static_cast<std::uint32_t>(w));
        ASSERT_GE(d[0], std::min(dv, sv));
        ASSERT_LE(d[0], std::max(dv, sv));
      }
    }
  }
  std::uint8_t d[4] = {10, 10, 10, 77}, s[4] = {13, 7, 10, 0};
  // A difference of 3 at weight 100 moves 300 / 255 = 1 step, in either direction; the pad byte is
  // cleared whatever it held.
  blit::BlendPixel24ClearPad(d, s, 100);
  EXPECT_EQ(d[0], 11);
  EXPECT_EQ(d[1], 9);
  EXPECT_EQ(d[3], 0);
}

TEST_F(BlendArithmetic, KeyedPixelOperations) {
  std::uint8_t d[3] = {1, 2, 3}, s[4] = {9, 9, 9, 255};
  // The key is compared with the three colour bytes alone, so the source's alpha of 255 does not
  // prevent the match.
  blit::BlendPixelA8Keyed(blit::BlendKeyOp{0x090909, 255}, d, s);
  EXPECT_EQ(d[0], 1);
  blit::BlendPixelA8Keyed(blit::BlendKeyOp{0x090908, 255}, d, s);
  EXPECT_EQ(d[0], 9);
  std::uint8_t w[2] = {0, 0}, a4[4] = {0xFF, 0xFF, 15, 0};
  blit::BlendPixel565A4Keyed(blit::BlendKeyedParams{0xFFFF, 255}, w, a4);
  EXPECT_EQ(Word(w), 0);
  blit::BlendPixel565A4Keyed(blit::BlendKeyedParams{0x0000, 255}, w, a4);
  EXPECT_EQ(Word(w), 0xFFFF);
}

TEST_F(BlendArithmetic, OverFourBit) {
  // Pixels are copied as whole words, so the expected values assume little-endian order: colour in
  // the low half, alpha in byte 2, and byte 3 left alone.
  auto over = [](std::uint32_t dst, std::uint32_t src) {
    std::uint8_t d[4], s[4];
    std::memcpy(d, &dst, 4), std::memcpy(s, &src, 4);
    blit::BlendPixelOver565A4(d, s);
    std::uint32_t r;
    std::memcpy(&r, d, 4);
    return r;
  };
  EXPECT_EQ(over(0xAA0F1234, 0x00005678), 0xAA0E1234u);  // transparent source: alpha 15 -> 14
  // 16 * 240 / 255 leaves 15, which shifts down to alpha 0; the total is not zero, so the colour
  // is still rewritten, at full destination level.
  EXPECT_EQ(over(0x00011234, 0x00005678), 0x00001234u);  // over alpha 1: alpha 0
  EXPECT_EQ(over(0x00071234, 0x000F5678), 0x000F5678u);  // an opaque source wins
  EXPECT_EQ(over(0x00001234, 0x00005678), 0x00001234u);  // both transparent: unchanged
  // Alpha 8 over alpha 8: alpha 11, levels 10 (source) and 4 (destination).
  const std::uint32_t expected = g_Level565Table[10][0xFFFF] + g_Level565Table[4][0x0000];
  // The destination keeps 128 * 112 / 255 = 56, for a total of 184: 184 >> 4 is 11, 15 * 128 / 184
  // is 10 and 15 * 56 / 184 is 4.
  EXPECT_EQ(over(0x00080000, 0x0008FFFF), 0x000B0000u | expected);
}

TEST_F(BlendArithmetic, OverEightBit) {
  std::uint8_t d[4] = {0, 0, 0, 255}, s[4] = {255, 255, 255, 128};
  blit::BlendPixelOver8888(d, s);  // weights 128 and 127
  EXPECT_EQ(d[0], 128);
  EXPECT_EQ(d[3], 255);
  std::uint8_t d2[4] = {5, 6, 7, 1}, s2[4] = {50, 60, 70, 1};
  // The destination's share, 1 * 254 / 255, truncates to 0, so the source gets the whole weight of
  // 255.
  blit::BlendPixelOver8888(d2, s2);  // the source colour, opaque
  EXPECT_EQ(d2[0], 50);
  EXPECT_EQ(d2[2], 70);
  EXPECT_EQ(d2[3], 255);
  std::uint8_t d3[4] = {5, 6, 7, 0}, s3[4] = {50, 60, 70, 0};
  // With both alphas 0 the total is 0, and the early return avoids the division and leaves all
  // four bytes as they were.
  blit::BlendPixelOver8888(d3, s3);
  EXPECT_EQ(d3[0], 5);
  EXPECT_EQ(d3[3], 0);
  std::uint8_t d4[4] = {5, 6, 7, 100}, s4[4] = {50, 60, 70, 0};
  blit::BlendPixelOver8888(d4, s4);  // the destination colour, made opaque
  EXPECT_EQ(d4[0], 5);
  EXPECT_EQ(d4[3], 255);
}

}  // namespace
