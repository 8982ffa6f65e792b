/*
 * Tests BlendPatternBlt against a second implementation, against pixels worked out by hand and for
 * its result codes. MatchesReference draws one case twice, once with the library and once through
 * ReferenceBlit with the rule from ReferencePattern, on separate copies of the destination, and
 * then compares them. The parameterised suite runs this for each served format pair over several
 * patterns and many positions. The fixture tests cover results, the anchoring of the tile and
 * single pixels. Both fixtures build the blend tables before their first test.
 */
#include "blit/pattern/pattern.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "blit/core/blend_tables.h"
#include "blit/testbench/harness.h"
#include "blit/testbench/reference_blend.h"

namespace {

using blittest::TestSurface;
using Pattern = std::array<std::uint8_t, 256>;

// The pairs expected to draw, written apart from the library's own check. Equal formats count only
// in the range PF_RGB565 to PF_XBGR8888, which depends on the order of the format constants; an
// alpha format onto itself is therefore not served, yet its call still returns kBlitDone.
bool Served(std::int32_t dst, std::int32_t src) {
  if (dst == src) return dst >= PF_RGB565 && dst <= PF_XBGR8888;
  return dst != PF_PAL8 && IsAlphaFormat(src) && AlphaCompanion(dst) == src;
}

// The pattern blend written from its rule: the entry at the source pixel's
// own column and row (worked out from its address in `source`) is the alpha
// of the constant-alpha blend of the pair.
blittest::PixelRule ReferencePattern(std::int32_t dst, std::int32_t src, const PixelBuffer& source,
                                     const Pattern& pattern) {
  // One constant-alpha rule for each possible entry, built once so that the returned rule only has
  // to index. The rule captures copies of the vector, the pattern and the buffer description, but
  // the description still points into the source surface, which must outlive the rule.
  std::vector<blittest::PixelRule> byAlpha;
  for (int alpha = 0; alpha < 256; ++alpha) byAlpha.push_back(blittest::ReferenceBlendRule(dst, src, alpha));
  const int bytes = BytesPerPixel(src);
  return [=](std::uint8_t* d, const std::uint8_t* s) {
    const std::ptrdiff_t offset = s - source.bits;
    // With a pitch of 128 and 3 bytes a pixel, offset 265 is row 2, remainder 9, column 3, so the
    // entry is pattern[2 * 16 + 3] = pattern[35].
    const std::ptrdiff_t row = offset / source.pitch, column = offset % source.pitch / bytes;
    byAlpha[pattern[(row % 16) * 16 + column % 16]](d, s);
  };
}

// The optional rectangles and the pattern are passed as pointers into c and *pattern, and a
// missing one as null. Both must live until the blit returns; a temporary case written in the call
// expression does.
BlitArgs ArgsFor(TestSurface& dst, const TestSurface& src, const blittest::BlitCase& c, const Pattern* pattern) {
  BlitArgs a;
  a.dst = dst.View();
  a.src = src.View();
  a.x = c.x, a.y = c.y;
  a.srcRect = c.srcRect ? &*c.srcRect : nullptr;
  a.dstSize = c.dstSize ? &*c.dstSize : nullptr;
  a.clip = c.clip ? &*c.clip : nullptr;
  a.table = pattern ? pattern->data() : nullptr;
  return a;
}

::testing::AssertionResult MatchesReference(const TestSurface& dst, const TestSurface& src,
                                            const blittest::BlitCase& c, const Pattern& pattern) {
  // Both start from the same pixels and leave dst untouched, so the caller can use it again for
  // the next case.
  TestSurface actual = dst, expected = dst;
  const int result = blit::BlendPatternBlt(ArgsFor(actual, src, c, &pattern));
  blittest::ReferenceBlit(expected, src, c, ReferencePattern(dst.Format(), src.Format(), src.Pixels(), pattern));
  const std::string where =
      std::string(PixelFormatName(dst.Format())) + "/" + PixelFormatName(src.Format()) + " " + c.Describe();
  if (result != kBlitDone) return ::testing::AssertionFailure() << where << ": result " << result;
  // A stray write outside the picture is reported apart from a wrong pixel, since the two point to
  // different errors.
  if (!actual.GuardsIntact()) return ::testing::AssertionFailure() << where << ": wrote outside the pixels";
  if (const std::string d = actual.FirstDifference(expected); !d.empty()) {
    return ::testing::AssertionFailure() << where << ": " << d;
  }
  return ::testing::AssertionSuccess();
}

Pattern Filled(std::uint8_t v) {
  Pattern p;
  p.fill(v);
  return p;
}

Pattern Checkerboard() {
  Pattern p;
  // Entry 0 (row 0, column 0) is 255, entry 16 (row 1, column 0) is 0 and entry 17 is 255 again.
  // As 16 is even, the alternation continues unbroken where the tile repeats.
  for (int i = 0; i < 256; ++i) p[i] = (i / 16 + i % 16) % 2 == 0 ? 255 : 0;
  return p;
}

// The output of std::mt19937 is fixed by the standard, so a seed gives the same pattern on every
// platform. The cast keeps the low byte of each number.
Pattern Seeded(std::uint32_t seed) {
  std::mt19937 random(seed);
  Pattern p;
  for (auto& e : p) e = static_cast<std::uint8_t>(random());
  return p;
}

class PatternPair : public ::testing::TestWithParam<blittest::FormatPair> {
 protected:
  static void SetUpTestSuite() { BuildBlendTables(); }
};

TEST_P(PatternPair, MatchesTheReference) {
  const blittest::FormatPair p = GetParam();
  // Sources wider and taller than the tile, so that it repeats.
  const TestSurface src(p.src, 37, 21, 2), dst(p.dst, 41, 23, 3);
  // The fills with 0 and 255 hold the two ends of the range over the whole picture, and the
  // checkerboard switches between them from pixel to pixel.
  for (const Pattern& pattern : {Seeded(1), Seeded(2), Checkerboard(), Filled(0), Filled(255)}) {
    // The first argument follows the pattern: it is 1 for the checkerboard and the zero fill,
    // whose entry 7 is 0, and 256 for the fill with 255.
    for (const blittest::BlitCase& c : blittest::SweepCases(pattern[7] + 1u, 40, Size{37, 21}, Size{41, 23})) {
      ASSERT_TRUE(MatchesReference(dst, src, c, pattern));
    }
  }
}

// The pairs come from Served, so a pair added there is tested here as well.
INSTANTIATE_TEST_SUITE_P(Pattern, PatternPair, ::testing::ValuesIn(blittest::FormatPairsWhere(Served)),
                         blittest::FormatPairName);

class PatternBlend : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildBlendTables(); }
};

TEST_F(PatternBlend, Results) {
  const Pattern pattern = Seeded(3);
  blittest::OperationExtras extras;
  extras.table = pattern.data();
  // Equal formats without a worker also expect kBlitDone. The extras must carry a pattern, or
  // served pairs would return kBlitNoPixels.
  EXPECT_TRUE(blittest::MatchesResultTable(
      blit::BlendPatternBlt,
      [](std::int32_t d, std::int32_t s) { return Served(d, s) || d == s ? kBlitDone : kBlitNoPixels; }, extras));
  EXPECT_EQ(GetBlitOperation(BlitOp::BlendPattern), &blit::BlendPatternBlt);
  // Without a pattern nothing is drawn.
  TestSurface dst(PF_RGB565, 4, 4, 1);
  const TestSurface before = dst, src(PF_RGB565, 4, 4, 2);
  EXPECT_EQ(blit::BlendPatternBlt(ArgsFor(dst, src, {}, nullptr)), kBlitNoPixels);
  EXPECT_EQ(dst.FirstDifference(before), "");
}

// The checkerboard copies the source pixel at offset (i, j) of a rectangle
// starting at (sx0, sy0) exactly when (sx0 + i) + (sy0 + j) is even, wherever
// the destination lies.
TEST_F(PatternBlend, CheckerboardFollowsTheSourceNotTheDestination) {
  const Pattern pattern = Checkerboard();
  const TestSurface src(PF_RGB888, 8, 8, 4);
  // Both parities of the source column and of the destination column are tried. A tile anchored at
  // the destination would fail with sx0 = 0 and dx = 1, where source column 0 has to be copied to
  // destination column 1.
  for (int sx0 : {0, 1}) {
    for (int dx : {0, 1}) {
      TestSurface dst(PF_RGB888, 10, 10, 5);
      const TestSurface before = dst;
      const blittest::BlitCase c{dx, 0, Rect{sx0, 0, sx0 + 6, 6}, {}, {}};
      EXPECT_EQ(blit::BlendPatternBlt(ArgsFor(dst, src, c, &pattern)), kBlitDone);
      for (int j = 0; j < 6; ++j) {
        for (int i = 0; i < 6; ++i) {
          const bool copied = (sx0 + i + j) % 2 == 0;
          EXPECT_EQ(dst.Raw(dx + i, j), copied ? src.Raw(sx0 + i, j) : before.Raw(dx + i, j))
              << sx0 << " " << dx << " (" << i << "," << j << ")";
        }
      }
    }
  }
  // Stretched to twice the width, both copies of a source pixel share its entry.
  TestSurface dst(PF_RGB888, 16, 1, 5);
  const TestSurface before = dst;
  const Size twice{16, 1};
  EXPECT_EQ(blit::BlendPatternBlt(ArgsFor(dst, src, {0, 0, Rect{0, 0, 8, 1}, twice, {}}, &pattern)), kBlitDone);
  // Destination columns 2 and 3 both show source column 1, whose entry is 0, so both keep their
  // old value.
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(dst.Raw(i, 0), (i / 2) % 2 == 0 ? src.Raw(i / 2, 0) : before.Raw(i, 0)) << i;
  }
}

// One blend of a single pixel, given as raw pixel values. The pattern is filled with entry, so the
// pixel's position does not matter.
struct OnePixel {
  const char* what;
  std::int32_t dst;
  std::int32_t src;
  std::uint8_t entry;
  std::uint32_t dstRaw;
  std::uint32_t srcRaw;
  std::uint32_t result;
};

TEST_F(PatternBlend, WorkedPixels) {
  // Level 8 of 15 over black gives 31 * 8 / 15 = 16 for red and blue and 63 * 8 / 15 = 33 for
  // green, which packs to 0x8430. In the last two cases half of the difference of 100 is 50, added
  // or subtracted according to its sign.
  const OnePixel cases[] = {
      {"255 copies", PF_RGB565, PF_RGB565, 255, 0x1234, 0xBEEF, 0xBEEF},
      {"0 keeps", PF_BGR888, PF_BGR888, 0, 0x123456, 0xABCDEF, 0x123456},
      {"0 still clears byte 3", PF_XBGR8888, PF_XBGR8888, 0, 0x77123456, 0x00ABCDEF, 0x00123456},
      {"128 is level 8", PF_RGB565, PF_RGB565, 128, 0x0000, 0xFFFF, 0x8430},
      {"15 leaves the pixel", PF_RGB565, PF_RGB565, 15, 0x1234, 0xBEEF, 0x1234},
      {"alpha 15 at 255 copies the colour", PF_RGB565, PF_RGB565A4, 255, 0x1234, 0x000FBEEF, 0xBEEF},
      {"alpha 8 at 255 is level 8", PF_RGB565, PF_RGB565A4, 255, 0x0000, 0x0008FFFF, 0x8430},
      {"alpha 0 leaves the pixel", PF_RGB565, PF_RGB565A4, 255, 0x1234, 0x0000BEEF, 0x1234},
      {"alpha 128: 100 toward 200 gives 150", PF_RGB888, PF_ARGB8888, 255, 0x000064, 0x800000C8, 0x000096},
      {"alpha 128: 200 toward 100 gives 150", PF_RGB888, PF_ARGB8888, 255, 0x0000C8, 0x80000064, 0x000096},
  };
  for (const OnePixel& c : cases) {
    TestSurface dst(c.dst, 1, 1, 0), src(c.src, 1, 1, 0);
    dst.SetRaw(0, 0, c.dstRaw);
    src.SetRaw(0, 0, c.srcRaw);
    const Pattern pattern = Filled(c.entry);
    EXPECT_EQ(blit::BlendPatternBlt(ArgsFor(dst, src, {}, &pattern)), kBlitDone);
    EXPECT_EQ(dst.Raw(0, 0), c.result) << c.what;
  }
}

}  // namespace
