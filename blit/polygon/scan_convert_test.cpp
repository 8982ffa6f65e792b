/*
 * Drives the scan conversion with a step that only records, giving a map from (column, row) to the
 * texel shown there. Record builds the shape and the map, and Row and Span then cut single rows
 * out of it. The first tests compare these with spans and texels worked out by hand. The last two
 * run random quads again with another vertex order or a lower clip top and compare whole maps, so
 * one wrong texel is enough to fail.
 */
#include "blit/polygon/scan_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "blit/polygon/polygon_reference.h"

namespace {

using blit::PolygonShape;
using blit::PolygonSpan;

// The texel each drawn pixel shows, by (x, row), from a pixel step that
// only records.
using TexelMap = std::map<std::pair<int, int>, Point>;

// Only the low byte of flag selects exclusive ends, so 256 counts as off. The emplace reports a
// repeated key, which catches a pixel drawn twice within one polygon.
TexelMap Record(const std::vector<Point>& dst, const std::vector<Point>& src, int flag,
                Rect clip = Rect{0, 0, 100, 100}) {
  TexelMap texels;
  const PolygonShape shape{dst.data(), src.data(), static_cast<std::int32_t>(dst.size()), clip, (flag & 0xFF) != 0};
  polygontest::ForEachTexel(shape, [&](int x, int row, Point texel) {
    EXPECT_TRUE(texels.emplace(std::make_pair(x, row), texel).second) << "pixel drawn twice";
  });
  return texels;
}

// The columns drawn on one row, with their texels, left to right.
std::vector<std::pair<int, Point>> Row(const TexelMap& texels, int row) {
  // The map sorts by column before row, so picking out one row leaves its columns in ascending
  // order.
  std::vector<std::pair<int, Point>> out;
  for (const auto& [pos, texel] : texels) {
    if (pos.second == row) out.push_back({pos.first, texel});
  }
  return out;
}

// An empty row gives the inverted span {1, 0}, which no drawn row can produce. Only the two end
// columns are compared, so a gap between them would not show here.
std::pair<int, int> Span(const TexelMap& texels, int row) {
  const auto r = Row(texels, row);
  if (r.empty()) return {1, 0};
  return {r.front().first, r.back().first};
}

TEST(ScanConvert, SquareCopiesItsBlockOneToOne) {
  const TexelMap t = Record({{10, 10}, {19, 10}, {19, 19}, {10, 19}}, {{0, 0}, {9, 0}, {9, 9}, {0, 9}}, 0);
  ASSERT_EQ(t.size(), 100u);
  for (const auto& [pos, texel] : t) EXPECT_EQ(texel, (Point{pos.first - 10, pos.second - 10}));
}

struct SmallSquareCase {
  int last;  // source points 0 .. last
  std::vector<int> columns;
  std::vector<int> rows;
};

// Four pixels with exclusive ends divide by 3 + 1. With last = 3 the step is 0.75: columns start
// at 0 and reach 0.75, 1.5, 2.25, hence 0, 0, 1, 2. Rows start from the half added at the vertex,
// 0.5, 1.25, 2.0, 2.75, hence 0, 1, 2, 2. With last = 4 the step is exactly 1.
TEST(ScanConvert, ExclusiveEndsStopOneStepShort) {
  const SmallSquareCase cases[] = {{3, {0, 0, 1, 2}, {0, 1, 2, 2}}, {4, {0, 1, 2, 3}, {0, 1, 2, 3}}};
  for (const SmallSquareCase& c : cases) {
    const int l = c.last;
    const TexelMap t = Record({{10, 10}, {13, 10}, {13, 13}, {10, 13}}, {{0, 0}, {l, 0}, {l, l}, {0, l}}, 1);
    ASSERT_EQ(t.size(), 16u);
    for (const auto& [pos, texel] : t) {
      EXPECT_EQ(texel.x, c.columns[pos.first - 10]) << "last " << l << " at " << pos.first << "," << pos.second;
      EXPECT_EQ(texel.y, c.rows[pos.second - 10]) << "last " << l << " at " << pos.first << "," << pos.second;
    }
  }
}

// The left edge moves 5/9 pixel per row and the right edge -4/9, both starting at a pixel's half.
// Row 11 therefore has ends 11.06 and 19.06, giving 11..19, and row 12 has 11.61 and 18.61, giving
// 11..18.
TEST(ScanConvert, TriangleSpansAndTexels) {
  const TexelMap t = Record({{10, 10}, {19, 10}, {15, 19}}, {{0, 0}, {9, 0}, {5, 9}}, 0);
  const std::pair<int, int> spans[] = {{10, 19}, {11, 19}, {11, 18}, {12, 18}, {12, 17},
                                       {13, 17}, {13, 16}, {14, 16}, {14, 15}, {15, 15}};
  for (int row = 10; row <= 19; ++row) EXPECT_EQ(Span(t, row), spans[row - 10]) << "row " << row;
  for (const auto& [x, texel] : Row(t, 10)) EXPECT_EQ(texel, (Point{x - 10, 0}));
  EXPECT_EQ(Row(t, 19).front().second, (Point{5, 9}));
}

TEST(ScanConvert, ParallelogramClippedOnTheLeftStartsOneTexelEarly) {
  const std::vector<Point> dst = {{0, 0}, {10, 0}, {12, 3}, {2, 3}};
  const std::vector<Point> src = {{0, 0}, {10, 0}, {10, 3}, {0, 3}};
  const TexelMap whole = Record(dst, src, 0);
  const auto row2 = Row(whole, 2);
  ASSERT_EQ(Span(whole, 2), (std::pair{1, 11}));
  for (const auto& [x, texel] : row2) EXPECT_EQ(texel.x, x - 1);

  // In row 2 the left edge is at 1.83 and the clip's first pixel centre at 3.5. The distance 1.67
  // is cut to one whole step, so column 3 shows texel 1 instead of 2. In rows 0, 1 and 3 the cut
  // distance equals the column difference and nothing shifts.
  const TexelMap clipped = Record(dst, src, 0, Rect{3, 0, 100, 100});
  const auto clippedRow2 = Row(clipped, 2);
  ASSERT_EQ(clippedRow2.front().first, 3);
  EXPECT_EQ(clippedRow2.front().second.x, 1);
  for (const auto& [x, texel] : clippedRow2) EXPECT_EQ(texel.x, whole.at({x, 2}).x - 1) << "column " << x;
  for (int row : {0, 1, 3}) {
    const auto wholeRow = Row(whole, row);
    for (const auto& [x, texel] : Row(clipped, row)) EXPECT_EQ(texel, whole.at({x, row}));
    EXPECT_EQ(Row(clipped, row).size(), static_cast<std::size_t>(std::count_if(
                                            wholeRow.begin(), wholeRow.end(), [](const auto& p) { return p.first >= 3; })));
  }
}

TEST(ScanConvert, HorizontalClipWorksOnFixedPointPositions) {
  const std::vector<Point> src = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
  // Row 1's left edge lies at 9 + 5/6, past clip.right - 1/2: nothing, though its pixel is 9.
  const TexelMap right = Record({{9, 0}, {20, 0}, {20, 3}, {10, 3}}, src, 0, Rect{0, 0, 10, 20});
  // Here the edge is at 9.5, exactly clip.right - 1/2. The comparison is strict, so equality still
  // draws.
  EXPECT_EQ(Span(right, 0), (std::pair{9, 9}));
  EXPECT_TRUE(Row(right, 1).empty());
  // Row 1's right edge lies at 10 + 1/6, before clip.left + 1/2: nothing, though its pixel is 10.
  const TexelMap left = Record({{0, 0}, {10, 0}, {9, 3}, {0, 3}}, src, 0, Rect{10, 0, 30, 20});
  EXPECT_EQ(Span(left, 0), (std::pair{10, 10}));
  EXPECT_TRUE(Row(left, 1).empty());
}

// Both chains follow the same line, so each row is one pixel wide. The middle vertex of the second
// outline restarts the edge at the position it had already reached.
TEST(ScanConvert, TwoPointsOrThreeCollinearDrawALine) {
  const std::vector<std::vector<Point>> lines = {{{2, 3}, {8, 9}}, {{2, 3}, {5, 6}, {8, 9}}};
  for (const auto& dst : lines) {
    const TexelMap t = Record(dst, std::vector<Point>(dst.size(), Point{0, 0}), 0);
    ASSERT_EQ(t.size(), 7u);
    for (int row = 3; row <= 9; ++row) EXPECT_EQ(Span(t, row), (std::pair{row - 1, row - 1}));
  }
}

TEST(ScanConvert, UndrawableOutlinesDrawNothing) {
  const std::vector<std::vector<Point>> outlines = {
      {{5, 5}},                                // one point
      {{1, 4}, {9, 4}, {5, 4}},                // no height
      {{0, 0}, {10, 10}, {10, 0}, {0, 10}},    // crossing itself
      {{0, 0}, {5, 0}, {10, 0}, {5, 8}},       // two horizontal edges at the top
  };
  for (const auto& dst : outlines) {
    EXPECT_TRUE(Record(dst, std::vector<Point>(dst.size(), Point{0, 0}), 0).empty()) << dst.size() << " points";
  }
}

// The column step is 1000 * 2^20 / 2000000, cut from 524.288 to 524. A million steps make 499.7,
// hence texel 499. Rows use the same step but start with the added half, so they reach 500.2.
TEST(ScanConvert, FarCoordinatesDoNotOverflow) {
  const std::vector<Point> src = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
  const TexelMap t = Record({{-1000000, -1000000}, {1000000, -1000000}, {1000000, 1000000}, {-1000000, 1000000}}, src,
                            0, Rect{0, 0, 8, 8});
  ASSERT_EQ(t.size(), 64u);
  // Pixel 0 lies half way across: the row's texel 500; the span's steps truncate to 499.
  for (const auto& [pos, texel] : t) EXPECT_EQ(texel, (Point{499, 500}));
}

constexpr Rect kAround{-100, -100, 200, 200};

TEST(ScanConvert, StartVertexAndWindingDoNotMatter) {
  for (const polygontest::RandomQuad& q : polygontest::RandomQuads(7, 100, Rect{-20, -20, 80, 80}, Size{32, 32})) {
    const TexelMap base = Record(q.dst, q.src, q.flag, kAround);
    // Without this, two empty maps would compare equal and the test would prove nothing.
    EXPECT_FALSE(base.empty());
    for (int start = 0; start < 4; ++start) {
      for (int dir : {1, -1}) {
        std::vector<Point> dst, src;
        for (int i = 0; i < 4; ++i) {
          // The remainder of a negative number is negative in C++, so 4 is added before the second
          // one: start 0, direction -1, i = 1 gives -1 and then 3. Both point lists use the same k
          // because they are matched by index.
          const int k = ((start + dir * i) % 4 + 4) % 4;
          dst.push_back(q.dst[k]);
          src.push_back(q.src[k]);
        }
        ASSERT_TRUE(Record(dst, src, q.flag, kAround) == base) << "start " << start << " direction " << dir;
      }
    }
  }
}

// A polygon entered part way down multiplies its steps by the rows skipped instead of adding them
// one by one. In integers both give the same sum, so the maps must agree exactly and not just
// nearly.
TEST(ScanConvert, TopClipKeepsTheRowsBelow) {
  std::mt19937 random(11);
  for (const polygontest::RandomQuad& q : polygontest::RandomQuads(9, 200, Rect{-20, -20, 80, 80}, Size{32, 32})) {
    const int top = std::uniform_int_distribution<int>(-5, 60)(random);
    const TexelMap whole = Record(q.dst, q.src, q.flag, kAround);
    TexelMap expected;
    for (const auto& [pos, texel] : whole) {
      if (pos.second >= top) expected.emplace(pos, texel);
    }
    ASSERT_TRUE(Record(q.dst, q.src, q.flag, Rect{kAround.left, top, kAround.right, kAround.bottom}) == expected)
        << "top " << top;
  }
}

}  // namespace
