/*
 * Checks the cosine table, the rounding division and the corners of turned rectangles. Some of the
 * rectangle tests go further than the corners: Draw passes the quad to the reference scan
 * conversion and collects which texel lands on which pixel. That ties the corner convention,
 * inclusive at both ends, to the pixels actually covered.
 */
#include "blit/polygon/rotate_scale.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "blit/polygon/cos_table.h"
#include "blit/polygon/polygon_reference.h"
#include "blit/polygon/scan_convert.h"

namespace {

// Entries are 65536 times the cosine of i / 512 of a turn, so 128 is a quarter and 256 a half.
// Angles outside 0 to 511 wrap: -128 + 512 = 384.
TEST(CosTable, KnownEntries) {
  BuildCosTable();
  const std::pair<int, std::int32_t> entries[] = {{0, 65536}, {1, 65531}, {2, 65516}, {127, 804}, {128, 0},
                                                  {129, -804}, {256, -65536}, {384, 0}};
  for (const auto& [i, value] : entries) EXPECT_EQ(g_CosTable[i], value) << "entry " << i;
  EXPECT_EQ(SinOfAngle(128), 65536);
  EXPECT_EQ(CosOfAngle(-128), CosOfAngle(384));
  EXPECT_EQ(CosOfAngle(512 + 7), CosOfAngle(7));
}

// 3 * 0x8000 / 65536 is 1.5 and goes to 2, its negative to -2; 5 / 4 = 1.25 goes down and 7 / 4 =
// 1.75 up.
TEST(MulDivRound, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(MulDivRound(3, 0x8000, 65536), 2);
  EXPECT_EQ(MulDivRound(-3, 0x8000, 65536), -2);
  EXPECT_EQ(MulDivRound(5, 1, 4), 1);
  EXPECT_EQ(MulDivRound(7, 1, 4), 2);
  EXPECT_EQ(MulDivRound(1, 1, 0), 0);
}

TEST(MulDiv, RoundsLikeMulDivRoundButAnswersMinusOneWhenItCannot) {
  struct Case {
    std::int32_t a, b, c, want;
  };
  // 40 * 65536 / 98304 = 26.7 gives 27. The last case lands exactly on the least 32-bit value and
  // must still count as fitting, while 0x7FFFFFFF * 4 does not.
  const Case cases[] = {
      {3, 0x8000, 65536, 2},  {-3, 0x8000, 65536, -2}, {3, 0x8000, -65536, -2}, {40, 65536, 98304, 27},
      {40, 65536, 32768, 80}, {1, 1, 0, -1},            {0x7FFFFFFF, 4, 1, -1},   {-0x40000000, 4, 2, -2147483647 - 1},
  };
  for (const Case& k : cases) EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.want) << k.a << " * " << k.b << " / " << k.c;
}

using TexelRows = std::map<int, std::vector<std::pair<int, Point>>>;

// The polygon of the turned rectangle, each row's pixels with their texels.
TexelRows Draw(const RotatedQuad& q) {
  TexelRows rows;
  // The clip starts at 0, so the quads under test need coordinates from 0 to 99 to be seen whole.
  const blit::PolygonShape shape{q.dst, q.src, 4, Rect{0, 0, 100, 100}, false};
  polygontest::ForEachTexel(shape, [&](int x, int row, Point texel) { rows[row].push_back({x, texel}); });
  return rows;
}

std::vector<Point> Corners(const RotatedQuad& q) { return std::vector<Point>(q.dst, q.dst + 4); }

// A side of 4 runs from x = 10 to x = 14 with both ends drawn, so the 4 x 3 rectangle covers 5 x 4
// pixels.
TEST(RotateScale, UnturnedRectangleCoversOneMorePixelEachWay) {
  RotatedQuad q;
  ASSERT_TRUE(RotateScaleQuad(Rect{0, 0, 4, 3}, 10, 10, 0, 0x10000, ROTATE_TOP_LEFT, &q));
  EXPECT_EQ(Corners(q), (std::vector<Point>{{10, 10}, {14, 10}, {14, 13}, {10, 13}}));
  EXPECT_EQ(std::vector<Point>(q.src, q.src + 4), (std::vector<Point>{{0, 0}, {3, 0}, {3, 2}, {0, 2}}));
  const TexelRows rows = Draw(q);
  ASSERT_EQ(rows.size(), 4u);
  // Three texel rows spread over four pixel rows: 0, 0.67, 1.33, 2 appear rounded to the nearest.
  // The columns below, 0, 0.75, 1.5, 2.25, 3, appear rounded down.
  const int texelRows[] = {0, 1, 1, 2};
  for (const auto& [row, pixels] : rows) {
    ASSERT_EQ(pixels.size(), 5u);
    const int columns[] = {0, 0, 1, 2, 3};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(pixels[i].first, 10 + i);
      EXPECT_EQ(pixels[i].second, (Point{columns[i], texelRows[row - 10]}));
    }
  }
}

TEST(RotateScale, QuarterTurnIsClockwise) {
  RotatedQuad q;
  ASSERT_TRUE(RotateScaleQuad(Rect{0, 0, 4, 3}, 10, 10, 128, 0x10000, ROTATE_TOP_LEFT, &q));
  // The top right corner, 4 to the right of the pivot, moves to 4 below it; the bottom left, 3
  // below, moves to 3 to the left.
  EXPECT_EQ(Corners(q), (std::vector<Point>{{10, 10}, {10, 14}, {7, 14}, {7, 10}}));
  const TexelRows rows = Draw(q);
  EXPECT_EQ(rows.begin()->first, 10);
  EXPECT_EQ(rows.rbegin()->first, 14);
  const std::vector<std::pair<int, Point>> row10 = {{7, {0, 2}}, {8, {0, 1}}, {9, {0, 0}}, {10, {0, 0}}};
  EXPECT_EQ(rows.at(10), row10);
}

TEST(RotateScale, HalfTurnAboutTheCentre) {
  RotatedQuad q;
  ASSERT_TRUE(RotateScaleQuad(Rect{0, 0, 5, 3}, 10, 10, 256, 0x10000, ROTATE_CENTRE, &q));
  // The pivot is (10 + 2, 10 + 1) = (12, 11), with the halves of 5 and 3 rounded down. The turned
  // quad therefore covers 9 to 14 and 9 to 12, one pixel up and left of the unturned one.
  EXPECT_EQ(Corners(q), (std::vector<Point>{{14, 12}, {9, 12}, {9, 9}, {14, 9}}));
  const TexelRows rows = Draw(q);
  EXPECT_EQ(rows.begin()->first, 9);
  EXPECT_EQ(rows.rbegin()->first, 12);
  for (const auto& [row, pixels] : rows) {
    EXPECT_EQ(pixels.front().first, 9);
    EXPECT_EQ(pixels.back().first, 14);
  }
}

TEST(RotateScale, AnglesWrapAndAnchorsPickTheirCorner) {
  const Rect r{2, 3, 9, 8};
  for (int anchor = 0; anchor <= 4; ++anchor) {
    RotatedQuad a, b, c, d;
    ASSERT_TRUE(RotateScaleQuad(r, 20, 30, 512, 0x18000, anchor, &a));
    ASSERT_TRUE(RotateScaleQuad(r, 20, 30, 0, 0x18000, anchor, &b));
    EXPECT_EQ(Corners(a), Corners(b));
    ASSERT_TRUE(RotateScaleQuad(r, 20, 30, -128, 0x18000, anchor, &c));
    ASSERT_TRUE(RotateScaleQuad(r, 20, 30, 384, 0x18000, anchor, &d));
    EXPECT_EQ(Corners(c), Corners(d));
  }
  // The pivot stays where it is: corners 0, 1, 3, 2 for anchors 0 to 3.
  const int pivotCorner[] = {0, 1, 3, 2};
  // The centre anchor is left out because its pivot is not a corner.
  for (int anchor = 0; anchor < 4; ++anchor) {
    RotatedQuad unturned, turned;
    ASSERT_TRUE(RotateScaleQuad(r, 20, 30, 0, 0x10000, anchor, &unturned));
    ASSERT_TRUE(RotateScaleQuad(r, 20, 30, 77, 0x10000, anchor, &turned));
    EXPECT_EQ(turned.dst[pivotCorner[anchor]], unturned.dst[pivotCorner[anchor]]) << "anchor " << anchor;
  }
}

TEST(RotateScale, NothingWhenTheScaleLeavesNoSide) {
  RotatedQuad q;
  EXPECT_FALSE(RotateScaleQuad(Rect{0, 0, 4, 3}, 0, 0, 0, 0, ROTATE_TOP_LEFT, &q));
  EXPECT_FALSE(RotateScaleQuad(Rect{0, 0, 4, 3}, 0, 0, 0, 0x1000, ROTATE_TOP_LEFT, &q));  // 3/16 rounds to 0
  EXPECT_FALSE(RotateScaleQuad(Rect{0, 0, 0, 3}, 0, 0, 0, 0x10000, ROTATE_TOP_LEFT, &q));
  ASSERT_TRUE(RotateScaleQuad(Rect{0, 0, 3, 3}, 0, 0, 0, 0x8000, ROTATE_TOP_LEFT, &q));
  EXPECT_EQ(q.dst[2], (Point{2, 2}));  // 1.5 rounds up to 2
  // The right corner would be 0x7FFFFFFE + 4, so the call must fail although the pivot itself and
  // the scale are acceptable.
  EXPECT_FALSE(RotateScaleQuad(Rect{0, 0, 4, 3}, 0x7FFFFFFE, 0, 0, 0x10000, ROTATE_CENTRE, &q));  // beyond 32 bits
}

}  // namespace
