/*
 * Checks blit::BlendBlt and blit::BlendKeyedBlt against a slower statement of the same result: a
 * reference rule per format pair and alpha. One list of pairs feeds both the parameterised tests
 * and the table of expected return codes. Alpha travels to the blitters in values[0] of the extras
 * and the colour key in srcKey. The blend tables have to be built before a blend runs, which the
 * fixture does for its suite and the plain tests do for themselves.
 */
#include "blit/blend/blend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blit/core/blend_tables.h"
#include "blit/core/cpu_level.h"
#include "blit/testbench/harness.h"
#include "blit/testbench/reference_blend.h"

namespace {

using blittest::TestSurface;

// Both members have the same type, so a swapped initialiser compiles silently; the destination
// comes first throughout.
struct Pair {
  std::int32_t dst;
  std::int32_t src;
};

// Equal formats and the six alpha companions, (destination, source).
std::vector<Pair> BlendPairs() {
  std::vector<Pair> pairs;
  for (std::int32_t f : kPixelFormats) {
    // The palette format gets no reference comparison; its equal pair appears only in the result
    // table below.
    if (f != PF_PAL8) pairs.push_back({f, f});
  }
  for (std::int32_t f : {PF_RGB565, PF_RGB555, PF_RGB888, PF_BGR888, PF_XRGB8888, PF_XBGR8888}) {
    pairs.push_back({f, AlphaCompanion(f)});
  }
  return pairs;
}

bool IsBlendPair(std::int32_t d, std::int32_t s) {
  for (const Pair& p : BlendPairs()) {
    if (p.dst == d && p.src == s) return true;
  }
  return false;
}

// Both sides of the steps at 16, 128 and 240, the two ends of the byte range, and 256, which lies
// just past it.
constexpr int kAlphas[] = {0, 1, 15, 16, 127, 128, 239, 240, 254, 255, 256};

class BlendPair : public ::testing::TestWithParam<Pair> {
 protected:
  static void SetUpTestSuite() { BuildBlendTables(); }
};

TEST_P(BlendPair, MatchesTheReferenceForEveryAlpha) {
  const Pair p = GetParam();
  for (int alpha : kAlphas) {
    blittest::OperationExtras extras;
    extras.values[0] = alpha;
    // EXPECT lets the remaining alphas run after a mismatch, so one run shows every alpha that
    // differs.
    EXPECT_TRUE(blittest::SweepAgainstReference(blit::BlendBlt, blittest::ReferenceBlendRule(p.dst, p.src, alpha),
                                                p.dst, p.src, static_cast<std::uint32_t>(alpha) + 1, 40, extras))
        << "alpha " << alpha;
  }
}

TEST_P(BlendPair, KeyedSkipsTheKeyForEveryAlpha) {
  const Pair p = GetParam();
  std::uint32_t key = 0;
  const TestSurface src = blittest::KeyedTestSource(p.src, 5, &key);
  const TestSurface dst(p.dst, 23, 13, 6);
  for (int alpha : kAlphas) {
    blittest::OperationExtras extras;
    extras.values[0] = alpha;
    // The same key goes to the blitter and to the reference rule, so both leave the same source
    // pixels out.
    extras.srcKey = key;
    const blittest::PixelRule rule =
        blittest::ReferenceKeyedRule(blittest::ReferenceBlendRule(p.dst, p.src, alpha), p.src, key);
    for (const blittest::BlitCase& c :
         blittest::SweepCases(static_cast<std::uint32_t>(alpha) + 3, 40, Size{19, 11}, Size{23, 13})) {
      ASSERT_TRUE(blittest::MatchesReference(blit::BlendKeyedBlt, rule, dst, src, c, extras)) << "alpha " << alpha;
    }
  }
}

// Rows from one pixel to several register steps, about the multiples of
// each step (AVX2 steps, then SSE2 steps, then single pixels), on rows of an
// odd pitch too (pixels then start at every byte of a word), with AVX2 where
// the processor has it and in SSE2 alone.
TEST_P(BlendPair, RowsOfEveryWidthAboutTheRegisterSteps) {
  const Pair p = GetParam();
  for (const bool sse2Only : {false, true}) {
    DisableAvx2ForTest(sse2Only);
    for (const int width : {1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 97, 131}) {
      for (const int padBytes : {0, 5}) {
        // Source padding of 0 or 5 bytes meets destination padding of 3 or 8, so the two paddings
        // differ in each pass.
        const TestSurface src(p.src, width, 3, 7, padBytes), dst(p.dst, width, 3, 8, padBytes + 3);
        for (const int alpha : {1, 128, 200, 255}) {
          blittest::OperationExtras extras;
          extras.values[0] = alpha;
          ASSERT_TRUE(blittest::MatchesReference(blit::BlendBlt, blittest::ReferenceBlendRule(p.dst, p.src, alpha), dst,
                                                 src, {}, extras))
              << (sse2Only ? "SSE2" : "AVX2 where the processor has it") << " width " << width << " padding "
              << padBytes << " alpha " << alpha;
        }
      }
    }
  }
  // The loop ends with its SSE2-only pass, so AVX2 has to be enabled again for later tests.
  DisableAvx2ForTest(false);
}

INSTANTIATE_TEST_SUITE_P(Blend, BlendPair, ::testing::ValuesIn(BlendPairs()),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                           // GoogleTest needs unique names of letters, digits and underscores;
                           // naming both formats keeps the pairs apart.
                           return std::string(PixelFormatName(info.param.dst)) + "_from_" +
                                  PixelFormatName(info.param.src);
                         });

TEST(Blend, ResultOfEveryPair) {
  BuildBlendTables();
  const auto expected = [](std::int32_t d, std::int32_t s) {
    // The equality test adds the palette pair, which BlendPairs leaves out yet which must still
    // report kBlitDone.
    return IsBlendPair(d, s) || d == s ? kBlitDone : kBlitUnsupported;
  };
  blittest::OperationExtras extras;
  extras.values[0] = 128;
  EXPECT_TRUE(blittest::MatchesResultTable(blit::BlendBlt, expected, extras));
  EXPECT_TRUE(blittest::MatchesResultTable(blit::BlendKeyedBlt, expected, extras));
  // Ties the operation lookup to the very functions tested above.
  EXPECT_EQ(GetBlitOperation(BlitOp::Blend), &blit::BlendBlt);
  EXPECT_EQ(GetBlitOperation(BlitOp::BlendKeyed), &blit::BlendKeyedBlt);
}

std::uint32_t BlendOne(std::int32_t dst, std::int32_t src, std::uint32_t dstRaw, std::uint32_t srcRaw, int alpha) {
  BuildBlendTables();
  blittest::OperationExtras extras;
  extras.values[0] = alpha;
  return blittest::BlitOnePixel(blit::BlendBlt, dst, src, dstRaw, srcRaw, extras);
}

TEST(Blend, WorkedExamples) {
  // Alpha 0 keeps colours but still writes the fourth byte.
  EXPECT_EQ(BlendOne(PF_XRGB8888, PF_XRGB8888, 0x7F123456, 0x00654321, 0), 0x00123456u);
  EXPECT_EQ(BlendOne(PF_ARGB8888, PF_ARGB8888, 0x00123456, 0xFF654321, 0), 0xFF123456u);
  EXPECT_EQ(BlendOne(PF_RGB888, PF_RGB888, 0x123456, 0x654321, 255), 0x654321u);
  EXPECT_EQ(BlendOne(PF_RGB565, PF_RGB565, 0x0000, 0xFFFF, 255), 0xFFFFu);
  // White over black at half alpha: 0x8430 is red 16, green 33 and blue 16.
  EXPECT_EQ(BlendOne(PF_RGB565, PF_RGB565, 0x0000, 0xFFFF, 128), 0x8430u);
  EXPECT_EQ(BlendOne(PF_RGB565, PF_RGB565, 0x0000, 0xFFFF, 15), 0x0000u);
  // An alpha of 256 leaves the destination as it was, just as 15 does here.
  EXPECT_EQ(BlendOne(PF_RGB565, PF_RGB565, 0x0000, 0xFFFF, 256), 0x0000u);
  // An opaque 4-bit source at alpha 128 blends at level 7.
  EXPECT_EQ(BlendOne(PF_RGB565, PF_RGB565A4, 0x0000, 0x000FFFFF, 128), g_Level565Table[7][0xFFFF]);
  // Byte for byte the same in either channel order.
  EXPECT_EQ(BlendOne(PF_BGR888, PF_BGR888, 0x102030, 0xF0E0D0, 77),
            BlendOne(PF_RGB888, PF_RGB888, 0x102030, 0xF0E0D0, 77));
}

}  // namespace
