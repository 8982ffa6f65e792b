/*
 * Tests pictures drawn as turned or scaled quads, at three depths. The corner tests call the quad
 * builders directly and compare source and destination corners with worked numbers. The fixture
 * tests replace three polygon operations with recorders, which show the operation a front end
 * picks and the arguments that reach it, without drawing. The drawing tests reuse that fixture,
 * install real operations over the recorders and compare whole surfaces byte by byte.
 */
#include "display/transform/sprite_transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "blit/core/operations.h"
#include "blit/polygon/polygon.h"
#include "display/headless_display.h"
#include "platform/app/application.h"

namespace {

using Corners = std::vector<Point>;

Corners DstOf(const RotatedQuad& q) { return Corners(q.dst, q.dst + 4); }
Corners SrcOf(const RotatedQuad& q) { return Corners(q.src, q.src + 4); }

// The worked corners of a 100 x 40 picture whose clip rectangle is the whole picture.
TEST(SpriteCorners, WorkedExamples) {
  const Rect whole{0, 0, 100, 40};
  struct Case {
    const char* what;
    std::function<bool(RotatedQuad*)> build;
    Corners dst;
  };
  // Corners start at the source's top left and go clockwise, so their order shows a turn or a
  // mirroring. Perspective and roto-zoom angles count 512 to the full turn, quarter turns take
  // degrees. Scale 65536 is full size, as is 0 for quarter turns. At 32768 the picture becomes 50
  // x 20, so 90 degrees at (10, 20) spans 10 to 10 + 20 - 1 = 29 across and 20 to 20 + 50 - 1 = 69
  // down.
  const Case cases[] = {
      {"perspective upright", [](RotatedQuad* q) { return PerspectiveTurnQuad(100, 40, 525, 300, 0, q); },
       {{475, 280}, {574, 280}, {574, 319}, {475, 319}}},
      {"perspective edge-on", [](RotatedQuad* q) { return PerspectiveTurnQuad(100, 40, 525, 300, 128, q); },
       {{525, 260}, {524, 287}, {524, 313}, {525, 339}}},
      // The width truncates (70.7 gives 70); the edge heights round (29.6 and 61.9).
      {"perspective eighth turn", [](RotatedQuad* q) { return PerspectiveTurnQuad(100, 40, 525, 300, 64, q); },
       {{490, 269}, {559, 285}, {559, 314}, {490, 330}}},
      {"perspective half turn mirrors", [](RotatedQuad* q) { return PerspectiveTurnQuad(100, 40, 525, 300, 256, q); },
       {{575, 280}, {474, 280}, {474, 319}, {575, 319}}},
      {"perspective angle 512 is 0", [](RotatedQuad* q) { return PerspectiveTurnQuad(100, 40, 525, 300, 512, q); },
       {{475, 280}, {574, 280}, {574, 319}, {475, 319}}},
      {"quarter 90", [](RotatedQuad* q) { return QuarterTurnQuad(100, 40, 10, 20, 90, 0, q); },
       {{49, 20}, {49, 119}, {10, 119}, {10, 20}}},
      {"quarter 90 at half size", [](RotatedQuad* q) { return QuarterTurnQuad(100, 40, 10, 20, 90, 32768, q); },
       {{29, 20}, {29, 69}, {10, 69}, {10, 20}}},
      {"quarter 180", [](RotatedQuad* q) { return QuarterTurnQuad(100, 40, 10, 20, 180, 0, q); },
       {{109, 59}, {10, 59}, {10, 20}, {109, 20}}},
      {"quarter 270", [](RotatedQuad* q) { return QuarterTurnQuad(100, 40, 10, 20, 270, 0, q); },
       {{10, 119}, {10, 20}, {49, 20}, {49, 119}}},
      {"quarter 45 is upright", [](RotatedQuad* q) { return QuarterTurnQuad(100, 40, 10, 20, 45, 0, q); },
       {{10, 20}, {109, 20}, {109, 59}, {10, 59}}},
      {"quarter 360 is upright", [](RotatedQuad* q) { return QuarterTurnQuad(100, 40, 10, 20, 360, 65536, q); },
       {{10, 20}, {109, 20}, {109, 59}, {10, 59}}},
      {"roto-zoom upright",
       [&](RotatedQuad* q) { return RotoZoomQuad(100, 40, whole, 400, 300, 0, 65536, 65536, q); },
       {{351, 281}, {450, 281}, {450, 320}, {351, 320}}},
      {"roto-zoom quarter turn",
       [&](RotatedQuad* q) { return RotoZoomQuad(100, 40, whole, 400, 300, 128, 65536, 65536, q); },
       {{419, 251}, {419, 350}, {380, 350}, {380, 251}}},
      {"roto-zoom angle -128 is 384",
       [&](RotatedQuad* q) { return RotoZoomQuad(100, 40, whole, 400, 300, -128, 65536, 65536, q); },
       {{381, 349}, {381, 250}, {420, 250}, {420, 349}}},
      // W = -99: left = 49, right = -49, so the left column lands on the right.
      {"roto-zoom mirrored",
       [&](RotatedQuad* q) { return RotoZoomQuad(100, 40, whole, 400, 300, 0, -65536, 65536, q); },
       {{449, 281}, {351, 281}, {351, 320}, {449, 320}}},
  };
  for (const Case& c : cases) {
    RotatedQuad q;
    ASSERT_TRUE(c.build(&q)) << c.what;
    EXPECT_EQ(DstOf(q), c.dst) << c.what;
    // A turn or mirror changes the destination side alone. The corners name pixels, so the last
    // column is 99, not 100.
    EXPECT_EQ(SrcOf(q), (Corners{{0, 0}, {99, 0}, {99, 39}, {0, 39}})) << c.what;
  }
}

// Compares two built quads instead of fixed numbers: -128 + 512 = 384, so a negative angle has to
// wrap to the same turn.
TEST(SpriteCorners, AngleMinus128TurnsLike384) {
  RotatedQuad a, b;
  ASSERT_TRUE(RotoZoomQuad(100, 40, Rect{0, 0, 100, 40}, 400, 300, -128, 65536, 65536, &a));
  ASSERT_TRUE(RotoZoomQuad(100, 40, Rect{0, 0, 100, 40}, 400, 300, 384, 65536, 65536, &b));
  EXPECT_EQ(DstOf(a), DstOf(b));
}

// A side is measured between its corner pixels: 100 columns give an extent of 99 before scaling,
// and a single column gives 0 at whatever scale.
TEST(SpriteCorners, RotoZoomNeedsScaledExtents) {
  const Rect whole{0, 0, 100, 40};
  RotatedQuad q;
  EXPECT_FALSE(RotoZoomQuad(100, 40, whole, 0, 0, 0, 0, 65536, &q));
  EXPECT_FALSE(RotoZoomQuad(100, 40, whole, 0, 0, 0, 65536, 0, &q));
  EXPECT_FALSE(RotoZoomQuad(1, 40, Rect{0, 0, 1, 40}, 0, 0, 0, 65536, 65536, &q));  // one pixel wide
  EXPECT_FALSE(RotoZoomQuad(100, 40, whole, 0, 0, 0, 300, 65536, &q));  // 99 * 300 / 65536 rounds to 0
  EXPECT_TRUE(RotoZoomQuad(100, 40, whole, 0, 0, 0, 400, 65536, &q));   // ... and 99 * 400 / 65536 to 1
}

TEST(SpriteCorners, RotoZoomStretchesTheClipOverTheWholeSize) {
  RotatedQuad q;
  // The clip's right and bottom are excluded, so 10 to 30 gives source columns 10 to 29. The
  // destination still comes from the full 100 x 40: left is 400 - 99 / 2 = 351 and right 351 + 99
  // = 450. The 20 x 10 clip is therefore enlarged even at scale 65536.
  ASSERT_TRUE(RotoZoomQuad(100, 40, Rect{10, 5, 30, 15}, 400, 300, 0, 65536, 65536, &q));
  EXPECT_EQ(SrcOf(q), (Corners{{10, 5}, {29, 5}, {29, 14}, {10, 14}}));
  EXPECT_EQ(DstOf(q), (Corners{{351, 281}, {450, 281}, {450, 320}, {351, 320}}));
}

// The positions themselves fit in 32 bits, but a corner does not: 0x7FFFFFF0 is 2147483632, and 99
// more passes the maximum of 2147483647. The perspective case passes the minimum, 50 to the left
// of its centre.
TEST(SpriteCorners, CornersOutsideThe32BitRangeDrawNothing) {
  RotatedQuad q;
  EXPECT_FALSE(QuarterTurnQuad(100, 40, 0x7FFFFFF0, 0, 0, 0, &q));
  EXPECT_FALSE(RotoZoomQuad(100, 40, Rect{0, 0, 100, 40}, 0x7FFFFFF0, 0, 0, 65536, 65536, &q));
  EXPECT_FALSE(PerspectiveTurnQuad(100, 40, -0x7FFFFFF0, 0, 0, &q));
}

// --- the front ends on surfaces ---------------------------------------------

struct PolygonCall {
  PolygonOp op;
  Corners src, dst;
  bool clipped = false;
  int flag = -1, count = 0, alpha = -1;
};
// Record is a plain function with no object to write to, so its calls collect here until a test or
// the setup clears them.
std::vector<PolygonCall> g_calls;

// The template parameter marks each record with the operation this instance was installed for.
template <PolygonOp Op>
int Record(const PolygonArgs& a) {
  g_calls.push_back({Op, Corners(a.srcPoints, a.srcPoints + a.count), Corners(a.dstPoints, a.dstPoints + a.count),
                     a.clip != nullptr, a.flag, a.count, a.alpha});
  return 0;
}

class SpriteTransformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(display.SetMode(64, 48, PF_XRGB8888), 0);
    ASSERT_EQ(dst.Create(64, 48, false), 0);
    ASSERT_EQ(src.Create(100, 40, false), 0);
    g_calls.clear();
    Install(Record<PolygonOp::Polygon>, Record<PolygonOp::PolygonKeyed>, Record<PolygonOp::QuadAlpha>);
  }
  // The operations are registered outside the fixture, so destroying its members would leave the
  // recorders in place.
  void TearDown() override { Install(nullptr, nullptr, nullptr); }

  static void Install(PolygonFn polygon, PolygonFn keyed, PolygonFn alpha) {
    SetPolygonOperation(PolygonOp::Polygon, polygon);
    SetPolygonOperation(PolygonOp::PolygonKeyed, keyed);
    SetPolygonOperation(PolygonOp::QuadAlpha, alpha);
  }

  ScopedThreadContext context;
  CHeadlessDisplay display;
  CSurface dst, src;
};

// Each case has to make exactly one polygon call, even though the perspective and roto-zoom quads
// lie wholly outside the 64 x 48 destination: the front ends don't drop them. Opacity picks the
// operation: the cases below 256 go to the alpha quad, with -1 arriving as 255, and those from 256
// on go to the keyed polygon with alpha 0.
TEST_F(SpriteTransformTest, EachFrontEndDrawsThroughItsPolygon) {
  const Rect clip{0, 0, 10, 10};
  struct Case {
    const char* what;
    std::function<int()> call;
    PolygonOp op;
    bool clipped;
    int alpha;
  };
  const Case cases[] = {
      {"perspective", [&] { return BltPerspectiveTurn(&dst, &src, 525, 300, 0); }, PolygonOp::PolygonKeyed, false, 0},
      {"quarter keyed", [&] { return BltRotated90Keyed(&dst, &src, 10, 20, 90, 0); }, PolygonOp::PolygonKeyed, false, 0},
      {"quarter", [&] { return BltRotated90(&dst, &src, 10, 20, 90, 0); }, PolygonOp::Polygon, false, 0},
      {"roto-zoom keyed", [&] { return BltRotoZoomKeyed(&dst, &src, 400, 300, 0, 65536, 65536, &clip); },
       PolygonOp::PolygonKeyed, true, 0},
      {"roto-zoom", [&] { return BltRotoZoom(&dst, &src, 400, 300, 0, 65536, 65536, &clip); }, PolygonOp::Polygon,
       true, 0},
      {"roto-zoom alpha 128", [&] { return BltRotoZoomAlpha(&dst, &src, 400, 300, 0, 65536, 65536, 128); },
       PolygonOp::QuadAlpha, false, 128},
      {"roto-zoom alpha -1", [&] { return BltRotoZoomAlpha(&dst, &src, 400, 300, 0, 65536, 65536, -1); },
       PolygonOp::QuadAlpha, false, 255},
      {"roto-zoom alpha 0", [&] { return BltRotoZoomAlpha(&dst, &src, 400, 300, 0, 65536, 65536, 0); },
       PolygonOp::QuadAlpha, false, 0},
      {"roto-zoom alpha 256", [&] { return BltRotoZoomAlpha(&dst, &src, 400, 300, 0, 65536, 65536, 256); },
       PolygonOp::PolygonKeyed, false, 0},
      {"roto-zoom alpha 511", [&] { return BltRotoZoomAlpha(&dst, &src, 400, 300, 0, 65536, 65536, 511); },
       PolygonOp::PolygonKeyed, false, 0},
  };
  for (const Case& c : cases) {
    g_calls.clear();
    EXPECT_EQ(c.call(), 0) << c.what;
    ASSERT_EQ(g_calls.size(), 1u) << c.what;
    const PolygonCall& call = g_calls[0];
    EXPECT_EQ(call.op, c.op) << c.what;
    EXPECT_EQ(call.clipped, c.clipped) << c.what;
    EXPECT_EQ(call.flag, 0) << c.what;
    EXPECT_EQ(call.count, 4) << c.what;
    EXPECT_EQ(call.alpha, c.alpha) << c.what;
    // The 10 x 10 clip of two roto-zoom cases leaves these corners whole: it reaches the polygon
    // as a clip and is not a source rectangle.
    EXPECT_EQ(call.src, (Corners{{0, 0}, {99, 0}, {99, 39}, {0, 39}})) << c.what;
  }
}

// An empty result counts as success: 99 * 100 / 65536 rounds to 0, so the call returns 0 without
// reaching a polygon. A null surface is told apart from that by kBlitNoPixels.
TEST_F(SpriteTransformTest, NothingIsCalledWhenTheScalesLeaveNothing) {
  EXPECT_EQ(BltRotoZoom(&dst, &src, 0, 0, 0, 0, 65536), 0);
  EXPECT_EQ(BltRotoZoomKeyed(&dst, &src, 0, 0, 0, 65536, 0), 0);
  EXPECT_EQ(BltRotoZoomAlpha(&dst, &src, 0, 0, 0, 100, 65536, 128), 0);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(BltRotoZoom(nullptr, &src, 0, 0, 0, 65536, 65536), kBlitNoPixels);
  EXPECT_EQ(BltRotated90(&dst, nullptr, 0, 0, 0, 0), kBlitNoPixels);
  EXPECT_EQ(BltQuadAlpha(nullptr, &src, 0, nullptr, nullptr, nullptr, 0, 4), kBlitNoPixels);
}

// --- drawn for real ------------------------------------------------------------

class SpriteDrawingTest : public SpriteTransformTest {
 protected:
  // The base setup has to run first, because it installs the recorders that the real operations
  // replace here. Its 100 x 40 source gives way to a 20 x 12 one.
  void SetUp() override {
    SpriteTransformTest::SetUp();
    Install(blit::DrawPolygon, blit::DrawPolygonKeyed, blit::DrawQuadAlpha);
    ASSERT_EQ(src.Create(20, 12, false), 0);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 20; ++x) Put(src, x, y, 0x00102030u + static_cast<std::uint32_t>(x * 0x0B0907 + y * 0x050301));
    }
    // One pixel in the key colour gives keyed drawing something to leave out. Its red and blue are
    // equal, so the pixel word and the colour reference agree whichever of the two comes first in
    // each.
    Put(src, 3, 3, 0x00FF00FFu);
    src.SetColorKey(MakeColorRef(255, 0, 255));
  }
  static void Put(CSurface& s, int x, int y, std::uint32_t v) { std::memcpy(s.GetPixelBuffer().Row(y) + x * 4, &v, 4); }
  static std::vector<std::uint8_t> Pixels(const CSurface& s) {
    const PixelBuffer& p = s.GetPixelBuffer();
    return std::vector<std::uint8_t>(p.bits, p.bits + p.pitch * p.clip.bottom);
  }
  void Fill(CSurface& s, std::uint32_t v) {
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) Put(s, x, y, v + static_cast<std::uint32_t>(x + y));
    }
  }
};

TEST_F(SpriteDrawingTest, QuadAlphaFromOpacity256OnDrawsTheKeyedPolygon) {
  const Point srcPts[4] = {{0, 0}, {19, 0}, {19, 11}, {0, 11}};
  const Point dstPts[4] = {{5, 3}, {50, 9}, {44, 40}, {2, 30}};
  for (int alpha : {256, 511, 0x7FFFFFFF}) {
    CSurface keyed;
    ASSERT_EQ(keyed.Create(64, 48, false), 0);
    Fill(dst, 0x00404040u);
    Fill(keyed, 0x00404040u);
    const std::vector<std::uint8_t> before = Pixels(dst);
    EXPECT_EQ(BltQuadAlpha(&dst, &src, alpha, srcPts, dstPts, nullptr, 0, 4), 0);
    // Without this check, two surfaces on which nothing was drawn would also compare equal.
    EXPECT_NE(Pixels(dst), before);
    EXPECT_EQ(keyed.BltPolygonKeyed(&src, srcPts, dstPts, nullptr, 0, 4), 0);
    EXPECT_EQ(Pixels(dst), Pixels(keyed)) << alpha;
  }
}

TEST_F(SpriteDrawingTest, RotoZoomAlphaFromOpacity256OnDrawsAsRotoZoomKeyed) {
  CSurface keyed;
  ASSERT_EQ(keyed.Create(64, 48, false), 0);
  Fill(dst, 0x00202020u);
  Fill(keyed, 0x00202020u);
  EXPECT_EQ(BltRotoZoomAlpha(&dst, &src, 30, 20, 37, 90000, 70000, 300), 0);
  EXPECT_EQ(BltRotoZoomKeyed(&keyed, &src, 30, 20, 37, 90000, 70000, nullptr), 0);
  EXPECT_EQ(Pixels(dst), Pixels(keyed));
  // Below 256 it blends: the two differ.
  EXPECT_EQ(BltRotoZoomAlpha(&dst, &src, 30, 20, 37, 90000, 70000, 128), 0);
  EXPECT_NE(Pixels(dst), Pixels(keyed));
}

TEST_F(SpriteDrawingTest, QuadAlphaReportsLockFailures) {
  const Point pts[4] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
  src.SetLockFailsForTest(true);
  EXPECT_EQ(BltQuadAlpha(&dst, &src, 128, pts, pts, nullptr, 0, 4), kBlitNoPixels);
  src.SetLockFailsForTest(false);
  dst.SetLockFailsForTest(true);
  EXPECT_EQ(BltQuadAlpha(&dst, &src, 128, pts, pts, nullptr, 0, 4), kBlitNoPixels);
  dst.SetLockFailsForTest(false);
  // With both locks working the same call succeeds, so the two failures came from the locks and
  // not from the points or the opacity.
  EXPECT_EQ(BltQuadAlpha(&dst, &src, 128, pts, pts, nullptr, 0, 4), 0);
}

}  // namespace
