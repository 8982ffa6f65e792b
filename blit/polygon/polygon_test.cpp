/*
 * Draws textured polygons through the opaque, keyed and alpha operations and checks the answer
 * code and the pixels written. A Call owns the geometry, ArgsFor lends it to a PolygonArgs and
 * Draw picks the operation. SameAsReference sends seeded random calls through both Draw and
 * ReferencePolygon on equal surfaces and compares the outcome. OnePixel shrinks the same path to a
 * single texel on a single pixel, so that the blend and conversion tests can state their expected
 * bytes as literals. The tests share the blend tables that the fixture builds before the first of
 * them runs.
 */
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
  // Runs once, before the first test of the suite, so each test here finds the tables built. A
  // blending test moved out of this fixture would have to build them itself.
  static void SetUpTestSuite() { BuildBlendTables(); }
};

// The geometry of one polygon call, kept apart from the surfaces so that it can be drawn in
// several modes and onto several formats. It owns the points and the clip that ArgsFor hands out
// by pointer.
struct Call {
  // Both lists need the same length: ArgsFor takes the vertex count from dst alone, and src[i] is
  // the texel that belongs to dst[i].
  std::vector<Point> dst, src;
  // An empty optional becomes a null clip pointer, which is a different input from a clip
  // rectangle that is empty.
  std::optional<Rect> clip;
  int flag = 0;
};

using polygontest::PolygonMode;

// The result borrows from its arguments: the point lists and the clip are pointers into c, so c
// must stay alive and unchanged while the PolygonArgs is in use.
PolygonArgs ArgsFor(const TestSurface& dst, const TestSurface& src, const Call& c, std::uint32_t key = 0,
                    int alpha = 0) {
  return PolygonArgs{dst.View(), src.View(key), c.src.data(), c.dst.data(), static_cast<std::int32_t>(c.dst.size()),
                     c.clip ? &*c.clip : nullptr, c.flag, alpha};
}

// Runs one operation and passes its answer on. The key goes into the source view and the opacity
// into the arguments whatever the mode, so callers that leave them out draw with key 0 and opacity
// 0.
int Draw(PolygonMode mode, TestSurface& dst, const TestSurface& src, const Call& c, std::uint32_t key = 0,
         int alpha = 0) {
  const PolygonArgs args = ArgsFor(dst, src, c, key, alpha);
  switch (mode) {
    case PolygonMode::Opaque: return blit::DrawPolygon(args);
    case PolygonMode::Keyed: return blit::DrawPolygonKeyed(args);
    // Alpha shares the default branch, so the function returns a value on each path.
    default: return blit::DrawQuadAlpha(args);
  }
}

const char* ModeName(PolygonMode mode) {
  return mode == PolygonMode::Opaque ? "opaque" : mode == PolygonMode::Keyed ? "keyed" : "alpha";
}

// The (destination, source) format pairs the reference accepts, in that order. Asking the
// reference, not the code under test, keeps a pair the operations wrongly refuse in the list,
// where the comparison then shows it.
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
  // The clips come from a generator of their own, seeded like the quads. The same seed and count
  // therefore give the same calls again, which is what makes a reported call number reproducible.
  std::mt19937 random(seed);
  // Both ends are inclusive. The draws inside a braced Rect happen from left to right, as the
  // language orders them, so the sequence does not depend on argument evaluation order.
  auto range = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  std::vector<Call> calls;
  for (const polygontest::RandomQuad& q : polygontest::RandomQuads(seed, count, Rect{-10, -10, 58, 50}, Size{20, 16})) {
    Call c{q.dst, q.src, std::nullopt, q.flag};
    switch (range(0, 3)) {
      case 0: break;
      // Edges inside the destination. Left and right can both come out as 20, as can top and
      // bottom, so an empty clip occurs here now and then.
      case 1: c.clip = Rect{range(0, 20), range(0, 20), range(20, 48), range(20, 40)}; break;
      // Edges that may lie outside the 48 x 40 destination on each side, so the operation has to
      // cut the clip down itself.
      case 2: c.clip = Rect{range(-30, 10), range(-30, 10), range(30, 90), range(30, 90)}; break;
      // Unordered edges: right can be less than left and bottom less than top, for example left 40
      // with right 5, which exercises inverted clips.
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

::testing::AssertionResult SameAsReference(PolygonMode mode, std::int32_t d, std::int32_t s, std::uint32_t seed,
                                           int count, int alpha = 0) {
  // The call number also offsets the seeds of both surfaces, so each call gets other pixels, and a
  // failure message names the number needed to rebuild them.
  int call = 0, drawn = 0;
  for (const Call& c : RandomCalls(seed, count)) {
    TestSurface dst(d, 48, 40, seed + call);
    // The copy is taken before drawing, so the operation and the reference start from identical
    // pixels. Pixels that neither of them writes then compare equal as well.
    TestSurface expected = dst;
    // A native key: the colour bits alone.
    const std::uint32_t key = (seed * 2654435761u) & (blittest::KeyBits(s) & 0xFFFFFF);
    const TestSurface src = KeyedSource(s, seed * 31 + call, key);
    const TestSurface before = dst;
    const int result = Draw(mode, dst, src, c, key, alpha);
    // Counts calls that changed the surface. The answer cannot serve for this, because a call that
    // draws nothing, such as one with an empty clip, answers 0 too.
    if (!dst.FirstDifference(before).empty()) ++drawn;
    // The arguments are built anew around `expected`; reusing those of the first draw would send
    // the reference to the surface already drawn on.
    const int want = polygontest::ReferencePolygon(ArgsFor(expected, src, c, key, alpha), mode);
    const std::string difference = dst.FirstDifference(expected);
    if (result != want || !difference.empty()) {
      return ::testing::AssertionFailure() << PairName(d, s) << " " << ModeName(mode) << " alpha " << alpha << " call " << call
                                           << ": result " << result << " vs " << want << "; " << difference;
    }
    ++call;
  }
  // The calls must mostly draw something, or they test little (faint
  // opacities may change nothing at all).
  const bool blends = mode == PolygonMode::Alpha && alpha < 256;
  // Only the low eight bits decide, so -1 counts as 255 and is not faint, while 0 and 1 are. With
  // 24 calls, opacity 127 needs 6 that draw and 256 needs 24 / 3 = 8; the 60 calls of the opaque
  // and keyed modes need 20.
  const bool faint = blends && (alpha & 0xFF) < 127;
  if (!faint && drawn < count / (blends ? 4 : 3)) return ::testing::AssertionFailure() << PairName(d, s) << ": only " << drawn << " calls drew";
  return ::testing::AssertionSuccess();
}

TEST_F(PolygonTest, EveryPairMatchesTheReference) {
  const auto pairs = AllPairs();
  // Pins the number of pairs. Without it, a reference that accepted fewer formats would shorten
  // the loop and the test would still pass.
  ASSERT_EQ(pairs.size(), 26u);
  for (const auto& [d, s] : pairs) {
    // The seed depends on both formats, and the keyed run starts from another base, so the two
    // modes do not repeat the same geometry.
    EXPECT_TRUE(SameAsReference(PolygonMode::Opaque, d, s, 100 + d * 16 + s, 60));
    EXPECT_TRUE(SameAsReference(PolygonMode::Keyed, d, s, 200 + d * 16 + s, 60));
  }
}

TEST_F(PolygonTest, QuadAlphaMatchesTheReferenceForEveryPairAndOpacity) {
  const auto pairs = AllPairs();
  ASSERT_EQ(pairs.size(), 26u);
  for (const auto& [d, s] : pairs) {
    // The values sit on both sides of the steps at 128 and 256, and go beyond the 0 to 255 range
    // with 256, 511 and -1.
    for (int alpha : {0, 1, 127, 128, 255, 256, 511, -1}) {
      // The cast makes the seed arithmetic unsigned: -1 becomes 0xFFFFFFFF, and adding it wraps
      // round to one less than the seed for opacity 0.
      EXPECT_TRUE(SameAsReference(PolygonMode::Alpha, d, s, 300 + d * 16 + s + static_cast<std::uint32_t>(alpha), 24,
                                  alpha));
    }
  }
}

// Checks the answer for each combination of formats: 0 for a pair or for equal formats, 2 for the
// rest.
TEST_F(PolygonTest, ResultsByFormatPair) {
  // A quad well inside the 9 x 6 destination, with its source points inside the 5 x 5 source, so
  // that the formats alone decide the answer.
  const Call c{{{1, 1}, {6, 1}, {6, 4}, {1, 4}}, {{0, 0}, {3, 0}, {3, 3}, {0, 3}}, std::nullopt, 0};
  for (PolygonMode mode : {PolygonMode::Opaque, PolygonMode::Keyed, PolygonMode::Alpha}) {
    for (std::int32_t d : blittest::AllTestFormats()) {
      for (std::int32_t s : blittest::AllTestFormats()) {
        TestSurface dst(d, 9, 6, 3);
        const TestSurface before = dst;
        const TestSurface src(s, 5, 5, 4);
        const bool pair = polygontest::ReferenceIsPair(d, s);
        // Equal formats answer 0 even if the reference does not call them a pair. The check below
        // then still wants the destination unchanged, so 0 does not prove that something was
        // drawn.
        EXPECT_EQ(Draw(mode, dst, src, c, 0, 128), pair || d == s ? 0 : 2) << PairName(d, s);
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
    // Where the keyed form blends, its result depends on the pixel underneath, so it cannot be
    // expected to equal an opaque copy.
    if (polygontest::ReferenceBlends(d, s)) continue;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      // A source of one colour with a key of another.
      TestSurface src(s, 20, 16, 0);
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 20; ++x) src.SetRaw(x, y, 0x00123456u + static_cast<std::uint32_t>(x * 16 + y) * 0x010101u);
      }
      const std::uint32_t key = blittest::ReadRaw(s, src.At(19, 15)) + 1;
      // Both surfaces start from the same pixels, so a pixel that one mode writes and the other
      // leaves alone shows up as a difference.
      TestSurface keyed(d, 48, 40, 7), opaque = keyed;
      Draw(PolygonMode::Keyed, keyed, src, calls[i], key);
      Draw(PolygonMode::Opaque, opaque, src, calls[i], key);
      ASSERT_EQ(keyed.FirstDifference(opaque), "") << PairName(d, s) << " call " << i;
    }
  }
}

// Draws one texel of the key's colour, or close to it, next to a texel of another colour, within a
// single format. The table fixes which bits take part in the comparison for that format.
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
    // The neighbour is not the key in any case and must arrive at (1, 0). This shows that the
    // polygon was drawn, so that an unchanged pixel at (0, 0) means a skipped texel.
    src.SetRaw(1, 0, 0x1234);
    const std::uint32_t before = dst.Raw(0, 0);
    // For a 16-bit format this byte belongs to the next pixel. Its value is used only in the
    // RGB565A4 case, where it is the pixel's own fourth byte.
    const std::uint32_t byte3 = dst.At(0, 0)[3];
    Draw(PolygonMode::Keyed, dst, src, c, k.key);
    // A copy within RGB565A4 leaves the fourth byte as it was, so that byte is masked out of the
    // comparison and checked by itself below.
    const std::uint32_t written = k.format == PF_RGB565A4 ? 0xFFFFFF : 0xFFFFFFFF;
    EXPECT_EQ(dst.Raw(0, 0) & written, (k.drawn ? k.texel : before) & written) << k.what;
    EXPECT_EQ(dst.Raw(1, 0) & written, 0x1234u) << k.what;
    if (k.format == PF_RGB565A4) {
      EXPECT_EQ(dst.At(0, 0)[3], byte3);
    }
  }
}

// One texel onto one pixel through either polygon; the destination's bytes.
std::vector<int> OnePixel(PolygonMode mode, std::int32_t d, std::int32_t s, std::vector<std::uint8_t> texel,
                          std::vector<std::uint8_t> pixel, int alpha = 0, std::uint32_t key = 0x00FFFFFF) {
  // The byte lists are in memory order and may be shorter than a pixel; the remaining bytes keep
  // what the surface was created with. The default key is white, so a white texel in a format that
  // tests the key needs another key to be drawn.
  TestSurface src(s, 1, 1, 0), dst(d, 1, 1, 0);
  for (std::size_t i = 0; i < texel.size(); ++i) src.At(0, 0)[i] = texel[i];
  for (std::size_t i = 0; i < pixel.size(); ++i) dst.At(0, 0)[i] = pixel[i];
  // The smallest polygon that can be planned: two vertices, whose left and right chains are the
  // same vertical edge. It spans rows 0 and 1, and the clip keeps row 0, so one pixel is drawn.
  // Both source points are (0, 0), so no stepping between texels affects the result.
  const Call c{{{0, 0}, {0, 1}}, {{0, 0}, {0, 0}}, Rect{0, 0, 1, 1}, 0};
  Draw(mode, dst, src, c, key, alpha);
  return std::vector<int>(dst.At(0, 0), dst.At(0, 0) + BytesPerPixel(d));
}

// Packs channels into a 16-bit word, low byte first: (0, 0, 31) gives 0x1F, 0x00. With alpha at 0
// or above, a third byte follows for the 4-bit alpha formats; the default of -1 leaves it out.
std::vector<std::uint8_t> Word565(int r, int g, int b, int alpha = -1) {
  const int w = r << 11 | g << 5 | b;
  std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)};
  if (alpha >= 0) bytes.push_back(static_cast<std::uint8_t>(alpha));
  return bytes;
}

// The inverse of Word565 for the first two bytes; later bytes are ignored. For example 0xEF, 0x7B
// is the word 0x7BEF and gives 15, 31, 15.
std::vector<int> Channels565(const std::vector<int>& bytes) {
  const int w = bytes[0] | bytes[1] << 8;
  return {w >> 11, w >> 5 & 63, w & 31};
}

TEST_F(PolygonTest, ConversionsOfTheCrossFormatPairs) {
  // The colour bytes change ends between the two orders, and a source without alpha makes the
  // pixel opaque with 255.
  EXPECT_EQ(OnePixel(PolygonMode::Opaque, PF_ARGB8888, PF_BGR888, {0x11, 0x22, 0x33}, {}), (std::vector<int>{0x33, 0x22, 0x11, 0xFF}));
  EXPECT_EQ(OnePixel(PolygonMode::Keyed, PF_ARGB8888, PF_BGR888, {10, 20, 30}, {}), (std::vector<int>{30, 20, 10, 255}));
  // A 16-bit word enters its alpha companion as it is, with alpha 15; byte 3 stays.
  EXPECT_EQ(OnePixel(PolygonMode::Opaque, PF_RGB555A4, PF_RGB555, {0x34, 0xB2}, {0, 0, 0, 0x77}),
            (std::vector<int>{0x34, 0xB2, 15, 0x77}));
  // Bit 15 of an RGB555 alpha word does not reach RGB555; RGB565 keeps every bit.
  EXPECT_EQ(OnePixel(PolygonMode::Opaque, PF_RGB555, PF_RGB555A4, {0x34, 0xB2, 9, 0}, {}), (std::vector<int>{0x34, 0x32}));
  EXPECT_EQ(OnePixel(PolygonMode::Opaque, PF_RGB565, PF_RGB565A4, {0x34, 0xB2, 9, 0}, {}), (std::vector<int>{0x34, 0xB2}));
  // The fourth byte depends on the pair: alpha into a padded format clears it to 0, a padded
  // format onto itself copies it, and RGB565A4 onto itself leaves the destination's.
  EXPECT_EQ(OnePixel(PolygonMode::Opaque, PF_XRGB8888, PF_ARGB8888, {1, 2, 3, 4}, {9, 9, 9, 9}), (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(OnePixel(PolygonMode::Opaque, PF_XRGB8888, PF_XRGB8888, {1, 2, 3, 4}, {}), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(OnePixel(PolygonMode::Opaque, PF_RGB565A4, PF_RGB565A4, {1, 2, 3, 4}, {9, 9, 9, 9}), (std::vector<int>{1, 2, 3, 9}));
}

// The expected numbers fit a texel share of alpha / 15 and a pixel share of the rest, each rounded
// down on its own. At alpha 8, 31 * 8 / 15 = 16.5 gives 16 and 31 * 7 / 15 = 14.5 gives 14. White
// over white therefore ends at 16 + 14 = 30, not 31, and green at 33 + 29 = 62. Alpha 15 and 0
// give exactly the texel and exactly the pixel.
TEST_F(PolygonTest, FourBitAlphaBlend) {
  const auto white = Word565(31, 63, 31, 8), black = Word565(0, 0, 0, 8);
  EXPECT_EQ(Channels565(OnePixel(PolygonMode::Keyed, PF_RGB565, PF_RGB565A4, white, Word565(0, 0, 0))), (std::vector<int>{16, 33, 16}));
  EXPECT_EQ(Channels565(OnePixel(PolygonMode::Keyed, PF_RGB565, PF_RGB565A4, black, Word565(31, 63, 31))),
            (std::vector<int>{14, 29, 14}));
  EXPECT_EQ(Channels565(OnePixel(PolygonMode::Keyed, PF_RGB565, PF_RGB565A4, white, Word565(31, 63, 31))),
            (std::vector<int>{30, 62, 30}));
  EXPECT_EQ(Channels565(OnePixel(PolygonMode::Keyed, PF_RGB565, PF_RGB565A4, Word565(3, 4, 5, 15), Word565(9, 9, 9))),
            (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(Channels565(OnePixel(PolygonMode::Keyed, PF_RGB565, PF_RGB565A4, Word565(3, 4, 5, 0), Word565(9, 9, 9))),
            (std::vector<int>{9, 9, 9}));
  // Bits above the low four of the alpha byte are ignored: 0x18 blends as 8.
  EXPECT_EQ(Channels565(OnePixel(PolygonMode::Keyed, PF_RGB565, PF_RGB565A4, Word565(31, 63, 31, 0x18), Word565(0, 0, 0))),
            (std::vector<int>{16, 33, 16}));
  // The key colour (white here) is blended like any other.
  EXPECT_EQ(Channels565(OnePixel(PolygonMode::Keyed, PF_RGB565, PF_RGB565A4, Word565(31, 63, 31, 15), Word565(0, 0, 0))),
            (std::vector<int>{31, 63, 31}));
}

TEST_F(PolygonTest, EightBitAlphaBlend) {
  // At alpha 128 the channels move by 128 / 255 of their distance to the texel: 255 loses 128, 0
  // gains 128, and 200 loses 50.2 and ends at 150.
  EXPECT_EQ(OnePixel(PolygonMode::Keyed, PF_RGB888, PF_ARGB8888, {0, 255, 100, 128}, {255, 0, 200}), (std::vector<int>{127, 128, 150}));
  EXPECT_EQ(OnePixel(PolygonMode::Keyed, PF_RGB888, PF_ARGB8888, {1, 2, 3, 255}, {9, 9, 9}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(OnePixel(PolygonMode::Keyed, PF_RGB888, PF_ARGB8888, {1, 2, 3, 0}, {9, 9, 9}), (std::vector<int>{9, 9, 9}));
  // Texel alpha 0 keeps the colour but still clears the padding byte, so a transparent texel is
  // not the same as a skipped one.
  EXPECT_EQ(OnePixel(PolygonMode::Keyed, PF_XRGB8888, PF_ARGB8888, {1, 2, 3, 0}, {9, 9, 9, 9}), (std::vector<int>{9, 9, 9, 0}));
}

// One texel over one pixel through the alpha quad: the destination's bytes.
struct AlphaCase {
  const char* what;
  std::int32_t dst, src;
  std::vector<std::uint8_t> texel, pixel;
  int alpha;
  std::vector<int> want;
  std::uint32_t key = 0x00ABCDEF;  // matches none of the texels unless given
};

// Fixes the alpha quad's arithmetic for each kind of destination and source, with the expected
// bytes written out. Opacity, texel alpha and key are varied around the values where the result
// changes its form.
TEST_F(PolygonTest, QuadAlphaBlendsByDestination) {
  const auto w565 = [](int r, int g, int b, int alpha = -1) { return Word565(r, g, b, alpha); };
  // OnePixel answers in ints, so expected values built as bytes are widened before they can be
  // compared.
  const auto bytes = [](const std::vector<std::uint8_t>& v) { return std::vector<int>(v.begin(), v.end()); };
  // Packs five bits for each channel, so green starts at bit 5 and red at bit 10: (2, 2, 2) is
  // 0x0842, stored as 0x42, 0x08.
  const auto w555 = [](int r, int g, int b) {
    const int w = r << 10 | g << 5 | b;
    return std::vector<int>{w & 0xFF, w >> 8};
  };
  const std::vector<std::uint8_t> white555 = {0xFF, 0x7F}, black555 = {0, 0};
  // The levels differ by pair. For 16-bit formats onto themselves the opacity counts in steps of
  // 16, so 15 is level 0 and 240 is level 15, a copy. With a 4-bit alpha texel onto its 16-bit
  // companion the numbers fit alpha * opacity / 255 rounded down: 15 * 16 / 255 = 0.94 is level 0,
  // and 15 * 17 / 255 = 1 is level 1, which lifts black to 31 / 15 = 2. At opacity 128 that is
  // level 7, so white over white gives 14 + 16 = 30.
  const AlphaCase cases[] = {
      // RGB565 / RGB555 onto themselves: 16 levels; a texel equal to the pixel is skipped.
      {"565 black over white at 128", PF_RGB565, PF_RGB565, w565(0, 0, 0), w565(31, 63, 31), 128,
       bytes(w565(14, 29, 14))},
      {"565 white over black at 128", PF_RGB565, PF_RGB565, w565(31, 63, 31), w565(0, 0, 0), 128,
       bytes(w565(16, 33, 16))},
      {"565 white over white stays", PF_RGB565, PF_RGB565, w565(31, 63, 31), w565(31, 63, 31), 128,
       bytes(w565(31, 63, 31))},
      {"565 below 16 changes nothing", PF_RGB565, PF_RGB565, w565(31, 63, 31), w565(1, 2, 3), 15, bytes(w565(1, 2, 3))},
      {"565 from 240 on copies", PF_RGB565, PF_RGB565, w565(7, 8, 9), w565(31, 63, 31), 240, bytes(w565(7, 8, 9))},
      {"565 at -1 copies as 255", PF_RGB565, PF_RGB565, w565(7, 8, 9), w565(31, 63, 31), -1, bytes(w565(7, 8, 9))},
      // 24 and 32 bits onto themselves: bytes move toward the texel's; pad 0, alpha 255.
      {"888 at 128", PF_RGB888, PF_RGB888, {0, 255, 100}, {255, 0, 200}, 128, {127, 128, 150}},
      {"XRGB pad becomes 0", PF_XRGB8888, PF_XRGB8888, {1, 2, 3, 4}, {9, 9, 9, 9}, 255, {1, 2, 3, 0}},
      {"ARGB texel alpha 0 still makes the pixel opaque", PF_ARGB8888, PF_ARGB8888, {1, 2, 3, 0}, {9, 9, 9, 7}, 255,
       {9, 9, 9, 255}},
      // 4-bit alpha onto itself: weight 16 * alpha scaled by the opacity, at most 240.
      {"565A4 alpha 15 at 255 weighs 240", PF_RGB565A4, PF_RGB565A4, w565(31, 63, 31, 15), {0, 0, 9, 0x55}, 255,
       {0x7D, 0xEF, 9, 0x55}},  // (29, 59, 29)
      {"565A4 texel alpha 0 changes nothing", PF_RGB565A4, PF_RGB565A4, w565(31, 63, 31, 0), {1, 2, 3, 4}, 255,
       {1, 2, 3, 4}},
      // A 4-bit alpha texel onto its 16-bit companion.
      {"565 from 565A4 alpha 15 at 255 copies", PF_RGB565, PF_RGB565A4, w565(7, 8, 9, 15), w565(31, 63, 31), 255,
       bytes(w565(7, 8, 9))},
      {"565 from 565A4 alpha 0 changes nothing", PF_RGB565, PF_RGB565A4, w565(7, 8, 9, 0), w565(31, 63, 31), 255,
       bytes(w565(31, 63, 31))},
      {"565 from 565A4 white over white at 128 darkens", PF_RGB565, PF_RGB565A4, w565(31, 63, 31, 15),
       w565(31, 63, 31), 128, bytes(w565(30, 62, 30))},
      {"555 from 555A4 black over white at 128", PF_RGB555, PF_RGB555A4, {0, 0, 15, 0}, white555, 128,
       w555(16, 16, 16)},
      {"555 from 555A4 at 16 is level 0", PF_RGB555, PF_RGB555A4, {0xFF, 0x7F, 15, 0}, black555, 16, {0, 0}},
      {"555 from 555A4 at 17 is level 1", PF_RGB555, PF_RGB555A4, {0xFF, 0x7F, 15, 0}, black555, 17,
       w555(2, 2, 2)},
      // An 8-bit alpha texel onto a 24- or 32-bit display format.
      {"888 from ARGB blue over red at 128", PF_RGB888, PF_ARGB8888, {255, 0, 0, 255}, {0, 0, 255}, 128, {128, 0, 127}},
      {"XRGB from ARGB texel alpha 0 clears the pad", PF_XRGB8888, PF_ARGB8888, {1, 2, 3, 0}, {9, 9, 9, 9}, 255,
       {9, 9, 9, 0}},
      // A 16-bit texel into its 4-bit alpha companion: the opacity alone; alpha and byte 3 stay.
      {"565A4 from 565 white over black at 128", PF_RGB565A4, PF_RGB565, {0xFF, 0xFF}, {0, 0, 9, 0x55}, 128,
       {0xEF, 0x7B, 9, 0x55}},
      {"565A4 from 565 at 255 copies", PF_RGB565A4, PF_RGB565, {0x34, 0x12}, {0, 0, 9, 0x55}, 255,
       {0x34, 0x12, 9, 0x55}},
      {"555A4 from 555 at 0 keeps", PF_RGB555A4, PF_RGB555, {0x34, 0x12}, {7, 6, 5, 4}, 0, {7, 6, 5, 4}},
      // A 24- or 32-bit texel into an 8-bit alpha format, by colour.
      {"ARGB from 888 blue over red at 128", PF_ARGB8888, PF_RGB888, {255, 0, 0}, {0, 0, 255, 0}, 128,
       {128, 0, 127, 255}},
      {"ARGB from BGR888 respects colour order", PF_ARGB8888, PF_BGR888, {200, 10, 0}, {9, 9, 9, 9}, 255,
       {0, 10, 200, 255}},
      {"ABGR from XRGB at 0 only sets alpha", PF_ABGR8888, PF_XRGB8888, {1, 2, 3, 4}, {9, 9, 9, 7}, 0, {9, 9, 9, 255}},
      // The key test comes first: a key texel leaves every byte as it was.
      {"key texel at 255", PF_ARGB8888, PF_RGB888, {1, 2, 3}, {9, 9, 9, 7}, 255, {9, 9, 9, 7}, 0x00030201},
      {"key colour with another pad byte is drawn", PF_ARGB8888, PF_XRGB8888, {1, 2, 3, 4}, {9, 9, 9, 7}, 255,
       {1, 2, 3, 255}, 0x00030201},
      {"ARGB key ignores the texel's alpha", PF_ARGB8888, PF_ARGB8888, {1, 2, 3, 200}, {9, 9, 9, 7}, 255, {9, 9, 9, 7},
       0x00030201},
      {"565A4 key compares the colour word", PF_RGB565, PF_RGB565A4, {0x34, 0x12, 15, 0}, w565(1, 1, 1), 255,
       bytes(w565(1, 1, 1)), 0x00001234},
  };
  for (const AlphaCase& c : cases) {
    EXPECT_EQ(OnePixel(PolygonMode::Alpha, c.dst, c.src, c.texel, c.pixel, c.alpha, c.key), c.want) << c.what;
  }
}

// Calls with unusable source points or nothing left after clipping are not errors: they answer 0,
// as a drawn polygon does, and must leave each pixel alone. That is why the surface is compared as
// well as the answer.
TEST_F(PolygonTest, CallsThatDrawNothingAnswerZero) {
  const std::vector<Point> square = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
  const std::vector<Call> calls = {
      {square, {{0, 0}, {8, 0}, {8, 3}, {0, 3}}, std::nullopt, 0},     // a source point outside the 8 x 8 source
      {square, {{0, 0}, {7, 0}, {7, -1}, {0, 3}}, std::nullopt, 0},    // above it
      {square, {{0, 0}, {7, 0}, {7, 7}, {0, 7}}, Rect{4, 4, 4, 9}, 0},   // an empty clip
      {square, {{0, 0}, {7, 0}, {7, 7}, {0, 7}}, Rect{20, 0, 30, 9}, 0},  // a clip beside the destination
  };
  for (PolygonMode mode : {PolygonMode::Opaque, PolygonMode::Keyed, PolygonMode::Alpha}) {
    for (const Call& c : calls) {
      TestSurface dst(PF_RGB565, 10, 10, 1);
      const TestSurface before = dst, src(PF_RGB565, 8, 8, 2);
      EXPECT_EQ(Draw(mode, dst, src, c, 0, 200), 0);
      EXPECT_EQ(dst.FirstDifference(before), "");
    }
  }
  TestSurface dst(PF_RGB565, 10, 10, 1);
  const TestSurface src(PF_RGB565, 8, 8, 2);
  PolygonArgs args = ArgsFor(dst, src, calls[0]);
  // A missing source point list is also answered with 0.
  args.srcPoints = nullptr;
  EXPECT_EQ(blit::DrawPolygon(args), 0);
}

// Checks that a clip reaching past the surface does not allow writes past it. The four source
// points are the same texel, so the whole destination must end up as that one value wherever the
// huge quad's edges run.
TEST_F(PolygonTest, ClipIsCutToTheDestination) {
  // Far beyond the 10 x 10 destination on every side: only the destination is written.
  const Call c{{{-3000, -3000}, {3000, -3000}, {3000, 3000}, {-3000, 3000}},
               {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
               Rect{-50, -50, 60, 60},
               0};
  TestSurface dst(PF_XRGB8888, 10, 10, 1);
  const TestSurface src(PF_XRGB8888, 4, 4, 2);
  EXPECT_EQ(Draw(PolygonMode::Opaque, dst, src, c), 0);
  // The pixel loop below sees only the surface itself; the guards reveal a write beyond its edges.
  EXPECT_TRUE(dst.GuardsIntact());
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) ASSERT_EQ(dst.Raw(x, y), src.Raw(0, 0));
  }
}

}  // namespace
