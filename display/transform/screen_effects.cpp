#include "display/transform/screen_effects.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "blit/core/operations.h"
#include "display/surface.h"

namespace {

using Wide = __int128;

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// The screen the interpolating effects work on.
constexpr std::int64_t kScreenCentreX = kStageWidth / 2;
constexpr std::int64_t kScreenCentreY = kStageHeight / 2;
constexpr std::int64_t kScreenRadius = 500;  // through the corners: sqrt(400^2 + 300^2)
constexpr std::int64_t kFullZoom = 256;

constexpr int kSoftEdgeRows = 32;
constexpr int kSoftEdgeAlphaStep = 8;

bool FitsInt32(std::int64_t v) { return v >= kInt32Min && v <= kInt32Max; }

// A coordinate moved into the 32-bit range. The destinations lie well
// inside it, so a rectangle of saturated edges covers the same pixels of
// them as the unsaturated one would.
std::int32_t Saturate(Wide v) {
  return static_cast<std::int32_t>(std::clamp<Wide>(v, kInt32Min, kInt32Max));
}

Rect SaturatedRect(Wide left, Wide top, Wide right, Wide bottom) {
  return Rect{Saturate(left), Saturate(top), Saturate(right), Saturate(bottom)};
}

// Floor of a / b for b > 0.
Wide FloorDiv(Wide a, Wide b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The largest r with r * r <= v.
Wide IntSqrt(Wide v) {
  if (v <= 0) return 0;
  auto r = static_cast<Wide>(std::sqrt(static_cast<long double>(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

struct Extent {
  int w = 0, h = 0;
};

Extent SizeOf(const CImage& image) {
  Extent e;
  image.GetSize(&e.w, &e.h);
  return e;
}

// Copies src in place through the clip `area`.
void CopyInPlace(CImage* dst, CImage* src, const Rect& area) { dst->Blt(src, 0, 0, nullptr, nullptr, &area); }

// The position on one axis of the interpolation between the screen's
// (zoom 0) and the given one (zoom 256): (zoom (v - o) + 256 o) / 256.
Wide Interpolate(std::int64_t zoom, std::int64_t v, std::int64_t screen) {
  return (static_cast<Wide>(zoom) * (v - screen) + kFullZoom * screen) / kFullZoom;
}

void FadeLayer(CImage& layer, int level, const Rect& half) {
  if (layer.GetKind() == IMAGE_KIND_SURFACE) static_cast<CSurface&>(layer).Fade(level, &half);
}

// The half of src faded into the same half of the layer: in one pass when
// both are surfaces of one colour format without alpha or palette (a weighted
// blend, the source's weight the level and the layer's none, is then the
// fade), else copied there and faded.
void FadeHalfInto(CImage& layer, CImage* src, int level, const Rect& half) {
  auto* surface = layer.GetKind() == IMAGE_KIND_SURFACE ? static_cast<CSurface*>(&layer) : nullptr;
  const auto* source = src->GetKind() == IMAGE_KIND_SURFACE ? static_cast<const CSurface*>(src) : nullptr;
  const std::int32_t format = surface != nullptr ? surface->GetFormat() : PF_NONE;
  if (source != nullptr && format == source->GetFormat() && format != PF_NONE && format != PF_PAL8 &&
      !IsAlphaFormat(format) &&
      surface->BlendWeights(src, 0, 0, static_cast<std::uint32_t>(level & 0xFF), 0, nullptr, nullptr, &half) == 0) {
    return;
  }
  layer.Blt(src, 0, 0, nullptr, nullptr, &half);
  FadeLayer(layer, level, half);
}

// Inclusive row intervals.
struct Rows {
  std::int64_t first = 0, last = -1;
  bool IsEmpty() const { return first > last; }
};

Rows Intersect(Rows a, Rows b) { return Rows{std::max(a.first, b.first), std::min(a.last, b.last)}; }

// The minor-axis offset, in steps, of point k of a line walked along its
// major axis: the error starts at major / 2 and loses minor per point; when
// it drops below 0 it regains major and the minor coordinate moves one step.
// The error always stays in [0, major), so after k points the offset is
// ceil((k minor - major / 2) / major).
Wide MinorSteps(Wide k, Wide major, Wide minor) {
  if (major == 0) return 0;
  return -FloorDiv(major / 2 - k * minor, major);
}

// The soft wipe's front: (w + w / 4) x progress / 256.
std::int64_t WipeFront(std::int64_t w, std::int64_t progress) { return ((w + w / 4) * progress) >> 8; }

}  // namespace

int BltBandReveal(CImage* dst, CImage* a, CImage* b, int x, int y, int progress) {
  if (dst == nullptr || a == nullptr || b == nullptr) return kBlitNoPixels;
  if (progress < 0) return kBlitDone;
  if (progress >= 256) return dst->Blt(a, x, y);

  const Extent size = SizeOf(*b);
  const std::int64_t w = size.w, h = size.h, middle = h / 2;
  const std::int64_t d = (middle * progress) >> 8;
  // Full rows [from, to) of `picture` drawn where they lie on it.
  auto copyRows = [&](CImage* picture, std::int64_t from, std::int64_t to) {
    if (from >= to || !FitsInt32(y + from)) return;
    const Rect rows = SaturatedRect(0, from, w, to);
    dst->Blt(picture, x, static_cast<int>(y + from), &rows);
  };
  copyRows(b, 0, middle - d);
  copyRows(a, middle - d, middle + d);
  copyRows(b, middle + d, h);

  auto blendRow = [&](std::int64_t row, int alpha) {
    if (row < 0 || row >= h || !FitsInt32(y + row)) return;
    const Rect one = SaturatedRect(0, row, w, row + 1);
    dst->BltAlpha(a, x, static_cast<int>(y + row), alpha, &one);
  };
  for (int i = 0; i < kSoftEdgeRows; ++i) {
    blendRow(middle - d - kSoftEdgeRows + i, kSoftEdgeAlphaStep * i);
    blendRow(middle + d + kSoftEdgeRows - 1 - i, kSoftEdgeAlphaStep * i);
  }
  return kBlitDone;
}

int DrawFadeHalves(CImage* dst, ImageHandle& shown, ImageHandle& work, CImage* src, int level, bool secondHalf) {
  if (dst == nullptr || src == nullptr) return kBlitNoPixels;
  if (StepFadeHalves(shown, work, src, level, secondHalf) != kBlitDone) return kBlitNoPixels;
  return DrawFadeHalvesShown(dst, shown.get(), src, level);
}

int StepFadeHalves(ImageHandle& shown, ImageHandle& work, CImage* src, int level, bool secondHalf) {
  if (src == nullptr) return kBlitNoPixels;
  if (!shown) shown = MakeStageLayer();
  if (!work) work = MakeStageLayer();
  if (!shown || !work) return kBlitNoPixels;
  if (level <= 0) {
    if (secondHalf) shown->Clear();
  } else if (level >= 256) {
    if (secondHalf) shown->Blt(src, 0, 0);
  } else {
    FadeHalfInto(*work, src, level,
                 secondHalf ? Rect{0, kStageHeight / 2, kStageWidth, kStageHeight} : Rect{0, 0, kStageWidth, kStageHeight / 2});
    // The completed picture is shown; the next first half refills the other.
    if (secondHalf) std::swap(shown, work);
  }
  return kBlitDone;
}

int DrawFadeHalvesShown(CImage* dst, CImage* shown, CImage* src, int level) {
  if (dst == nullptr || shown == nullptr || src == nullptr) return kBlitNoPixels;
  if (level <= 0) return dst->Clear();
  if (level >= 256) return dst->Blt(src, 0, 0);
  return dst->Blt(shown, 0, 0);
}

int BltDisc(CImage* dst, CImage* src, int cx, int cy, int r, int zoom) {
  if (dst == nullptr || src == nullptr) return kBlitNoPixels;
  const Wide centreX = Interpolate(zoom, cx, kScreenCentreX);
  const Wide centreY = Interpolate(zoom, cy, kScreenCentreY);
  const Wide diameter = Interpolate(zoom, 2 * static_cast<std::int64_t>(r), 2 * kScreenRadius);
  if (diameter / 2 < 0) return kBlitDone;
  const Wide radiusSquared = diameter * diameter / 4;

  // Rows from the top of the disc to its centre; each also draws its mirror
  // below the centre. Only rows whose span or mirror can land on the
  // destination are walked: a huge disc would otherwise take billions.
  const Extent size = SizeOf(*dst);
  const Wide top = centreY - diameter / 2;
  auto clampRow = [](Wide v) { return static_cast<std::int64_t>(std::clamp<Wide>(v, kInt32Min - 1, kInt32Max + 1)); };
  const Rows upper{clampRow(top), clampRow(centreY)};
  Rows ranges[2] = {Intersect(upper, Rows{0, size.h - 1}),
                    Intersect(upper, Rows{clampRow(2 * centreY - size.h + 1), clampRow(2 * centreY)})};
  if (ranges[1].first < ranges[0].first) std::swap(ranges[0], ranges[1]);
  std::int64_t next = std::numeric_limits<std::int64_t>::min();
  for (const Rows& rows : ranges) {
    for (std::int64_t y = std::max(rows.first, next); y <= rows.last; ++y) {
      const Wide dy = y - centreY;
      const Wide w = IntSqrt(4 * (radiusSquared - dy * dy));  // 2 sqrt(F - dy^2), truncated
      const Wide left = centreX - w / 2;
      const Wide mirror = 2 * centreY - y;
      CopyInPlace(dst, src, SaturatedRect(left, y, left + w, y + 1));
      CopyInPlace(dst, src, SaturatedRect(left, mirror, left + w, mirror + 1));
    }
    next = std::max(next, rows.last + 1);
  }
  return kBlitDone;
}

int BltZoomRect(CImage* dst, CImage* src, int cx, int cy, int halfWidth, int halfHeight, int zoom) {
  if (dst == nullptr || src == nullptr) return kBlitNoPixels;
  const Wide x = Interpolate(zoom, cx, kScreenCentreX);
  const Wide y = Interpolate(zoom, cy, kScreenCentreY);
  const Wide w = Interpolate(zoom, 2 * static_cast<std::int64_t>(halfWidth), kStageWidth);
  const Wide h = Interpolate(zoom, 2 * static_cast<std::int64_t>(halfHeight), kStageHeight);
  CopyInPlace(dst, src, SaturatedRect(x - w / 2, y - h / 2, x + w / 2, y + h / 2));
  return kBlitDone;
}

int BltThickLine(CImage* dst, CImage* src, const Point& from, const Point& to, int width) {
  if (dst == nullptr || src == nullptr) return kBlitNoPixels;
  const std::int64_t hw = width / 2;
  if (hw <= 0) return kBlitDone;  // every strip is empty

  const std::int64_t dx = std::abs(std::int64_t{to.x} - from.x), dy = std::abs(std::int64_t{to.y} - from.y);
  const bool alongX = dx > dy;
  // The walk runs along the major axis from the end with the smaller
  // coordinate there; the minor coordinate moves by `step`.
  auto major = [alongX](const Point& p) -> std::int64_t { return alongX ? p.x : p.y; };
  auto minor = [alongX](const Point& p) -> std::int64_t { return alongX ? p.y : p.x; };
  const Point& start = major(from) <= major(to) ? from : to;
  const Point& end = major(from) <= major(to) ? to : from;
  const std::int64_t a0 = major(start), b0 = minor(start);
  const std::int64_t length = major(end) - a0, drift = std::abs(minor(end) - b0);
  const std::int64_t step = minor(end) >= b0 ? 1 : -1;
  const Extent size = SizeOf(*dst);

  // The strip of point k: a row high, 2 hw wide, centred on the point.
  auto strip = [&](Wide k, Wide m) {
    const Wide px = alongX ? a0 + k : b0 + step * m;
    const Wide py = alongX ? b0 + step * m : a0 + k;
    return SaturatedRect(px - hw, py, px + hw, py + 1);
  };

  // Only the points whose strips can touch the destination are walked: far
  // end points would otherwise take billions of steps. Along y every point
  // has its own row; along x the strip's columns bound the points.
  Rows points{0, length};
  if (alongX) {
    points = Intersect(points, Rows{-hw + 1 - a0, size.w + hw - 1 - a0});
  } else {
    points = Intersect(points, Rows{-a0, size.h - 1 - a0});
  }
  if (points.IsEmpty()) return kBlitDone;
  if (!alongX || hw <= size.w) {
    for (std::int64_t k = points.first; k <= points.last; ++k) {
      const Wide m = MinorSteps(k, length, drift);
      const Wide row = alongX ? b0 + step * m : a0 + k;
      if (alongX && (row < 0 || row >= size.h)) continue;
      CopyInPlace(dst, src, strip(k, m));
    }
    return kBlitDone;
  }
  // Strips wider than the destination: the points of one row are drawn as
  // the one strip that covers them all, which leaves the same pixels.
  // Steps m put the strip on row b0 + step m, which must lie in [0, h).
  const Wide onScreenFirst = step > 0 ? -b0 : b0 - size.h + 1;
  const Wide firstStep = std::max(MinorSteps(points.first, length, drift), onScreenFirst);
  const Wide lastStep = std::min(MinorSteps(points.last, length, drift), onScreenFirst + size.h - 1);
  for (Wide m = firstStep; m <= lastStep; ++m) {
    // The points k with MinorSteps(k) = m: (m - 1) L + L/2 < k drift <= m L + L/2.
    Wide kFirst = points.first, kLast = points.last;
    if (drift > 0) {
      kFirst = std::max<Wide>(kFirst, FloorDiv((m - 1) * length + length / 2, drift) + 1);
      kLast = std::min<Wide>(kLast, FloorDiv(m * length + length / 2, drift));
    }
    if (kFirst > kLast) continue;
    const Rect first = strip(kFirst, m), last = strip(kLast, m);
    CopyInPlace(dst, src, Rect{first.left, first.top, last.right, first.bottom});
  }
  return kBlitDone;
}

int BltWipeSoft(CImage* dst, CImage* src, int x, int y, int progress) {
  if (dst == nullptr || src == nullptr) return kBlitNoPixels;
  if (progress <= 0) return kBlitDone;
  const Extent size = SizeOf(*src);
  const std::int64_t w = size.w, edge = w / 4;
  const std::int64_t front = WipeFront(w, progress);

  if (front - edge > 0) {
    const Rect solid{0, 0, static_cast<std::int32_t>(std::min(w, front - edge)), size.h};
    dst->BltKeyed(src, x, y, &solid);
  }
  for (std::int64_t i = std::max<std::int64_t>(0, front - edge); i < std::min(w, front); ++i) {
    if (!FitsInt32(x + i)) break;
    const Rect column{static_cast<std::int32_t>(i), 0, static_cast<std::int32_t>(i + 1), size.h};
    const auto alpha = static_cast<int>((front - i) * 255 / edge);
    dst->BltAlphaKeyed(src, static_cast<int>(x + i), y, alpha, &column);
  }
  return kBlitDone;
}
