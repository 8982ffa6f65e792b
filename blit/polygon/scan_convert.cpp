#include "blit/polygon/scan_convert.h"

#include <algorithm>

namespace blit {

namespace {

// The number of steps from vertex `from` to vertex `to` walking in `dir`.
std::int32_t StepsBetween(std::int32_t from, std::int32_t to, std::int32_t dir, std::int32_t count) {
  const std::int32_t k = (to - from) * dir % count;
  return k < 0 ? k + count : k;
}

std::int32_t Wrap(std::int32_t i, std::int32_t count) { return (i % count + count) % count; }

bool RunsDownward(const Point* points, const PolygonChain& chain, std::int32_t count) {
  if (chain.edges == 0) return false;
  for (std::int32_t i = 0; i < chain.edges; ++i) {
    const PolygonEdge e = ChainEdge(points, chain, i, count);
    if (e.y1 <= e.y0) return false;
  }
  return true;
}

}  // namespace

bool PlanPolygon(const PolygonShape& shape, PolygonPlan* plan) {
  const std::int32_t n = shape.count;
  const Point* v = shape.dstPoints;
  if (n < 2 || v == nullptr || shape.srcPoints == nullptr) return false;

  // Top: least y, then least x; bottom: greatest y, then greatest x. A later
  // vertex wins only when strictly better.
  std::int32_t top = 0, bottom = 0;
  for (std::int32_t i = 1; i < n; ++i) {
    if (v[i].y < v[top].y || (v[i].y == v[top].y && v[i].x < v[top].x)) top = i;
    if (v[i].y > v[bottom].y || (v[i].y == v[bottom].y && v[i].x > v[bottom].x)) bottom = i;
  }

  // The turn at the top vertex decides which way each chain walks.
  const Point& t = v[top];
  const Point& prev = v[Wrap(top - 1, n)];
  const Point& next = v[Wrap(top + 1, n)];
  const __int128 cross = static_cast<__int128>(static_cast<std::int64_t>(next.y) - t.y) * (static_cast<std::int64_t>(prev.x) - t.x) -
                         static_cast<__int128>(static_cast<std::int64_t>(prev.y) - t.y) * (static_cast<std::int64_t>(next.x) - t.x);
  const std::int32_t rightDir = cross <= 0 ? 1 : -1;
  const std::int32_t leftDir = -rightDir;

  // A horizontal top edge is left out of the right chain, a horizontal
  // bottom edge out of the left chain.
  std::int32_t rightFirst = top;
  if (v[Wrap(top + rightDir, n)].y == t.y) rightFirst = Wrap(top + rightDir, n);
  std::int32_t leftLast = bottom;
  if (v[Wrap(bottom - leftDir, n)].y == v[bottom].y) leftLast = Wrap(bottom - leftDir, n);

  plan->right = PolygonChain{rightFirst, rightDir, StepsBetween(rightFirst, bottom, rightDir, n)};
  plan->left = PolygonChain{top, leftDir, StepsBetween(top, leftLast, leftDir, n)};
  if (!RunsDownward(v, plan->left, n) || !RunsDownward(v, plan->right, n)) return false;

  const Rect& clip = shape.clip;
  if (clip.IsEmpty() || clip.bottom - 1 < t.y || v[bottom].y < clip.top) return false;
  plan->topY = t.y;
  plan->firstRow = std::max(t.y, clip.top);
  plan->lastRow = std::min(v[bottom].y, clip.bottom - 1);
  return true;
}

}  // namespace blit
