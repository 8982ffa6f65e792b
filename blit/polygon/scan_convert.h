// The scan conversion every textured polygon shares: a convex polygon of
// destination pixels, each vertex carrying a source texel, walked row by row
// in 12.20 fixed point. The conversion finds each row's clipped span and the
// texel stepping across it; what happens to the pixels is the pixel step's
// business, a parameter of the template (a copy, a keyed copy, a blend, or a
// recorder in the tests).
//
// Positions are stepped in 64 bits, so coordinates far outside the screen
// cannot overflow; within -2048..2047 the results equal those of 32-bit
// 12.20 arithmetic exactly.
#pragma once

#include <cstdint>

#include "blit/core/geometry.h"

namespace blit {

inline constexpr int kFixedShift = 20;
inline constexpr std::int64_t kFixedOne = std::int64_t{1} << kFixedShift;
inline constexpr std::int64_t kFixedHalf = kFixedOne / 2;

inline constexpr std::int64_t ToFixed(std::int64_t whole) { return whole * kFixedOne; }
// Rounds toward minus infinity.
inline constexpr std::int64_t WholeOf(std::int64_t fixed) { return fixed >> kFixedShift; }

// One edge of a chain from its upper vertex (x0, y0) to its lower vertex
// (x1, y1); for texels the same record holds (u0, v0, u1, v1).
struct PolygonEdge {
  std::int32_t x0 = 0;
  std::int32_t y0 = 0;
  std::int32_t x1 = 0;
  std::int32_t y1 = 0;
};

// What the scan conversion is given: index-matched destination and source
// points, the clip (already cut to the destination), and whether the end
// texels are exclusive (the texel steps then divide by one more).
struct PolygonShape {
  const Point* dstPoints = nullptr;
  const Point* srcPoints = nullptr;
  std::int32_t count = 0;
  Rect clip;
  bool exclusiveEnds = false;
};

// The pixels start..end (inclusive) of one row. Pixel start + i shows the
// texel (texelU + ((uAcc + i * du) >> 20), texelV + ((vAcc + i * dv) >> 20)).
struct PolygonSpan {
  std::int32_t row = 0;
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::int32_t texelU = 0;
  std::int32_t texelV = 0;
  std::int64_t uAcc = 0;
  std::int64_t vAcc = 0;
  std::int64_t du = 0;
  std::int64_t dv = 0;
};

// One side of the polygon: a walk through the vertices from `first`, `edges`
// steps in direction `dir` (+1 or -1), downward all the way.
struct PolygonChain {
  std::int32_t first = 0;
  std::int32_t dir = 1;
  std::int32_t edges = 0;
};

// Where the walk goes: the two chains and the rows to draw.
struct PolygonPlan {
  PolygonChain left;
  PolygonChain right;
  std::int32_t topY = 0;     // the top vertex's row
  std::int32_t firstRow = 0;
  std::int32_t lastRow = 0;  // inclusive
};

// Finds the top and bottom vertices and the chains, and clips the rows.
// False when nothing is to be drawn: fewer than two points, a polygon without
// height, a chain that does not run strictly downward (a horizontal edge
// between its ends, or an outline that is not convex), or no row inside the clip.
bool PlanPolygon(const PolygonShape& shape, PolygonPlan* plan);

// Vertex i of a chain's walk (i = 0 is its first vertex).
inline std::int32_t ChainVertex(const PolygonChain& chain, std::int32_t i, std::int32_t count) {
  const std::int64_t k = (static_cast<std::int64_t>(chain.first) + static_cast<std::int64_t>(chain.dir) * i) % count;
  return static_cast<std::int32_t>(k < 0 ? k + count : k);
}

inline PolygonEdge ChainEdge(const Point* points, const PolygonChain& chain, std::int32_t i, std::int32_t count) {
  const Point& a = points[ChainVertex(chain, i, count)];
  const Point& b = points[ChainVertex(chain, i + 1, count)];
  return PolygonEdge{a.x, a.y, b.x, b.y};
}

namespace polygon_detail {

// The stepping state of one chain.
struct EdgeStepper {
  const PolygonShape* shape = nullptr;
  PolygonChain chain;
  std::int32_t next = 0;  // the edge that starts next
  std::int64_t x = 0, u = 0, v = 0;
  std::int64_t dx = 0, du = 0, dv = 0;

  PolygonEdge DstEdge(std::int32_t i) const { return ChainEdge(shape->dstPoints, chain, i, shape->count); }
  PolygonEdge SrcEdge(std::int32_t i) const { return ChainEdge(shape->srcPoints, chain, i, shape->count); }

  // Starts edge i at its upper vertex (the position rounds to the nearest pixel).
  void SetUp(std::int32_t i) {
    const PolygonEdge d = DstEdge(i);
    const PolygonEdge s = SrcEdge(i);
    const std::int64_t dy = static_cast<std::int64_t>(d.y1) - d.y0;
    const std::int64_t texelDivisor = dy + (shape->exclusiveEnds ? 1 : 0);
    x = ToFixed(d.x0) + kFixedHalf;
    dx = ToFixed(static_cast<std::int64_t>(d.x1) - d.x0) / dy;
    u = ToFixed(s.x0) + kFixedHalf;
    v = ToFixed(s.y0) + kFixedHalf;
    du = ToFixed(static_cast<std::int64_t>(s.x1) - s.x0) / texelDivisor;
    dv = ToFixed(static_cast<std::int64_t>(s.y1) - s.y0) / texelDivisor;
  }

  // Enters the rows at `row` (above which nothing is drawn): the edge that
  // spans row - 1 is set up and advanced to it.
  void StartBelow(std::int32_t row) {
    const std::int32_t z = row - 1;
    std::int32_t i = 0;
    while (i < chain.edges - 1 && !(DstEdge(i).y0 <= z && z < DstEdge(i).y1)) ++i;
    SetUp(i);
    const std::int64_t k = static_cast<std::int64_t>(z) - DstEdge(i).y0;
    x += k * dx, u += k * du, v += k * dv;
    next = i + 1;
  }

  // Moves to `row`: an edge starting there restarts at its vertex; otherwise
  // the current edge advances one row.
  void Step(std::int32_t row) {
    if (next < chain.edges && DstEdge(next).y0 == row) {
      SetUp(next++);
    } else {
      x += dx, u += du, v += dv;
    }
  }
};

}  // namespace polygon_detail

// Walks the polygon and calls pixelStep(const PolygonSpan&) for every row
// with pixels inside the clip, top to bottom.
template <class PixelStep>
void ScanPolygon(const PolygonShape& shape, PixelStep&& pixelStep) {
  PolygonPlan plan;
  if (!PlanPolygon(shape, &plan)) return;
  polygon_detail::EdgeStepper left{&shape, plan.left};
  polygon_detail::EdgeStepper right{&shape, plan.right};
  if (plan.firstRow > plan.topY) {
    left.StartBelow(plan.firstRow);
    right.StartBelow(plan.firstRow);
  }
  const Rect& clip = shape.clip;
  const std::int64_t clipLeft = ToFixed(clip.left) + kFixedHalf;
  const std::int64_t clipRight = ToFixed(clip.right) - kFixedHalf;
  const std::int64_t extra = shape.exclusiveEnds ? 1 : 0;
  for (std::int32_t row = plan.firstRow; row <= plan.lastRow; ++row) {
    left.Step(row);
    right.Step(row);
    const std::int64_t xl = WholeOf(left.x);
    const std::int64_t xr = WholeOf(right.x);
    if (xr < xl) continue;
    PolygonSpan span;
    span.row = row;
    span.texelU = static_cast<std::int32_t>(WholeOf(left.u));
    span.texelV = static_cast<std::int32_t>(WholeOf(left.v));
    if (xr > xl) {
      // The span runs between the whole texels of its two ends.
      const std::int64_t m = xr - xl + extra;
      span.du = ToFixed(WholeOf(right.u) - span.texelU) / m;
      span.dv = ToFixed(WholeOf(right.v) - span.texelV) / m;
    }
    if (clipRight < left.x || right.x < clipLeft) continue;
    std::int64_t start = xl, end = xr;
    if (left.x < clipLeft) {
      start = clip.left;
      const std::int64_t k = WholeOf(clipLeft - left.x);
      span.uAcc = k * span.du;
      span.vAcc = k * span.dv;
    }
    if (right.x > clipRight) end = clip.right - 1;
    if (start > end) continue;
    span.start = static_cast<std::int32_t>(start);
    span.end = static_cast<std::int32_t>(end);
    pixelStep(static_cast<const PolygonSpan&>(span));
  }
}

}  // namespace blit
