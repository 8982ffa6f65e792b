// Texture-mapped quads and rotate-and-scale of the 32-bit image.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

#include "blit/polygon/rotate_scale.h"
#include "display/image32.h"
#include "display/surface32.h"

namespace {

constexpr std::uint32_t kBackground = 0xEE000000;

// A source whose pixel (x, y) is 0x10000 + x + 0x100 * y.
struct Numbered {
  CImage32 image;
  Numbered(int w, int h) {
    image.Create(w, h, false);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.Surface().Row(y)[x] = Texel(x, y);
  }
  static std::uint32_t Texel(int x, int y) { return 0x10000u + static_cast<std::uint32_t>(x + 0x100 * y); }
};

struct Canvas {
  CSurface32Plain s;
  int w, h;
  Canvas(int w_, int h_) : w(w_), h(h_) {
    s.Create(w, h);
    s.Fill(kBackground, nullptr);
  }
  std::uint32_t At(int x, int y) const { return s.GetPixel(x, y); }
  // The smallest rectangle holding every pixel drawn.
  Rect Drawn() const {
    Rect r{w, h, 0, 0};
    for (int y = 0; y < h; ++y) {
      const std::uint32_t* row = s.Row(y);
      for (int x = 0; x < w; ++x) {
        if (row[x] == kBackground) continue;
        r = Rect{std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
      }
    }
    return r;
  }
  std::vector<std::uint32_t> Pixels() const {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < h; ++y) out.insert(out.end(), s.Row(y), s.Row(y) + w);
    return out;
  }
};

using Points = std::array<Point, 4>;

TEST(Surface32Quad, RectangleOntoASquareOfItsSizeIsACopy) {
  Numbered src(4, 4);
  Canvas dst(20, 20);
  const Points corners{Point{10, 10}, Point{14, 10}, Point{10, 14}, Point{14, 14}};
  ASSERT_EQ(dst.s.MapRectToQuad(&src.image, nullptr, corners.data(), nullptr), 0);
  EXPECT_EQ(dst.Drawn(), (Rect{10, 10, 14, 14}));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(10 + x, 10 + y), Numbered::Texel(x, y)) << x << "," << y;
}

TEST(Surface32Quad, FlatQuadsAndCornersOutOfRangeDrawNothing) {
  Numbered src(4, 4);
  Canvas dst(20, 20);
  const Points flat{Point{2, 5}, Point{12, 5}, Point{4, 5}, Point{18, 5}};
  EXPECT_EQ(dst.s.MapRectToQuad(&src.image, nullptr, flat.data(), nullptr), 0);
  // 12.20 holds coordinates up to 2047.
  const Points far{Point{0, 0}, Point{2048, 0}, Point{0, 8}, Point{2048, 8}};
  EXPECT_EQ(dst.s.MapRectToQuad(&src.image, nullptr, far.data(), nullptr), 0);
  const Points farSource{Point{0, 0}, Point{3, 0}, Point{0, -2048}, Point{3, 3}};
  const Points square{Point{0, 0}, Point{4, 0}, Point{0, 4}, Point{4, 4}};
  EXPECT_EQ(dst.s.MapQuad(&src.image, farSource.data(), square.data(), nullptr, 0), 0);
  // The second corner from the top opposite the first: a crossed outline.
  const Points crossed{Point{0, 0}, Point{8, 9}, Point{0, 9}, Point{8, 1}};
  EXPECT_EQ(dst.s.MapRectToQuad(&src.image, nullptr, crossed.data(), nullptr), 0);
  EXPECT_EQ(dst.Drawn(), (Rect{20, 20, 0, 0}));

  const Points edge{Point{2040, 0}, Point{2047, 0}, Point{2040, 4}, Point{2047, 4}};
  Canvas wide(2048, 4);
  EXPECT_EQ(wide.s.MapRectToQuad(&src.image, nullptr, edge.data(), nullptr), 0);
  EXPECT_EQ(wide.Drawn(), (Rect{2040, 0, 2047, 4}));
}

TEST(Surface32Quad, SourcePointsOutsideTheSourceLeaveTheirPixels) {
  Numbered src(4, 4);
  Canvas dst(10, 10);
  const Points from{Point{-2, 0}, Point{3, 0}, Point{-2, 3}, Point{3, 3}};
  const Points to{Point{0, 0}, Point{6, 0}, Point{0, 4}, Point{6, 4}};
  ASSERT_EQ(dst.s.MapQuad(&src.image, from.data(), to.data(), nullptr, 0), 0);
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(dst.At(0, y), kBackground);
    EXPECT_EQ(dst.At(1, y), kBackground);
    for (int x = 2; x < 6; ++x) EXPECT_EQ(dst.At(x, y), Numbered::Texel(x - 2, y)) << x << "," << y;
  }
}

TEST(Surface32Quad, QuadOntoARectangleStopsShortOfTheRightSourcePoints) {
  Numbered src(8, 8);
  Canvas dst(10, 10);
  // Direction 1: each row's source steps by its width, so the last pixel
  // is one step short of the right edge's point (columns 0, 2, 4, 6).
  const Points from{Point{0, 0}, Point{8, 0}, Point{0, 4}, Point{8, 4}};
  const Rect rect{0, 0, 5, 5};
  ASSERT_EQ(dst.s.MapQuadToRect(&src.image, from.data(), &rect, nullptr), 0);
  EXPECT_EQ(dst.Drawn(), (Rect{0, 0, 4, 4}));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, y), Numbered::Texel(2 * x, y + 1)) << x << "," << y;
}

TEST(Surface32Quad, KeyedFormsSkipTheKey) {
  Numbered src(4, 4);
  src.image.Surface().Row(1)[2] = 0x00ABCDEF;
  src.image.SetColorKeyRgb(0xAB, 0xCD, 0xEF);
  Canvas keyed(8, 8), opaque(8, 8);
  const Points corners{Point{0, 0}, Point{4, 0}, Point{0, 4}, Point{4, 4}};
  ASSERT_EQ(keyed.s.MapRectToQuadKeyed(&src.image, nullptr, corners.data(), nullptr), 0);
  ASSERT_EQ(opaque.s.RotateScale(&src.image, nullptr, 0, 0, 0, 65536, ROTATE_TOP_LEFT, nullptr), 0);
  EXPECT_EQ(keyed.At(2, 1), kBackground);
  EXPECT_EQ(opaque.At(2, 1), 0x00ABCDEFu);
  EXPECT_EQ(keyed.At(3, 1), opaque.At(3, 1));
  Canvas turned(8, 8);
  ASSERT_EQ(turned.s.RotateScaleKeyed(&src.image, nullptr, 0, 0, 0, 65536, ROTATE_TOP_LEFT, nullptr), 0);
  EXPECT_EQ(turned.Pixels(), keyed.Pixels());
}

TEST(Surface32Quad, UnturnedRotateScaleCoversItsRectangleExactly) {
  Numbered src(9, 7);
  const Rect part{2, 1, 9, 6};  // 7 x 5
  Canvas dst(30, 30);
  ASSERT_EQ(dst.s.RotateScale(&src.image, &part, 3, 4, 0, 65536, ROTATE_TOP_LEFT, nullptr), 0);
  EXPECT_EQ(dst.Drawn(), (Rect{3, 4, 10, 9}));
  // Every row spans the columns exactly. The rows follow the left chain's
  // steps of 4/5 row, truncated in 12.20, from the first row's single step:
  // 1.8, 2.6, 3.4, 4.2 and just under 5.
  const int rows[5] = {1, 2, 3, 4, 4};
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(dst.At(3 + x, 4 + y), Numbered::Texel(2 + x, rows[y])) << x << "," << y;

  // Twice the size, unturned about any anchor: 18 x 14 from (10, 10).
  Canvas doubled(30, 30);
  ASSERT_EQ(doubled.s.RotateScale(&src.image, nullptr, 10, 10, 0, 131072, ROTATE_CENTRE, nullptr), 0);
  EXPECT_EQ(doubled.Drawn(), (Rect{10, 10, 28, 24}));
  EXPECT_EQ(doubled.At(10, 10), Numbered::Texel(0, 0));
  EXPECT_EQ(doubled.At(13, 10), Numbered::Texel(1, 0));  // 3 x 8/17 columns in
}

TEST(Surface32Quad, HalfTurnAboutTheCentre) {
  Numbered src(4, 4);
  Canvas dst(20, 20);
  // Anchor 4 turns about (x + W' / 2, y + H' / 2): the turned square lies
  // where the unturned one would.
  ASSERT_EQ(dst.s.RotateScale(&src.image, nullptr, 10, 10, 256, 65536, ROTATE_CENTRE, nullptr), 0);
  EXPECT_EQ(dst.Drawn(), (Rect{10, 10, 14, 14}));
  // Columns run backwards exactly. Rows run backwards too, stepping up from
  // the bottom corner's source row, each row taking its values after the
  // chains' step: source rows 2, 1, 0, 0.
  const int rows[4] = {2, 1, 0, 0};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(10 + x, 10 + y), Numbered::Texel(3 - x, rows[y])) << x << "," << y;

  // An odd size turns about the arithmetic half.
  Canvas odd(20, 20);
  Numbered five(5, 3);
  ASSERT_EQ(odd.s.RotateScale(&five.image, nullptr, 10, 10, 256, 65536, ROTATE_CENTRE, nullptr), 0);
  EXPECT_EQ(odd.Drawn(), (Rect{9, 9, 14, 12}));  // pivot (12, 11): x 10..15 -> 9..14, y 10..13 -> 9..12
}

TEST(Surface32Quad, AnchorsPlaceThePivot) {
  Numbered src(6, 4);
  // A quarter turn of the 6 x 4 picture at (20, 20) about each anchor.
  // Positive angles turn counter-clockwise on the screen: the top edge
  // then runs upwards from the top-left corner.
  struct Expect {
    int anchor;
    Rect drawn;
  };
  const Expect cases[] = {{ROTATE_TOP_LEFT, {20, 14, 24, 20}},     // about (20, 20)
                          {ROTATE_TOP_RIGHT, {26, 20, 30, 26}},    // about (26, 20)
                          {ROTATE_BOTTOM_LEFT, {16, 18, 20, 24}},  // about (20, 24)
                          {ROTATE_BOTTOM_RIGHT, {22, 24, 26, 30}},  // about (26, 24)
                          {ROTATE_CENTRE, {21, 19, 25, 25}}};      // about (23, 22)
  for (const Expect& e : cases) {
    Canvas dst(40, 40);
    ASSERT_EQ(dst.s.RotateScale(&src.image, nullptr, 20, 20, 128, 65536, e.anchor, nullptr), 0);
    EXPECT_EQ(dst.Drawn(), e.drawn) << e.anchor;
  }
  Canvas none(40, 40);
  EXPECT_EQ(none.s.RotateScale(&src.image, nullptr, 20, 20, 128, 65536, 5, nullptr), 0);
  EXPECT_EQ(none.s.RotateScale(&src.image, nullptr, 20, 20, 128, 65536, -1, nullptr), 0);
  EXPECT_EQ(none.Drawn(), (Rect{40, 40, 0, 0}));
}

// Clipping only removes pixels: inside the clip a clipped quad is the whole
// one, outside it nothing changes.
TEST(Surface32Quad, ClipsCutWithoutMovingAnything) {
  Numbered src(11, 7);
  std::mt19937 random(112);
  for (int n = 0; n < 300; ++n) {
    auto in = [&](int lo, int hi) { return lo + static_cast<int>(random() % static_cast<std::uint32_t>(hi - lo + 1)); };
    const int x = in(-10, 40), y = in(-10, 40), angle = in(-600, 600), scale = in(0, 4 * 65536);
    const int anchor = in(0, 4);
    const Rect clip{in(-5, 30), in(-5, 30), in(0, 45), in(0, 45)};
    Canvas whole(40, 40), cut(40, 40);
    ASSERT_EQ(whole.s.RotateScale(&src.image, nullptr, x, y, angle, scale, anchor, nullptr), 0);
    ASSERT_EQ(cut.s.RotateScale(&src.image, nullptr, x, y, angle, scale, anchor, &clip), 0);
    for (int py = 0; py < 40; ++py) {
      for (int px = 0; px < 40; ++px) {
        const bool inside = px >= clip.left && px < clip.right && py >= clip.top && py < clip.bottom;
        ASSERT_EQ(cut.At(px, py), inside ? whole.At(px, py) : kBackground)
            << "at " << px << "," << py << " angle " << angle << " scale " << scale << " anchor " << anchor;
      }
    }
  }
}

// Turned by any angle, the picture keeps its area up to its outline, and
// every pixel drawn is one of its texels: the chains change edges where the
// outline turns.
TEST(Surface32Quad, TurnedPicturesKeepTheirArea) {
  Numbered src(14, 9);
  for (int angle = 0; angle < 512; angle += 7) {
    for (const int anchor : {ROTATE_TOP_LEFT, ROTATE_CENTRE, ROTATE_BOTTOM_RIGHT}) {
      Canvas dst(60, 60);
      ASSERT_EQ(dst.s.RotateScale(&src.image, nullptr, 23, 25, angle, 65536, anchor, nullptr), 0);
      int area = 0;
      for (const std::uint32_t p : dst.Pixels()) {
        if (p == kBackground) continue;
        ++area;
        ASSERT_TRUE((p & 0xFF) < 14 && ((p >> 8) & 0xFF) < 9 && (p >> 16) == 1) << std::hex << p;
      }
      EXPECT_NEAR(area, 14 * 9, 2 * (14 + 9)) << "angle " << angle << " anchor " << anchor;
    }
  }
}

// Any convex quad, either way round: pixels well inside it are drawn and
// none well outside it. Corners on a circle at random angles give quads
// whose second corner from the top is either neighbour of the first and
// whose lowest corner is not always the opposite one, so that a chain runs
// along one, two or three edges; and triangles, two of whose corners are
// one point.
TEST(Surface32Quad, ConvexQuadsFillTheirOutline) {
  Numbered src(8, 8);
  std::mt19937 random(4112);
  const double kTurn = 6.283185307179586;
  for (int n = 0; n < 20000; ++n) {
    std::array<double, 4> angles;
    for (double& a : angles) a = kTurn * (random() % 1000) / 1000.0;
    std::sort(angles.begin(), angles.end());
    const double cx = 30 + random() % 10, cy = 30 + random() % 10, r = 8 + random() % 20;
    // Outline order is corners 0, 1, 3, 2; reversed half of the time.
    std::array<Point, 4> outline;
    for (std::size_t i = 0; i < 4; ++i) {
      const double a = angles[n % 2 ? 3 - i : i];
      outline[i] = Point{static_cast<int>(std::lround(cx + r * std::cos(a))), static_cast<int>(std::lround(cy + r * std::sin(a)))};
    }
    // Now and then a triangle: two corners on one point.
    if (n % 7 == 3) outline[static_cast<std::size_t>(n / 7 % 4)] = outline[static_cast<std::size_t>((n / 7 + 1) % 4)];
    const Points corners{outline[0], outline[1], outline[3], outline[2]};
    Canvas dst(80, 80);
    ASSERT_EQ(dst.s.MapRectToQuad(&src.image, nullptr, corners.data(), nullptr), 0);

    // Rounding can bend a thin quad inwards; only convex ones are checked.
    double orientation = 0;
    int left = 0, right = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const Point& a = outline[i];
      const Point& b = outline[(i + 1) % 4];
      const Point& c = outline[(i + 2) % 4];
      orientation += double(a.x) * b.y - double(b.x) * a.y;
      const double turn = double(b.x - a.x) * (c.y - b.y) - double(b.y - a.y) * (c.x - b.x);
      left += turn < 0, right += turn > 0;
    }
    if ((left != 0 && right != 0) || std::abs(orientation) < 200) continue;
    // Nothing beyond the outline's box and a margin; inside, edge by edge.
    Rect box{80, 80, 0, 0};
    for (const Point& p : outline)
      box = Rect{std::min(box.left, p.x - 3), std::min(box.top, p.y - 3), std::max(box.right, p.x + 4),
                 std::max(box.bottom, p.y + 4)};
    const Rect drawn = dst.Drawn();
    ASSERT_TRUE(drawn.left >= box.left && drawn.top >= box.top && drawn.right <= box.right &&
                drawn.bottom <= box.bottom)
        << "quad " << n << " spilt far";
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, 80); ++y) {
      for (int x = std::max(box.left, 0); x < std::min(box.right, 80); ++x) {
        // The least signed distance of the pixel's centre inside the edges.
        double least = 1e9;
        for (std::size_t i = 0; i < 4; ++i) {
          const Point& a = outline[i];
          const Point& b = outline[(i + 1) % 4];
          const double ex = b.x - a.x, ey = b.y - a.y, length = std::hypot(ex, ey);
          if (length == 0) continue;
          const double side = (ex * (y + 0.5 - a.y) - ey * (x + 0.5 - a.x)) / length;
          least = std::min(least, orientation > 0 ? side : -side);
        }
        const bool drawn = dst.At(x, y) != kBackground;
        auto where = [&] {
          std::ostringstream o;
          o << "quad " << n << " at " << x << "," << y << ":";
          for (const Point& p : corners) o << " (" << p.x << "," << p.y << ")";
          return o.str();
        };
        if (least > 2) {
          ASSERT_TRUE(drawn) << where() << " missed";
        }
        if (least < -2) {
          ASSERT_FALSE(drawn) << where() << " spilt";
        }
      }
    }
  }
}

TEST(Surface32Quad, WithoutPixelsOrSourceAnswersOne) {
  Numbered src(2, 2);
  CSurface32Plain empty;
  Canvas dst(4, 4);
  const Points corners{Point{0, 0}, Point{2, 0}, Point{0, 2}, Point{2, 2}};
  EXPECT_EQ(empty.MapRectToQuad(&src.image, nullptr, corners.data(), nullptr), 1);
  EXPECT_EQ(dst.s.MapRectToQuad(nullptr, nullptr, corners.data(), nullptr), 1);
  EXPECT_EQ(dst.s.MapQuadKeyed(&src.image, nullptr, corners.data(), nullptr, 0), 1);
  EXPECT_EQ(dst.s.RotateScaleKeyed(nullptr, nullptr, 0, 0, 0, 65536, 0, nullptr), 1);
}

}  // namespace
