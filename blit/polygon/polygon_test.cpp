#include "blit/polygon/polygon.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "blit/core/blend_tables.h"
#include "blit/polygon/polygon_reference.h"
#include "blit/testbench/harness.h"
#include "blit/testbench/test_surface.h"

namespace {

using blittest::TestSurface;

class PolygonTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildBlendTables(); }
};

struct Call {
  std::vector<Point> dst, src;
  std::optional<Rect> clip;
  int flag = 0;
};

PolygonArgs ArgsFor(const TestSurface& dst, const TestSurface& src, const Call& c, std::uint32_t key = 0) {
  return PolygonArgs{dst.View(), src.View(key), c.src.data(), c.dst.data(), static_cast<std::int32_t>(c.dst.size()),
                     c.clip ? &*c.clip : nullptr, c.flag, 0};
}

int Draw(bool keyed, TestSurface& dst, const TestSurface& src, const Call& c, std::uint32_t key = 0) {
  const PolygonArgs args = ArgsFor(dst, src, c, key);
  return keyed ? blit::DrawPolygonKeyed(args) : blit::DrawPolygon(args);
}

std::vector<std::pair<std::int32_t, std::int32_t>> AllPairs() {
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
  for (std::int32_t d : blittest::AllTestFormats()) {
    for (std::int32_t s : blittest::AllTestFormats()) {
      if (polygontest::ReferenceIsPair(d, s)) pairs.push_back({d, s});
    }
  }
  return pairs;
}

std::string PairName(std::int32_t d, std::int32_t s) {
  return std::string(PixelFormatName(d)) + "/" + PixelFormatName(s);
}

// Seeded convex quads on a 48 x 40 destination (partly outside it), source
// points inside a 20 x 16 source, clips null, inside, or beyond.
std::vector<Call> RandomCalls(std::uint32_t seed, int count) {
  std::mt19937 random(seed);
  auto range = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  std::vector<Call> calls;
  for (const polygontest::RandomQuad& q : polygontest::RandomQuads(seed, count, Rect{-10, -10, 58, 50}, Size{20, 16})) {
    Call c{q.dst, q.src, std::nullopt, q.flag};
    switch (range(0, 3)) {
      case 0: break;
      case 1: c.clip = Rect{range(0, 20), range(0, 20), range(20, 48), range(20, 40)}; break;
      case 2: c.clip = Rect{range(-30, 10), range(-30, 10), range(30, 90), range(30, 90)}; break;
      default: c.clip = Rect{range(0, 47), range(0, 39), range(0, 48), range(0, 40)}; break;
    }
    calls.push_back(c);
  }
  return calls;
}

// A source whose pixels include the key often: one pixel in four is set to
// the key's colour, with random bits where the format does not compare.
TestSurface KeyedSource(std::int32_t format, std::uint32_t seed, std::uint32_t key) {
  TestSurface src(format, 20, 16, seed);
  std::mt19937 random(seed);
  const std::uint32_t bits = blittest::KeyBits(format);
  for (int y = 0; y < src.Height(); ++y) {
    for (int x = 0; x < src.Width(); ++x) {
      if (random() % 4 == 0) src.SetRaw(x, y, (key & bits) | (static_cast<std::uint32_t>(random()) & ~bits));
    }
  }
  return src;
}

::testing::AssertionResult SameAsReference(bool keyed, std::int32_t d, std::int32_t s, std::uint32_t seed, int count) {
  int call = 0, drawn = 0;
  for (const Call& c : RandomCalls(seed, count)) {
    TestSurface dst(d, 48, 40, seed + call);
    TestSurface expected = dst;
    // A native key: the colour bits alone.
    const std::uint32_t key = (seed * 2654435761u) & (blittest::KeyBits(s) & 0xFFFFFF);
    const TestSurface src = KeyedSource(s, seed * 31 + call, key);
    const TestSurface before = dst;
    const int result = Draw(keyed, dst, src, c, key);
    if (!dst.FirstDifference(before).empty()) ++drawn;
    const int want = polygontest::ReferencePolygon(ArgsFor(expected, src, c, key), keyed);
    const std::string difference = dst.FirstDifference(expected);
    if (result != want || !difference.empty()) {
      return ::testing::AssertionFailure() << PairName(d, s) << (keyed ? " keyed" : " opaque") << " call " << call
                                           << ": result " << result << " vs " << want << "; " << difference;
    }
    ++call;
  }
  // The calls must mostly draw something, or they test little.
  if (drawn < count / 3) return ::testing::AssertionFailure() << PairName(d, s) << ": only " << drawn << " calls drew";
  return ::testing::AssertionSuccess();
}

TEST_F(PolygonTest, EveryPairMatchesTheReference) {
  const auto pairs = AllPairs();
  ASSERT_EQ(pairs.size(), 26u);
  for (const auto& [d, s] : pairs) {
    EXPECT_TRUE(SameAsReference(false, d, s, 100 + d * 16 + s, 60));
    EXPECT_TRUE(SameAsReference(true, d, s, 200 + d * 16 + s, 60));
  }
}

TEST_F(PolygonTest, ResultsByFormatPair) {
  const Call c{{{1, 1}, {6, 1}, {6, 4}, {1, 4}}, {{0, 0}, {3, 0}, {3, 3}, {0, 3}}, std::nullopt, 0};
  for (bool keyed : {false, true}) {
    for (std::int32_t d : blittest::AllTestFormats()) {
      for (std::int32_t s : blittest::AllTestFormats()) {
        TestSurface dst(d, 9, 6, 3);
        const TestSurface before = dst;
        const TestSurface src(s, 5, 5, 4);
        const bool pair = polygontest::ReferenceIsPair(d, s);
        EXPECT_EQ(Draw(keyed, dst, src, c), pair || d == s ? 0 : 2) << PairName(d, s);
        if (!pair) {
          EXPECT_EQ(dst.FirstDifference(before), "") << PairName(d, s);
        }
      }
    }
  }
}

TEST_F(PolygonTest, KeyedEqualsOpaqueWhenNoTexelIsTheKey) {
  const std::vector<Call> calls = RandomCalls(5, 20);
  for (const auto& [d, s] : AllPairs()) {
    if (polygontest::ReferenceBlends(d, s)) continue;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      // A source of one colour with a key of another.
      TestSurface src(s, 20, 16, 0);
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 20; ++x) src.SetRaw(x, y, 0x00123456u + static_cast<std::uint32_t>(x * 16 + y) * 0x010101u);
      }
      const std::uint32_t key = blittest::ReadRaw(s, src.At(19, 15)) + 1;
      TestSurface keyed(d, 48, 40, 7), opaque = keyed;
      Draw(true, keyed, src, calls[i], key);
      Draw(false, opaque, src, calls[i], key);
      ASSERT_EQ(keyed.FirstDifference(opaque), "") << PairName(d, s) << " call " << i;
    }
  }
}

TEST_F(PolygonTest, KeyedSkipsOnlyTheKeyColour) {
  struct Case {
    std::int32_t format;
    std::uint32_t key;
    std::uint32_t texel;  // of the key's colour
    bool drawn;
    const char* what;
  };
  const Case cases[] = {
      {PF_RGB565, 0xF81F, 0xF81F, false, "the whole 16-bit word"},
      {PF_XRGB8888, 0x00FF00FF, 0x01FF00FF, true, "a padded pixel with a nonzero fourth byte"},
      {PF_XRGB8888, 0x00FF00FF, 0x00FF00FF, false, "a padded pixel with fourth byte 0"},
      {PF_ARGB8888, 0x00FF00FF, 0x37FF00FF, false, "the colour whatever the alpha"},
      {PF_RGB565A4, 0xF81F, 0x000AF81F, false, "the colour word whatever the alpha"},
      {PF_RGB888, 0x00FF00FF, 0x00FF00FF, false, "three bytes"},
  };
  const Call c{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, std::nullopt, 0};
  for (const Case& k : cases) {
    TestSurface src(k.format, 2, 2, 0), dst(k.format, 2, 2, 9);
    src.SetRaw(0, 0, k.texel);
    src.SetRaw(1, 0, 0x1234);
    const std::uint32_t before = dst.Raw(0, 0);
    const std::uint32_t byte3 = dst.At(0, 0)[3];
    Draw(true, dst, src, c, k.key);
    const std::uint32_t written = k.format == PF_RGB565A4 ? 0xFFFFFF : 0xFFFFFFFF;
    EXPECT_EQ(dst.Raw(0, 0) & written, (k.drawn ? k.texel : before) & written) << k.what;
    EXPECT_EQ(dst.Raw(1, 0) & written, 0x1234u) << k.what;
    if (k.format == PF_RGB565A4) {
      EXPECT_EQ(dst.At(0, 0)[3], byte3);
    }
  }
}

// One texel onto one pixel through either polygon; the destination's bytes.
std::vector<int> OnePixel(bool keyed, std::int32_t d, std::int32_t s, std::vector<std::uint8_t> texel,
                          std::vector<std::uint8_t> pixel) {
  TestSurface src(s, 1, 1, 0), dst(d, 1, 1, 0);
  for (std::size_t i = 0; i < texel.size(); ++i) src.At(0, 0)[i] = texel[i];
  for (std::size_t i = 0; i < pixel.size(); ++i) dst.At(0, 0)[i] = pixel[i];
  const Call c{{{0, 0}, {0, 1}}, {{0, 0}, {0, 0}}, Rect{0, 0, 1, 1}, 0};
  Draw(keyed, dst, src, c, 0x00FFFFFF);
  return std::vector<int>(dst.At(0, 0), dst.At(0, 0) + BytesPerPixel(d));
}

std::vector<std::uint8_t> Word565(int r, int g, int b, int alpha = -1) {
  const int w = r << 11 | g << 5 | b;
  std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)};
  if (alpha >= 0) bytes.push_back(static_cast<std::uint8_t>(alpha));
  return bytes;
}

std::vector<int> Channels565(const std::vector<int>& bytes) {
  const int w = bytes[0] | bytes[1] << 8;
  return {w >> 11, w >> 5 & 63, w & 31};
}

TEST_F(PolygonTest, ConversionsOfTheCrossFormatPairs) {
  EXPECT_EQ(OnePixel(false, PF_ARGB8888, PF_BGR888, {0x11, 0x22, 0x33}, {}), (std::vector<int>{0x33, 0x22, 0x11, 0xFF}));
  EXPECT_EQ(OnePixel(true, PF_ARGB8888, PF_BGR888, {10, 20, 30}, {}), (std::vector<int>{30, 20, 10, 255}));
  // A 16-bit word enters its alpha companion as it is, with alpha 15; byte 3 stays.
  EXPECT_EQ(OnePixel(false, PF_RGB555A4, PF_RGB555, {0x34, 0xB2}, {0, 0, 0, 0x77}),
            (std::vector<int>{0x34, 0xB2, 15, 0x77}));
  // Bit 15 of an RGB555 alpha word does not reach RGB555; RGB565 keeps every bit.
  EXPECT_EQ(OnePixel(false, PF_RGB555, PF_RGB555A4, {0x34, 0xB2, 9, 0}, {}), (std::vector<int>{0x34, 0x32}));
  EXPECT_EQ(OnePixel(false, PF_RGB565, PF_RGB565A4, {0x34, 0xB2, 9, 0}, {}), (std::vector<int>{0x34, 0xB2}));
  EXPECT_EQ(OnePixel(false, PF_XRGB8888, PF_ARGB8888, {1, 2, 3, 4}, {9, 9, 9, 9}), (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(OnePixel(false, PF_XRGB8888, PF_XRGB8888, {1, 2, 3, 4}, {}), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(OnePixel(false, PF_RGB565A4, PF_RGB565A4, {1, 2, 3, 4}, {9, 9, 9, 9}), (std::vector<int>{1, 2, 3, 9}));
}

TEST_F(PolygonTest, FourBitAlphaBlend) {
  const auto white = Word565(31, 63, 31, 8), black = Word565(0, 0, 0, 8);
  EXPECT_EQ(Channels565(OnePixel(true, PF_RGB565, PF_RGB565A4, white, Word565(0, 0, 0))), (std::vector<int>{16, 33, 16}));
  EXPECT_EQ(Channels565(OnePixel(true, PF_RGB565, PF_RGB565A4, black, Word565(31, 63, 31))),
            (std::vector<int>{14, 29, 14}));
  EXPECT_EQ(Channels565(OnePixel(true, PF_RGB565, PF_RGB565A4, white, Word565(31, 63, 31))),
            (std::vector<int>{30, 62, 30}));
  EXPECT_EQ(Channels565(OnePixel(true, PF_RGB565, PF_RGB565A4, Word565(3, 4, 5, 15), Word565(9, 9, 9))),
            (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(Channels565(OnePixel(true, PF_RGB565, PF_RGB565A4, Word565(3, 4, 5, 0), Word565(9, 9, 9))),
            (std::vector<int>{9, 9, 9}));
  // Bits above the low four of the alpha byte are ignored: 0x18 blends as 8.
  EXPECT_EQ(Channels565(OnePixel(true, PF_RGB565, PF_RGB565A4, Word565(31, 63, 31, 0x18), Word565(0, 0, 0))),
            (std::vector<int>{16, 33, 16}));
  // The key colour (white here) is blended like any other.
  EXPECT_EQ(Channels565(OnePixel(true, PF_RGB565, PF_RGB565A4, Word565(31, 63, 31, 15), Word565(0, 0, 0))),
            (std::vector<int>{31, 63, 31}));
}

TEST_F(PolygonTest, EightBitAlphaBlend) {
  EXPECT_EQ(OnePixel(true, PF_RGB888, PF_ARGB8888, {0, 255, 100, 128}, {255, 0, 200}), (std::vector<int>{127, 128, 150}));
  EXPECT_EQ(OnePixel(true, PF_RGB888, PF_ARGB8888, {1, 2, 3, 255}, {9, 9, 9}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(OnePixel(true, PF_RGB888, PF_ARGB8888, {1, 2, 3, 0}, {9, 9, 9}), (std::vector<int>{9, 9, 9}));
  EXPECT_EQ(OnePixel(true, PF_XRGB8888, PF_ARGB8888, {1, 2, 3, 0}, {9, 9, 9, 9}), (std::vector<int>{9, 9, 9, 0}));
}

TEST_F(PolygonTest, CallsThatDrawNothingAnswerZero) {
  const std::vector<Point> square = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
  const std::vector<Call> calls = {
      {square, {{0, 0}, {8, 0}, {8, 3}, {0, 3}}, std::nullopt, 0},     // a source point outside the 8 x 8 source
      {square, {{0, 0}, {7, 0}, {7, -1}, {0, 3}}, std::nullopt, 0},    // above it
      {square, {{0, 0}, {7, 0}, {7, 7}, {0, 7}}, Rect{4, 4, 4, 9}, 0},   // an empty clip
      {square, {{0, 0}, {7, 0}, {7, 7}, {0, 7}}, Rect{20, 0, 30, 9}, 0},  // a clip beside the destination
  };
  for (bool keyed : {false, true}) {
    for (const Call& c : calls) {
      TestSurface dst(PF_RGB565, 10, 10, 1);
      const TestSurface before = dst, src(PF_RGB565, 8, 8, 2);
      EXPECT_EQ(Draw(keyed, dst, src, c), 0);
      EXPECT_EQ(dst.FirstDifference(before), "");
    }
  }
  TestSurface dst(PF_RGB565, 10, 10, 1);
  const TestSurface src(PF_RGB565, 8, 8, 2);
  PolygonArgs args = ArgsFor(dst, src, calls[0]);
  args.srcPoints = nullptr;
  EXPECT_EQ(blit::DrawPolygon(args), 0);
}

TEST_F(PolygonTest, ClipIsCutToTheDestination) {
  // Far beyond the 10 x 10 destination on every side: only the destination is written.
  const Call c{{{-3000, -3000}, {3000, -3000}, {3000, 3000}, {-3000, 3000}},
               {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
               Rect{-50, -50, 60, 60},
               0};
  TestSurface dst(PF_XRGB8888, 10, 10, 1);
  const TestSurface src(PF_XRGB8888, 4, 4, 2);
  EXPECT_EQ(Draw(false, dst, src, c), 0);
  EXPECT_TRUE(dst.GuardsIntact());
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) ASSERT_EQ(dst.Raw(x, y), src.Raw(0, 0));
  }
}

}  // namespace
