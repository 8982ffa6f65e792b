// Texture-mapped quads of the 32-bit image and the rotate-and-scale drawn
// through them. The quad is its own scan conversion: two chains of edges
// walk down from the top corner in 12.20 fixed point, each carrying x and
// the source point (u, v) of its edge, and every row between them steps the
// source point evenly from the left chain's to the right chain's.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "blit/polygon/cos_table.h"
#include "blit/polygon/rotate_scale.h"
#include "display/blit32.h"
#include "display/image.h"
#include "display/surface32.h"

namespace {

constexpr std::int64_t kOne = std::int64_t{1} << 20;  // 1.0 in 12.20
// The largest coordinate whose 12.20 value fits 32 bits.
constexpr std::int64_t kLimit = 2047;

// Per corner (top-left 0, top-right 1, bottom-left 2, bottom-right 3): its
// two neighbours along the outline 0, 1, 3, 2, then the opposite corner.
constexpr int kNeighbours[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 3, 1}, {1, 2, 0}};

struct Corner {
  Point dst;
  Point src;
};

bool InRange(std::int64_t v) { return v >= -kLimit && v <= kLimit; }
bool InRange(const Point& p) { return InRange(p.x) && InRange(p.y); }

// One side of the quad: the corners it runs through (the top corner, its
// neighbour on this side, the opposite corner, the other neighbour), and x,
// u and v on the current edge in 12.20 with their steps per row.
struct Chain {
  std::array<int, 4> path{};
  int edge = 0;  // the current edge runs from path[edge] to path[edge + 1]
  std::int64_t x = 0, u = 0, v = 0;
  std::int64_t dx = 0, du = 0, dv = 0;
  bool flat = false;  // the current edge lies on one row

  int Lower() const { return path[static_cast<std::size_t>(edge) + 1]; }

  // u and v restart at the edge's upper corner; x goes on as it stands.
  void Begin(const Corner* corners) {
    const Corner& a = corners[path[static_cast<std::size_t>(edge)]];
    const Corner& b = corners[Lower()];
    u = a.src.x * kOne;
    v = a.src.y * kOne;
    const std::int64_t h = std::int64_t{b.dst.y} - a.dst.y;
    flat = h == 0;
    dx = flat ? 0 : (std::int64_t{b.dst.x} - a.dst.x) * kOne / h;
    du = flat ? 0 : (std::int64_t{b.src.x} - a.src.x) * kOne / h;
    dv = flat ? 0 : (std::int64_t{b.src.y} - a.src.y) * kOne / h;
  }
  // Along the next edge of the outline. Leaving a flat edge, which x never
  // crossed, x starts at its far end: so a right chain whose first edge
  // lies on the top row starts there.
  void Next(const Corner* corners) {
    const bool wasFlat = flat;
    ++edge;
    Begin(corners);
    if (wasFlat) x = corners[path[static_cast<std::size_t>(edge)]].dst.x * kOne;
  }
  void Step() {
    x += dx;
    u += du;
    v += dv;
  }
};

struct QuadDraw {
  const PixelBuffer& dst;
  const PixelBuffer& src;
  Rect clip;
  std::uint32_t key;
  bool keyed;
  std::int64_t gap;  // what the row's last pixel falls short of the right chain's source point

  void Row(std::int64_t y, const Chain& left, const Chain& right) const {
    const std::int64_t xl = left.x >> 20, xr = right.x >> 20;
    const std::int64_t width = xr - xl;
    if (width <= 0 || y < clip.top || y >= clip.bottom) return;
    std::int64_t du = 0, dv = 0;
    if (width >= 2) {
      du = (left.u - right.u) * kOne / (width * kOne - gap);
      dv = (left.v - right.v) * kOne / (width * kOne - gap);
    }
    // Pixels left of the clip are stepped over, those right of it dropped.
    const std::int64_t first = std::max<std::int64_t>(xl, clip.left);
    const std::int64_t end = std::min<std::int64_t>(xr, clip.right);
    std::int64_t u = left.u - du * (first - xl), v = left.v - dv * (first - xl);
    std::uint32_t* out = blit32::PixelAt(dst, 0, static_cast<std::int32_t>(y));
    const Rect& b = src.clip;
    for (std::int64_t x = first; x < end; ++x, u -= du, v -= dv) {
      const std::int64_t sx = u >> 20, sy = v >> 20;
      if (sx < b.left || sx >= b.right || sy < b.top || sy >= b.bottom) continue;
      const std::uint32_t p = *blit32::PixelAt(src, static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy));
      if (keyed && p == key) continue;
      out[x] = p;
    }
  }
};

// Corners i of the destination take the source points i.
void MapQuad32(const PixelBuffer& dst, const PixelBuffer& src, std::uint32_t key, bool keyed,
               const Point* srcPoints, const Point* dstPoints, const Rect* clip, int direction) {
  std::array<Corner, 4> corners;
  for (int i = 0; i < 4; ++i) {
    if (!InRange(srcPoints[i]) || !InRange(dstPoints[i])) return;
    corners[static_cast<std::size_t>(i)] = Corner{dstPoints[i], srcPoints[i]};
  }
  // V0..V3: the corners from the top, equal rows from the left.
  std::array<int, 4> order{0, 1, 2, 3};
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const Point& p = corners[static_cast<std::size_t>(a)].dst;
    const Point& q = corners[static_cast<std::size_t>(b)].dst;
    return p.y != q.y ? p.y < q.y : p.x < q.x;
  });
  const int top = order[0];
  int leftCorner = kNeighbours[top][0], rightCorner = kNeighbours[top][1];
  const int opposite = kNeighbours[top][2];
  // Of two corners on one point, the neighbour comes first.
  auto at = [&](std::size_t i) -> const Point& { return corners[static_cast<std::size_t>(order[i])].dst; };
  if (order[1] == opposite && at(1) == at(2)) std::swap(order[1], order[2]);
  const Point& v0 = corners[static_cast<std::size_t>(top)].dst;
  // A neighbour on the top corner itself (a quad that is a triangle) gives
  // no direction: the opposite corner, which follows it along the outline,
  // gives it instead.
  auto heading = [&](int corner) -> const Point& {
    const Point& p = corners[static_cast<std::size_t>(corner)].dst;
    return p == v0 ? corners[static_cast<std::size_t>(opposite)].dst : p;
  };
  const Point& n1 = heading(leftCorner);
  const Point& n2 = heading(rightCorner);
  const std::int64_t turn = (std::int64_t{n1.y} - v0.y) * (std::int64_t{n2.x} - v0.x) -
                            (std::int64_t{n2.y} - v0.y) * (std::int64_t{n1.x} - v0.x);
  if (turn < 0) std::swap(leftCorner, rightCorner);
  // The second corner from the top must be a neighbour of the first.
  if (order[1] == opposite) return;

  Chain left, right;
  left.path = {top, leftCorner, opposite, rightCorner};
  right.path = {top, rightCorner, opposite, leftCorner};
  left.x = right.x = v0.x * kOne;
  left.Begin(corners.data());
  right.Begin(corners.data());

  const QuadDraw draw{dst, src, dst.ClipRect(clip), key, keyed, direction == 0 ? kOne : 0};
  if (draw.clip.IsEmpty()) return;
  // The row before V0's first: each row moves down, steps both chains, then
  // draws, so the last row of a band has its lower corner's values.
  std::int64_t y = std::int64_t{v0.y} - 1;
  for (std::size_t band = 0; band < 3; ++band) {
    const std::int64_t rows = std::int64_t{corners[static_cast<std::size_t>(order[band + 1])].dst.y} -
                              corners[static_cast<std::size_t>(order[band])].dst.y;
    for (std::int64_t k = 0; k < rows; ++k) {
      ++y;
      left.Step();
      right.Step();
      draw.Row(y, left, right);
    }
    if (band == 2) break;
    // A chain whose edge ends at this band's lower corner goes on along the
    // next edge of the outline.
    for (Chain* chain : {&left, &right}) {
      if (chain->Lower() == order[band + 1] && chain->edge < 2) chain->Next(corners.data());
    }
  }
}

// The corner pixels of a rectangle in corner order.
std::array<Point, 4> CornerPixels(const Rect& r) {
  return {Point{r.left, r.top}, Point{r.right - 1, r.top}, Point{r.left, r.bottom - 1},
          Point{r.right - 1, r.bottom - 1}};
}

// The turned corners of a rotate-and-scale, or false when they would draw
// nothing: an unknown anchor or a corner beyond the quads' range.
bool RotatedCorners(int w, int h, int x, int y, int angle, int scale, int anchor, std::array<Point, 4>* out) {
  const std::int64_t sw = MulDiv(w, scale, 65536), sh = MulDiv(h, scale, 65536);
  std::int64_t px = 0, py = 0;
  switch (anchor) {
    case ROTATE_TOP_LEFT: break;
    case ROTATE_TOP_RIGHT: px = sw; break;
    case ROTATE_BOTTOM_LEFT: py = sh; break;
    case ROTATE_BOTTOM_RIGHT: px = sw, py = sh; break;
    case ROTATE_CENTRE: px = sw >> 1, py = sh >> 1; break;
    default: return false;
  }
  BuildCosTable();
  const std::int64_t c = CosOfAngle(-angle), s = SinOfAngle(-angle);
  const std::int64_t cx = std::int64_t{x} + px, cy = std::int64_t{y} + py;
  const std::int64_t offsets[4][2] = {{0, 0}, {sw, 0}, {0, sh}, {sw, sh}};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::int64_t dx = offsets[i][0] - px, dy = offsets[i][1] - py;
    const std::int64_t tx = cx + ((c * dx - s * dy) >> 16), ty = cy + ((c * dy + s * dx) >> 16);
    if (!InRange(tx) || !InRange(ty)) return false;
    (*out)[i] = Point{static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty)};
  }
  return true;
}

// The quad's source and destination points (either null: the corner pixels
// of the source's rectangle or of the destination rectangle, each null for
// the whole image) drawn from src: 0, or 1 without pixels or source.
int MapOnto(CSurface32& surface, CImage* src, const Point* srcPoints, const Rect* srcRect, const Point* dstPoints,
            const Rect* dstRect, const Rect* clip, int direction, bool keyed) {
  const CSurface32* source = SurfaceOf32(src);
  const PixelBuffer& dst = surface.GetPixelBuffer();
  if (!dst.valid || source == nullptr || !source->GetPixelBuffer().valid) return 1;
  const PixelBuffer& from = source->GetPixelBuffer();
  const std::array<Point, 4> srcCorners = CornerPixels(srcRect ? *srcRect : from.clip);
  const std::array<Point, 4> dstCorners = CornerPixels(dstRect ? *dstRect : dst.clip);
  MapQuad32(dst, from, source->GetColorKey(), keyed, srcPoints ? srcPoints : srcCorners.data(),
            dstPoints ? dstPoints : dstCorners.data(), clip, direction);
  return 0;
}

// The source rectangle (null: the whole source) turned and scaled onto its
// quad: 0, also when it draws nothing; 1 without a source.
int RotateScaleOnto(CSurface32& surface, CImage* src, const Rect* srcRect, int x, int y, int angle, int scale,
                    int anchor, const Rect* clip, bool keyed) {
  if (src == nullptr) return 1;
  int w = 0, h = 0;
  if (srcRect != nullptr) {
    w = srcRect->Width(), h = srcRect->Height();
  } else {
    src->GetSize(&w, &h);
  }
  std::array<Point, 4> corners;
  if (!RotatedCorners(w, h, x, y, angle, scale, anchor, &corners)) return 0;
  return keyed ? surface.MapRectToQuadKeyed(src, srcRect, corners.data(), clip)
               : surface.MapRectToQuad(src, srcRect, corners.data(), clip);
}

}  // namespace

int CSurface32::MapQuadKeyed(CImage* src, const Point* srcPoints, const Point* dstPoints, const Rect* clip,
                             int direction) {
  if (srcPoints == nullptr || dstPoints == nullptr) return 1;
  return MapOnto(*this, src, srcPoints, nullptr, dstPoints, nullptr, clip, direction, true);
}

int CSurface32::MapQuad(CImage* src, const Point* srcPoints, const Point* dstPoints, const Rect* clip,
                        int direction) {
  if (srcPoints == nullptr || dstPoints == nullptr) return 1;
  return MapOnto(*this, src, srcPoints, nullptr, dstPoints, nullptr, clip, direction, false);
}

int CSurface32::MapRectToQuadKeyed(CImage* src, const Rect* srcRect, const Point* dstPoints, const Rect* clip) {
  if (dstPoints == nullptr) return 1;
  return MapOnto(*this, src, nullptr, srcRect, dstPoints, nullptr, clip, 0, true);
}

int CSurface32::MapRectToQuad(CImage* src, const Rect* srcRect, const Point* dstPoints, const Rect* clip) {
  if (dstPoints == nullptr) return 1;
  return MapOnto(*this, src, nullptr, srcRect, dstPoints, nullptr, clip, 0, false);
}

int CSurface32::MapQuadToRectKeyed(CImage* src, const Point* srcPoints, const Rect* dstRect, const Rect* clip) {
  if (srcPoints == nullptr) return 1;
  return MapOnto(*this, src, srcPoints, nullptr, nullptr, dstRect, clip, 1, true);
}

int CSurface32::MapQuadToRect(CImage* src, const Point* srcPoints, const Rect* dstRect, const Rect* clip) {
  if (srcPoints == nullptr) return 1;
  return MapOnto(*this, src, srcPoints, nullptr, nullptr, dstRect, clip, 1, false);
}

int CSurface32::RotateScaleKeyed(CImage* src, const Rect* srcRect, int x, int y, int angle, int scale, int anchor,
                                 const Rect* clip) {
  return RotateScaleOnto(*this, src, srcRect, x, y, angle, scale, anchor, clip, true);
}

int CSurface32::RotateScale(CImage* src, const Rect* srcRect, int x, int y, int angle, int scale, int anchor,
                            const Rect* clip) {
  return RotateScaleOnto(*this, src, srcRect, x, y, angle, scale, anchor, clip, false);
}
