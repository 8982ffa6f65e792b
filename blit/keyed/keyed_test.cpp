/*
 * Checks KeyedBlt by comparing it with a reference conversion that skips key pixels, for each
 * supported pair of formats and for the different row loops KeyedRow can choose. Sources come with
 * scattered key pixels and with runs of them, since the vector loops treat groups that are all
 * key, partly key or free of it differently. Separate tests cover the result code of format pairs
 * and the exact bits that take part in the key comparison.
 */
#include "blit/keyed/keyed.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "blit/core/cpu_level.h"
#include "blit/testbench/harness.h"
#include "blit/testbench/reference_blend.h"
#include "blit/testbench/reference_ops.h"

namespace {

using blittest::TestSurface;

struct Pair {
  std::int32_t dst;
  std::int32_t src;
};

// The supported pairs, (destination, source).
const std::vector<Pair> kKeyedPairs = {
    {PF_RGB565, PF_RGB565},       {PF_RGB555, PF_RGB555},       {PF_RGB888, PF_RGB888},
    {PF_BGR888, PF_BGR888},       {PF_XRGB8888, PF_XRGB8888},   {PF_XBGR8888, PF_XBGR8888},
    {PF_RGB565A4, PF_RGB565A4},   {PF_RGB555A4, PF_RGB555A4},   {PF_ARGB8888, PF_ARGB8888},
    {PF_ABGR8888, PF_ABGR8888},   {PF_RGB565, PF_RGB565A4},     {PF_RGB555, PF_RGB555A4},
    {PF_RGB888, PF_ARGB8888},     {PF_BGR888, PF_ABGR8888},     {PF_XRGB8888, PF_ARGB8888},
    {PF_XBGR8888, PF_ABGR8888},   {PF_RGB565A4, PF_RGB565},     {PF_RGB555A4, PF_RGB555},
    {PF_ARGB8888, PF_RGB888},     {PF_ARGB8888, PF_BGR888},     {PF_ARGB8888, PF_XRGB8888},
    {PF_ARGB8888, PF_XBGR8888},   {PF_ABGR8888, PF_RGB888},     {PF_ABGR8888, PF_BGR888},
    {PF_ABGR8888, PF_XRGB8888},   {PF_ABGR8888, PF_XBGR8888},
};

bool IsKeyedPair(std::int32_t d, std::int32_t s) {
  for (const Pair& p : kKeyedPairs) {
    if (p.dst == d && p.src == s) return true;
  }
  return false;
}

class KeyedPair : public ::testing::TestWithParam<Pair> {};

// The keyed source of the sweeps with its pixels instead keyed in runs of
// five along the rows, so that whole groups of pixels are the key or none is.
TestSurface KeyRuns(std::int32_t format, std::uint32_t seed, std::uint32_t key, Size size = Size{19, 11}) {
  TestSurface src(format, size.width, size.height, seed);
  const std::uint32_t bits = blittest::KeyBits(format);
  for (int y = 0; y < src.Height(); ++y) {
    for (int x = 0; x < src.Width(); ++x) {
      // Runs alternate along a row and swap from one row to the next: row 0 keys pixels 0 to 4 and
      // 10 to 14, row 1 keys 5 to 9 and 15 onwards. Pixels 0 to 3 of row 0 are thus a whole group
      // of key pixels, and 4 to 7 a mixed one. Bits outside the key comparison keep their seeded
      // values, so the match has to ignore them.
      if ((x / 5 + y) % 2 == 0) src.SetRaw(x, y, (src.Raw(x, y) & ~bits) | key);
    }
  }
  return src;
}

// With the widest registers, without the byte-masked stores, and with plain
// registers; on short rows and on rows long enough for whole vectors.
TEST_P(KeyedPair, SkipsTheKeyOverTheSweep) {
  const Pair p = GetParam();
  // The passes step down through KeyedRow's choices: masked stores, then byte shuffles, then
  // neither. A processor lacking a feature simply repeats a narrower pass.
  for (int narrowed = 0; narrowed <= 2; ++narrowed) {
    DisableAvx512BwForTest(narrowed >= 1);
    DisableByteShuffleForTest(narrowed >= 2);
    for (std::uint32_t seed : {1u, 2u}) {
      std::uint32_t key = 0;
      // This call also supplies the key, so it must come before the extras and the rule, which
      // copy the value.
      const TestSurface scattered = blittest::KeyedTestSource(p.src, seed * 2 + 2, &key);
      const TestSurface dst(p.dst, 23, 13, seed * 2 + 1);
      blittest::OperationExtras extras;
      extras.srcKey = key;
      const blittest::PixelRule rule =
          blittest::ReferenceKeyedRule(blittest::ReferenceConvert(p.dst, p.src), p.src, key);
      for (const TestSurface& src : {scattered, KeyRuns(p.src, seed, key)}) {
        for (const blittest::BlitCase& c : blittest::SweepCases(seed, 150, Size{19, 11}, Size{23, 13})) {
          ASSERT_TRUE(blittest::MatchesReference(blit::KeyedBlt, rule, dst, src, c, extras)) << narrowed;
        }
      }
      const TestSurface wideDst(p.dst, 75, 5, seed * 2 + 1);
      // An unscaled row of 71 pixels holds two steps of 32 or four of 16, with 7 pixels left for
      // the masked tail; the 19-pixel source never fills a step of 32.
      const TestSurface wideSrc = KeyRuns(p.src, seed, key, Size{71, 4});
      for (const blittest::BlitCase& c : blittest::SweepCases(seed, 60, Size{71, 4}, Size{75, 5})) {
        ASSERT_TRUE(blittest::MatchesReference(blit::KeyedBlt, rule, wideDst, wideSrc, c, extras)) << narrowed;
      }
    }
  }
  // The switches outlast this test, so they are put back for the tests that follow.
  DisableAvx512BwForTest(false);
  DisableByteShuffleForTest(false);
}

INSTANTIATE_TEST_SUITE_P(Keyed, KeyedPair, ::testing::ValuesIn(kKeyedPairs),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                           // GoogleTest needs a unique name for each parameter; naming both
                           // formats gives one, as no pair is listed twice.
                           return std::string(PixelFormatName(info.param.dst)) + "_from_" +
                                  PixelFormatName(info.param.src);
                         });

TEST(Keyed, ResultOfEveryPair) {
  EXPECT_TRUE(blittest::MatchesResultTable(blit::KeyedBlt, [](std::int32_t d, std::int32_t s) {
    // The d == s term admits PF_PAL8 onto itself, which draws nothing yet reports success; the
    // other equal pairs are already in the list.
    return IsKeyedPair(d, s) || d == s ? kBlitDone : kBlitUnsupported;
  }));
  EXPECT_EQ(GetBlitOperation(BlitOp::BltKeyed), &blit::KeyedBlt);
}

// The destination starts as 0xDD bytes, so a skipped pixel reads back as that pattern cut to its
// size, 0xDDDD for a 16-bit format.
std::uint32_t KeyOne(std::int32_t dst, std::int32_t src, std::uint32_t srcRaw, std::uint32_t key) {
  blittest::OperationExtras extras;
  extras.srcKey = key;
  return blittest::BlitOnePixel(blit::KeyedBlt, dst, src, 0xDDDDDDDD, srcRaw, extras);
}

TEST(Keyed, KeyWidthPerFormat) {
  // Alpha is never compared; a colour that is not the key is drawn opaque.
  EXPECT_EQ(KeyOne(PF_RGB565, PF_RGB565A4, 0x00001234, 0x1234), 0xDDDDu);
  EXPECT_EQ(KeyOne(PF_RGB565, PF_RGB565A4, 0x00001235, 0x1234), 0x1235u);
  EXPECT_EQ(KeyOne(PF_ARGB8888, PF_ARGB8888, 0x00123456, 0x123456), 0xDDDDDDDDu);
  // The source differs from the key in its lowest bit and is drawn; its alpha 0x7F does not reach
  // the padding byte, which becomes 0.
  EXPECT_EQ(KeyOne(PF_XRGB8888, PF_ARGB8888, 0x7F123457, 0x123456), 0x00123457u);
  // The padded formats compare their top byte too.
  EXPECT_EQ(KeyOne(PF_XRGB8888, PF_XRGB8888, 0x01123456, 0x123456), 0x01123456u);
  // The top byte 0x01 alone makes this differ from the key. Red and blue then change places and
  // alpha becomes 255.
  EXPECT_EQ(KeyOne(PF_ARGB8888, PF_XBGR8888, 0x01123456, 0x123456), 0xFF563412u);
  EXPECT_EQ(KeyOne(PF_ARGB8888, PF_XBGR8888, 0x00123456, 0x123456), 0xDDDDDDDDu);
  // RGB555 includes bit 15 in the key test and keeps it towards RGB555A4.
  EXPECT_EQ(KeyOne(PF_RGB555A4, PF_RGB555, 0x9234, 0x1234), 0xDD0F9234u);
  // Bit 15 makes 0x9234 differ from the key, so the pixel is drawn; RGB555 then drops that bit,
  // and the stored word equals the key.
  EXPECT_EQ(KeyOne(PF_RGB555, PF_RGB555A4, 0x00059234, 0x1234), 0x1234u);
  // Red is the low byte of a raw BGR888 value, so 0x03 moves to the top of the ARGB colour, while
  // ABGR below keeps the order.
  EXPECT_EQ(KeyOne(PF_ARGB8888, PF_BGR888, 0x010203, 0), 0xFF030201u);
  EXPECT_EQ(KeyOne(PF_ABGR8888, PF_BGR888, 0x010203, 0), 0xFF010203u);
}

}  // namespace
