/*
 * Checks the additive and subtractive operations against the reference model, against each other
 * and against worked single pixels. The parameterised sweeps run once per entry of kOperations:
 * they build seeded surfaces, give the same case to RunBlitOperation and to the rule from
 * ReferenceAddSub, and compare the destinations. The metamorphic tests need no model, since they
 * compare two runs that must agree. The single-pixel table ties both the operations and the model
 * to fixed numbers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "blit/add_sub/add_sub_reference.h"
#include "blit/core/blend_tables.h"
#include "blit/core/cpu_level.h"
#include "blit/core/operations.h"
#include "blit/testbench/harness.h"

namespace blittest {
namespace {

// The comma expression makes the table build part of initialising a constant, so it happens once,
// before a test body runs, without a fixture.
const bool kTablesBuilt = (BuildBlendTables(), true);

// mode restates op in the model's terms; if the two disagree, a sweep compares different
// operations.
struct Operation {
  const char* name;
  BlitOp op;
  AddSubMode mode;
};

constexpr Operation kOperations[] = {
    {"Add", BlitOp::Add, {false, false, false}},
    {"Sub", BlitOp::Sub, {true, false, false}},
    {"AddKeyed", BlitOp::AddKeyed, {false, true, false}},
    {"SubKeyed", BlitOp::SubKeyed, {true, true, false}},
    {"AddAlpha", BlitOp::AddAlpha, {false, false, true}},
    {"SubAlpha", BlitOp::SubAlpha, {true, false, true}},
    {"AddKeyedAlpha", BlitOp::AddKeyedAlpha, {false, true, true}},
    {"SubKeyedAlpha", BlitOp::SubKeyedAlpha, {true, true, true}},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in place of the
// parameter's raw bytes.
void PrintTo(const Operation& o, std::ostream* out) { *out << o.name; }

// The values sit on both sides of each change of behaviour. 15 and 16 fall into levels 0 and 1 of
// the sixteen-step weighting, 239 and 240 into levels 14 and 15, and 254 is the last weighted
// value before 255 turns weighting off. 256, 511 and -1 have the low bytes 0, 255 and 255, which
// shows that the higher bits are ignored.
const std::int32_t kAlphas[] = {0, 1, 15, 16, 127, 128, 239, 240, 254, 255, 256, 511, -1};

struct Pair {
  std::int32_t dst;
  std::int32_t src;
};

std::vector<Pair> DrawnPairs() {
  std::vector<Pair> pairs;
  for (std::int32_t d : kPixelFormats) {
    for (std::int32_t s : kPixelFormats) {
      if (AddSubDraws(d, s)) pairs.push_back({d, s});
    }
  }
  return pairs;
}

// The rectangle pointers point into c, so c must outlive the returned arguments; an absent
// optional becomes a null pointer. The key is not set here but travels in the source view.
BlitArgs ArgsFor(const SurfaceView& dst, const SurfaceView& src, const BlitCase& c, std::int32_t alpha) {
  BlitArgs args;
  args.dst = dst;
  args.src = src;
  args.x = c.x;
  args.y = c.y;
  args.srcRect = c.srcRect ? &*c.srcRect : nullptr;
  args.dstSize = c.dstSize ? &*c.dstSize : nullptr;
  args.clip = c.clip ? &*c.clip : nullptr;
  args.values[0] = alpha;
  return args;
}

BlitUnderTest Run(BlitOp op) {
  return [op](const BlitArgs& a) { return RunBlitOperation(op, a); };
}

// The native key of a source: the colour bits of `raw`, the fourth byte 0 for
// the 24- and 32-bit formats.
std::uint32_t NativeKey(std::int32_t format, std::uint32_t raw) {
  // KeyBits alone would keep the pad byte of a padded format, because the key test compares it, so
  // a further mask clears that byte in the key.
  return raw & KeyBits(format) & (BytesPerPixel(format) == 4 && !IsAlphaFormat(format) ? 0xFFFFFFu : 0xFFFFFFFFu);
}

// A seeded source in which every third pixel matches `key` (the bits the key
// test ignores randomised) and every seventh is a near miss: bit 15 of an
// RGB555 pixel or the pad byte of a padded pixel flipped.
TestSurface KeyedSource(std::int32_t format, std::uint32_t seed, std::uint32_t* key) {
  TestSurface src(format, 19, 11, seed);
  *key = NativeKey(format, src.Raw(5, 5));
  for (int y = 0; y < src.Height(); ++y) {
    for (int x = 0; x < src.Width(); ++x) {
      const int i = y * src.Width() + x;
      const std::uint32_t noise = src.Raw(x, y);
      if (i % 3 == 0) src.SetRaw(x, y, *key | (noise & ~KeyBits(format)));
      // This runs after the key match above and overrides it: pixel 15 satisfies both conditions
      // and ends up as a near miss. An operation that ignored bit 15 would skip such a pixel,
      // while the reference draws it.
      if (i % 7 == 1 && format == PF_RGB555) src.SetRaw(x, y, *key ^ 0x8000);
      if (i % 7 == 1 && (format == PF_XRGB8888 || format == PF_XBGR8888)) src.SetRaw(x, y, *key | 0x5A000000);
    }
  }
  return src;
}

// Every sweep case of one operation, pair and alpha, against the reference.
::testing::AssertionResult SweepOne(const Operation& o, Pair p, std::int32_t alpha, int count) {
  std::uint32_t key = 0;
  // The mask turns alpha -1 into 1023, so the seed stays non-negative. The source then takes an
  // even seed and the destination an odd one, so the two never start from the same number.
  const std::uint32_t seed = static_cast<std::uint32_t>(p.dst * 31 + p.src * 7 + (alpha & 0x3FF));
  const TestSurface src = KeyedSource(p.src, seed * 2 + 2, &key);
  const TestSurface dst(p.dst, 23, 13, seed * 2 + 1);
  OperationExtras extras;
  extras.srcKey = key;
  extras.values[0] = alpha;
  const PixelRule rule = ReferenceAddSub(p.dst, p.src, o.mode, alpha, key);
  for (const BlitCase& c : SweepCases(seed, count, Size{19, 11}, Size{23, 13})) {
    // Stops at the first failing case and adds the operation and alpha to the message that
    // MatchesReference returned.
    if (auto r = MatchesReference(Run(o.op), rule, dst, src, c, extras, kBlitDone); !r) {
      return r << " (" << o.name << ", alpha " << alpha << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// Holds no state; it only gives the sweeps below one instance per operation.
class AddSubSweep : public ::testing::TestWithParam<Operation> {};

// With the widest registers the processor has, and with SSE2 alone.
TEST_P(AddSubSweep, MatchesTheReferenceForEveryPairAndAlpha) {
  const Operation& o = GetParam();
  for (const bool sse2Only : {false, true}) {
    DisableAvx2ForTest(sse2Only);
    for (const Pair& p : DrawnPairs()) {
      if (!o.mode.alpha) {
        // A failed EXPECT lets the body run on to the final DisableAvx2ForTest(false); an ASSERT
        // here would return early and leave AVX2 disabled for later tests. Without a constant
        // alpha one run of 60 cases is enough, against 20 cases for each of the thirteen alphas
        // below.
        EXPECT_TRUE(SweepOne(o, p, 0, 60)) << "SSE2 only: " << sse2Only;
        continue;
      }
      for (std::int32_t alpha : kAlphas) EXPECT_TRUE(SweepOne(o, p, alpha, 20)) << "SSE2 only: " << sse2Only;
    }
  }
  DisableAvx2ForTest(false);
}

// Every pair of format codes 1 to 13, refusals and formats without a worker
// included: the result, and nothing drawn unless the pair is served.
TEST_P(AddSubSweep, ResultsOverAllFormatCodes) {
  const Operation& o = GetParam();
  int pairs = 0;
  for (std::int32_t d = 1; d <= 13; ++d) {
    for (std::int32_t s = 1; s <= 13; ++s, ++pairs) {
      TestSurface dst(d, 9, 5, 3);
      const TestSurface before = dst;
      const TestSurface src(s, 7, 4, 4);
      BlitArgs args;
      args.dst = dst.View();
      // The key is taken from the source's own first pixel, so the keyed operations meet at least
      // one match. At (1, 1) the 7 by 4 source lies wholly inside the 9 by 5 destination, so
      // clipping plays no part.
      args.src = src.View(NativeKey(s, src.Raw(0, 0)));
      args.x = 1;
      args.y = 1;
      args.values[0] = 100;
      const std::string where = std::string(o.name) + " " + std::to_string(d) + "/" + std::to_string(s);
      EXPECT_EQ(RunBlitOperation(o.op, args), AddSubResult(d, s)) << where;
      EXPECT_TRUE(dst.GuardsIntact()) << where;
      // This also covers a format paired with itself that has no drawing rule: it answers
      // kBlitDone and must still leave the surface untouched. The pixels of drawn pairs are left
      // to the sweep above.
      if (!AddSubDraws(d, s)) {
        EXPECT_EQ(dst.FirstDifference(before), "") << where;
      }
    }
  }
  EXPECT_EQ(pairs, 169);
}

// Bottom-up buffers: row 0 at the highest address, the pitch negative.
TEST_P(AddSubSweep, NegativePitch) {
  const Operation& o = GetParam();
  auto flipped = [](const TestSurface& t) {
    PixelBuffer b = t.Pixels();
    // Starting at the last row in memory and negating the pitch makes logical row 0 the highest
    // row, while the memory stays the same. The const_cast lets one lambda serve both the source
    // and the destinations.
    b.bits = const_cast<std::uint8_t*>(t.At(0, t.Height() - 1));
    b.pitch = -b.pitch;
    return b;
  };
  for (const Pair& p : DrawnPairs()) {
    std::uint32_t key = 0;
    const TestSurface src = KeyedSource(p.src, 77, &key);
    // expected begins as a copy of actual, and neither is reset between cases, so each case draws
    // over the result of the one before. The ASSERTs below stop at the first difference, before it
    // can spread into later cases.
    TestSurface actual(p.dst, 23, 13, 78), expected = actual;
    const PixelRule rule = ReferenceAddSub(p.dst, p.src, o.mode, 200, key);
    for (const BlitCase& c : SweepCases(5, 4, Size{19, 11}, Size{23, 13})) {
      const BlitArgs args =
          ArgsFor(SurfaceView{flipped(actual), p.dst, 0, 0}, SurfaceView{flipped(src), p.src, key, 0}, c, 200);
      EXPECT_EQ(RunBlitOperation(o.op, args), kBlitDone);
      ReferenceWalk(flipped(expected), expected.Bytes(), flipped(src), src.Bytes(), c.x, c.y, args.srcRect,
                    args.dstSize, args.clip, rule);
      ASSERT_TRUE(actual.GuardsIntact());
      ASSERT_EQ(actual.FirstDifference(expected), "")
          << o.name << " " << PixelFormatName(p.dst) << "/" << PixelFormatName(p.src) << " " << c.Describe();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, AddSubSweep, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs `op` on a copy of dst and returns the copy.
TestSurface After(BlitOp op, const TestSurface& dst, const TestSurface& src, const BlitCase& c, std::uint32_t key,
                  std::int32_t alpha) {
  // Drawing on a copy leaves dst unchanged, so both runs of a comparison start from the same
  // pixels.
  TestSurface out = dst;
  RunBlitOperation(op, ArgsFor(out.View(), src.View(key), c, alpha));
  return out;
}

// A key no pixel of the source has: keyed and unkeyed give the same bytes.
TEST(AddSubMetamorphic, AbsentKeyEqualsUnkeyed) {
  const std::pair<BlitOp, BlitOp> twins[] = {{BlitOp::AddKeyed, BlitOp::Add},
                                             {BlitOp::SubKeyed, BlitOp::Sub},
                                             {BlitOp::AddKeyedAlpha, BlitOp::AddAlpha},
                                             {BlitOp::SubKeyedAlpha, BlitOp::SubAlpha}};
  for (const Pair& p : DrawnPairs()) {
    const TestSurface dst(p.dst, 23, 13, 11), src(p.src, 19, 11, 12);
    std::set<std::uint32_t> present;
    for (int y = 0; y < src.Height(); ++y)
      for (int x = 0; x < src.Width(); ++x) present.insert(src.Raw(x, y) & KeyBits(p.src));
    // Searches upwards for the smallest value absent from the masked source pixels. The 19 by 11
    // source has 209 pixels and so at most 209 distinct values, which means the search ends at 209
    // or sooner.
    std::uint32_t key = 0;
    while (present.count(key)) ++key;
    for (const auto& [keyed, plain] : twins) {
      for (const BlitCase& c : SweepCases(3, 10, Size{19, 11}, Size{23, 13})) {
        EXPECT_EQ(After(keyed, dst, src, c, key, 77).FirstDifference(After(plain, dst, src, c, key, 77)), "")
            << PixelFormatName(p.dst) << "/" << PixelFormatName(p.src) << " " << c.Describe();
      }
    }
  }
}

// A constant alpha whose low byte is 255 is the operation without alpha.
TEST(AddSubMetamorphic, FullAlphaEqualsThePlainOperation) {
  const std::pair<BlitOp, BlitOp> twins[] = {{BlitOp::AddAlpha, BlitOp::Add},
                                             {BlitOp::SubAlpha, BlitOp::Sub},
                                             {BlitOp::AddKeyedAlpha, BlitOp::AddKeyed},
                                             {BlitOp::SubKeyedAlpha, BlitOp::SubKeyed}};
  for (const Pair& p : DrawnPairs()) {
    std::uint32_t key = 0;
    const TestSurface src = KeyedSource(p.src, 21, &key);
    const TestSurface dst(p.dst, 23, 13, 22);
    for (const auto& [withAlpha, plain] : twins) {
      // The plain twin is run with alpha 0, so it can match only if the low byte 255 really
      // switches the weighting off. The keyed source gives the keyed twins pixels to skip.
      for (std::int32_t alpha : {255, 511, -1}) {
        for (const BlitCase& c : SweepCases(4, 6, Size{19, 11}, Size{23, 13})) {
          EXPECT_EQ(After(withAlpha, dst, src, c, key, alpha).FirstDifference(After(plain, dst, src, c, key, 0)), "")
              << PixelFormatName(p.dst) << "/" << PixelFormatName(p.src) << " alpha " << alpha;
        }
      }
    }
  }
}

// The two byte orders of each 24- and 32-bit pair treat the colour bytes
// alike: the same input bytes give the same output bytes.
TEST(AddSubMetamorphic, ByteOrdersGiveTheSameBytes) {
  const std::pair<Pair, Pair> twins[] = {{{PF_XRGB8888, PF_XRGB8888}, {PF_XBGR8888, PF_XBGR8888}},
                                         {{PF_XRGB8888, PF_ARGB8888}, {PF_XBGR8888, PF_ABGR8888}},
                                         {{PF_RGB888, PF_RGB888}, {PF_BGR888, PF_BGR888}},
                                         {{PF_RGB888, PF_ARGB8888}, {PF_BGR888, PF_ABGR8888}},
                                         {{PF_ARGB8888, PF_ARGB8888}, {PF_ABGR8888, PF_ABGR8888}}};
  for (const Operation& o : kOperations) {
    for (const auto& [a, b] : twins) {
      std::uint32_t key = 0;
      // The comparison rests on equal seeds giving both formats the same bytes. The second call
      // overwrites key, so both sources must also yield the same key.
      const TestSurface srcA = KeyedSource(a.src, 31, &key), srcB = KeyedSource(b.src, 31, &key);
      const TestSurface dstA(a.dst, 23, 13, 32), dstB(b.dst, 23, 13, 32);
      for (std::int32_t alpha : {0, 128, 254}) {
        for (const BlitCase& c : SweepCases(6, 6, Size{19, 11}, Size{23, 13})) {
          // Compares the whole memory of the surfaces rather than decoded pixels, because the two
          // formats would name the same bytes differently.
          EXPECT_EQ(After(o.op, dstA, srcA, c, key, alpha).Memory(), After(o.op, dstB, srcB, c, key, alpha).Memory())
              << o.name << " " << PixelFormatName(a.dst) << "/" << PixelFormatName(a.src) << " " << c.Describe();
        }
      }
    }
  }
}

// One pixel through one operation.
struct PixelExample {
  const char* what;
  BlitOp op;
  std::int32_t dst;
  std::uint32_t dstRaw;
  std::int32_t src;
  std::uint32_t srcRaw;
  std::int32_t alpha;
  std::uint32_t key;
  std::uint32_t expected;
};

// Raw values hold a pixel's first byte in the lowest bits. For RGB888 from ARGB at alpha 128, the
// channels 255, 100 and 50 are scaled to 128, 50 and 25, giving 0x803219. At constant alpha 128 a
// source byte of 100 counts as 50, so 200 becomes 250 when adding and 150 when subtracting. At 254
// white counts as 254, and white minus that leaves 1. A key of 0xFFFF in the keyed subtractions
// matches neither source pixel, so both are drawn.
const PixelExample kExamples[] = {
    {"565 red saturates, green and blue stay", BlitOp::Add, PF_RGB565, 0xF800 | (0x0123 & 0x07FF), PF_RGB565, 0x0800, 0,
     0, 0xF800 | (0x0123 & 0x07FF)},
    {"XRGB fourth bytes add with wrap-around", BlitOp::Add, PF_XRGB8888, 0xF0000000, PF_XRGB8888, 0x20000000, 0, 0,
     0x10000000},
    {"XRGB fourth bytes subtract with wrap-around", BlitOp::Sub, PF_XRGB8888, 0x10000000, PF_XRGB8888, 0x20000000, 0,
     0, 0xF0000000},
    {"XRGB from ARGB keeps the fourth byte", BlitOp::Add, PF_XRGB8888, 0x77000000, PF_ARGB8888, 0xFF010203, 0, 0,
     0x77010203},
    {"555 bits 15 both set give bit 15 clear", BlitOp::Add, PF_RGB555, 0x8001, PF_RGB555, 0x8001, 0, 0, 0x0002},
    {"555 bit 15 of the source alone is set", BlitOp::Sub, PF_RGB555, 0x0421, PF_RGB555, 0x8001, 0, 0, 0x8420},
    {"565 keyed subtract, one channel floors", BlitOp::SubKeyed, PF_RGB565, 0x0841, PF_RGB565, 0x0020, 0, 0xFFFF,
     0x0821},
    {"565 keyed subtract, green floors", BlitOp::SubKeyed, PF_RGB565, 0x0021, PF_RGB565, 0x0002, 0, 0xFFFF, 0x0020},
    {"ARGB destination becomes opaque from a black source", BlitOp::Add, PF_ARGB8888, 0x12345678, PF_ARGB8888,
     0x00000000, 0, 0, 0xFF345678},
    {"RGB888 from ARGB at alpha 128", BlitOp::Add, PF_RGB888, 0x000000, PF_ARGB8888, 0x80FF6432, 0, 0, 0x803219},
    {"RGB888 from ARGB at alpha 0", BlitOp::Add, PF_RGB888, 0x102030, PF_ARGB8888, 0x00FFFFFF, 0, 0, 0x102030},
    {"565 from 565A4 at alpha 0", BlitOp::Add, PF_RGB565, 0x1234, PF_RGB565A4, 0x00FFFF, 0, 0, 0x1234},
    {"565 from 565A4 at alpha 15", BlitOp::Add, PF_RGB565, 0x0000, PF_RGB565A4, 0x0F1234, 0, 0, 0x1234},
    {"565A4 keeps its alpha byte", BlitOp::Add, PF_RGB565A4, 0x7A0001, PF_RGB565A4, 0x030001, 0, 0, 0x7A0002},
    {"555A4 clears bit 15", BlitOp::Add, PF_RGB555A4, 0x058001, PF_RGB555A4, 0x0F8001, 0, 0, 0x050002},
    {"8-bit add at a = 128", BlitOp::AddAlpha, PF_RGB888, 0x0000C8, PF_RGB888, 0x000064, 128, 0, 0x0000FA},
    {"8-bit add at a = 128 saturates", BlitOp::AddAlpha, PF_RGB888, 0x0000C8, PF_RGB888, 0x0000FF, 128, 0, 0x0000FF},
    {"8-bit subtract at a = 128", BlitOp::SubAlpha, PF_BGR888, 0x0000C8, PF_BGR888, 0x000064, 128, 0, 0x000096},
    {"8-bit subtract at a = 128 floors", BlitOp::SubAlpha, PF_BGR888, 0x000028, PF_BGR888, 0x0000FF, 128, 0, 0},
    {"565 at a = 128 uses level 8", BlitOp::AddAlpha, PF_RGB565, 0x0000, PF_RGB565, 0xF800, 128, 0, 16 << 11},
    {"565 at a = 15 adds nothing", BlitOp::AddAlpha, PF_RGB565, 0x1234, PF_RGB565, 0xFFFF, 15, 0, 0x1234},
    {"565 at a = 240 adds everything", BlitOp::AddAlpha, PF_RGB565, 0x0000, PF_RGB565, 0x1234, 240, 0, 0x1234},
    {"alpha 256 acts as 0", BlitOp::AddAlpha, PF_RGB888, 0x010203, PF_RGB888, 0xFFFFFF, 256, 0, 0x010203},
    {"565A4 on 565 at a = 128, red 31, alpha 8", BlitOp::AddKeyedAlpha, PF_RGB565, 0x0000, PF_RGB565A4, 0x08F800, 128,
     0, 8 << 11},
    {"ARGB at a = 254 ignores its own alpha", BlitOp::AddAlpha, PF_XRGB8888, 0x00000000, PF_ARGB8888, 0x00FFFFFF, 254,
     0, 0x00FEFEFE},
    {"ARGB at a = 255 is weighted by its own alpha", BlitOp::AddAlpha, PF_XRGB8888, 0x00000000, PF_ARGB8888,
     0x00FFFFFF, 255, 0, 0x00000000},
    {"white minus white at a = 254 leaves 1", BlitOp::SubKeyedAlpha, PF_XRGB8888, 0x00FFFFFF, PF_ARGB8888, 0x00FFFFFF,
     254, 0, 0x00010101},
    {"pure red subtract lowers the first byte only", BlitOp::SubAlpha, PF_XBGR8888, 0x33FFFFFF, PF_ABGR8888,
     0x000000FF, 254, 0, 0x33FFFF01},
    {"ARGB at a = 0 still becomes opaque", BlitOp::AddAlpha, PF_ARGB8888, 0x00102030, PF_ARGB8888, 0xFFFFFFFF, 0, 0,
     0xFF102030},
    {"XRGB key compares the pad byte", BlitOp::AddKeyed, PF_XRGB8888, 0x00000000, PF_XRGB8888, 0x01000001, 0, 0x000001,
     0x01000001},
    {"ARGB key ignores alpha", BlitOp::AddKeyed, PF_RGB888, 0x000000, PF_ARGB8888, 0x7F000001, 0, 0x000001, 0},
    {"565A4 key ignores alpha", BlitOp::AddKeyedAlpha, PF_RGB565, 0x0000, PF_RGB565A4, 0x0F0001, 100, 0x0001, 0},
    {"555 key compares bit 15", BlitOp::AddKeyed, PF_RGB555, 0x0000, PF_RGB555, 0x8001, 0, 0x0001, 0x8001},
};

TEST(AddSubExamples, SinglePixels) {
  for (const PixelExample& e : kExamples) {
    TestSurface dst(e.dst, 1, 1), src(e.src, 1, 1);
    dst.SetRaw(0, 0, e.dstRaw);
    src.SetRaw(0, 0, e.srcRaw);
    BlitArgs args;
    args.dst = dst.View();
    args.src = src.View(e.key);
    args.values[0] = e.alpha;
    EXPECT_EQ(RunBlitOperation(e.op, args), kBlitDone) << e.what;
    EXPECT_EQ(dst.Raw(0, 0), e.expected) << e.what;
    // The reference model agrees with the worked example.
    TestSurface ref(e.dst, 1, 1);
    // The model gets a fresh surface with the original destination value, since dst already holds
    // the operation's output.
    ref.SetRaw(0, 0, e.dstRaw);
    const bool keyed = e.op == BlitOp::AddKeyed || e.op == BlitOp::SubKeyed || e.op == BlitOp::AddKeyedAlpha ||
                       e.op == BlitOp::SubKeyedAlpha;
    const bool sub = e.op == BlitOp::Sub || e.op == BlitOp::SubKeyed || e.op == BlitOp::SubAlpha ||
                     e.op == BlitOp::SubKeyedAlpha;
    const bool alpha = e.op == BlitOp::AddAlpha || e.op == BlitOp::SubAlpha || e.op == BlitOp::AddKeyedAlpha ||
                       e.op == BlitOp::SubKeyedAlpha;
    // The rule is called directly on the two pixel addresses, without ReferenceWalk, so a failure
    // here lies in the pixel arithmetic and not in clipping or stepping.
    ReferenceAddSub(e.dst, e.src, AddSubMode{sub, keyed, alpha}, e.alpha, e.key)(ref.At(0, 0), src.At(0, 0));
    EXPECT_EQ(ref.Raw(0, 0), e.expected) << e.what << " (reference)";
  }
}

// Zero and negative destination sizes and a clip that leaves nothing draw
// nothing and succeed.
TEST(AddSubExamples, NothingLeftToDraw) {
  // In order: a source rectangle with a zero destination size, a negative width, a negative
  // height, a clip whose left and right edges are both 5, and a 19-pixel-wide source placed at x =
  // -19, so that its last column falls at -1, just outside the destination.
  const BlitCase cases[] = {
      {0, 0, Rect{2, 2, 9, 5}, Size{0, 0}, {}},
      {0, 0, {}, Size{-3, 4}, {}},
      {0, 0, {}, Size{4, -1}, {}},
      {3, 3, {}, {}, Rect{5, 5, 5, 9}},
      {-19, 0, {}, {}, {}},
  };
  for (const Operation& o : kOperations) {
    for (const Pair& p : DrawnPairs()) {
      const TestSurface dst(p.dst, 23, 13, 5), src(p.src, 19, 11, 6);
      for (const BlitCase& c : cases) {
        TestSurface out = dst;
        // An empty result counts as success, so the code must be kBlitDone here as well.
        EXPECT_EQ(RunBlitOperation(o.op, ArgsFor(out.View(), src.View(), c, 100)), kBlitDone);
        EXPECT_EQ(out.FirstDifference(dst), "")
            << o.name << " " << PixelFormatName(p.dst) << "/" << PixelFormatName(p.src) << " " << c.Describe();
      }
    }
  }
}

TEST(AddSubExamples, ResultCodesOfThePairs) {
  // These three pairs are answered by the equality test alone, without a row in the pair table.
  EXPECT_EQ(AddSubResult(PF_PAL8, PF_PAL8), kBlitDone);
  EXPECT_EQ(AddSubResult(PF_UNRECOGNISED, PF_UNRECOGNISED), kBlitDone);
  EXPECT_EQ(AddSubResult(9, 9), kBlitDone);
  EXPECT_EQ(AddSubResult(PF_RGB565, PF_RGB555), kBlitUnsupported);
  // The order of the arguments matters: RGB565 accepts an RGB565A4 source, but not the reverse.
  EXPECT_EQ(AddSubResult(PF_RGB565A4, PF_RGB565), kBlitUnsupported);
  EXPECT_EQ(AddSubResult(PF_ARGB8888, PF_XRGB8888), kBlitUnsupported);
  EXPECT_EQ(AddSubResult(PF_XRGB8888, PF_ABGR8888), kBlitUnsupported);
  EXPECT_EQ(AddSubResult(PF_RGB888, PF_ARGB8888), kBlitDone);
  // DrawnPairs filters kPixelFormats, so a drawn format absent from that list would silently
  // shrink the sweeps; the fixed count exposes it.
  EXPECT_EQ(DrawnPairs().size(), 16u);
}

}  // namespace
}  // namespace blittest
