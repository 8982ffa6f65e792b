/*
 * Computes where the four corners of a picture land after a turn or zoom and hands the result to a
 * CSurface polygon call as a textured quad. A draw function reads the picture's size, a quad
 * builder fills a RotatedQuad with source texels and destination points, and the polygon member
 * does the drawing. Source and destination corners pair up by index, so a builder turns or mirrors
 * the picture by moving destination corners alone. A builder that returns false ends the call with
 * kBlitDone, and its quad must not be drawn. The file itself keeps no state between calls, but the
 * cosine table has to be built before a sine or cosine is read.
 */
#include "display/transform/sprite_transform.h"

#include <limits>

#include "blit/core/operations.h"
#include "blit/polygon/cos_table.h"

namespace {

// Corners are worked out in 64 bits; a quad that leaves the 32-bit range is not drawn.
struct Corner {
  std::int64_t x, y;
};

bool FitsInt32(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

// Narrows the corners one by one, so a failure can leave dst partly written. Callers must drop the
// quad on false.
bool StoreCorners(const Corner (&corners)[4], RotatedQuad* quad) {
  for (int i = 0; i < 4; ++i) {
    if (!FitsInt32(corners[i].x) || !FitsInt32(corners[i].y)) return false;
    quad->dst[i] = Point{static_cast<std::int32_t>(corners[i].x), static_cast<std::int32_t>(corners[i].y)};
  }
  return true;
}

// Top-left, top-right, bottom-right, bottom-left texels of the rectangle.
void StoreSourceCorners(const Rect& r, RotatedQuad* quad) {
  // The right and bottom edges of a Rect are exclusive while quad corners are inclusive, hence the
  // -1: Rect{0, 0, 4, 2} gives (0,0), (3,0), (3,1), (0,1).
  quad->src[0] = Point{r.left, r.top};
  quad->src[1] = Point{r.right - 1, r.top};
  quad->src[2] = Point{r.right - 1, r.bottom - 1};
  quad->src[3] = Point{r.left, r.bottom - 1};
}

// Cosine and sine in 16.16 fixed point, held in 64 bits so that products with 32-bit sizes and
// offsets do not overflow.
struct Turn {
  std::int64_t cos, sin;
};

Turn TurnOf(std::int32_t angle) {
  BuildCosTable();
  return Turn{CosOfAngle(angle), SinOfAngle(angle)};
}

using PolygonDraw = int (CSurface::*)(CImage*, const Point*, const Point*, const Rect*, int, int);

// The member pointer lets keyed and opaque drawing share one path. The final 0 and 4 are the flag
// and the number of corners.
int DrawQuad(CSurface* dst, CSurface* src, const RotatedQuad& quad, const Rect* clip, PolygonDraw draw) {
  return (dst->*draw)(src, quad.src, quad.dst, clip, 0, 4);
}

struct PictureSize {
  std::int32_t w = 0, h = 0;
};

PictureSize SizeOf(const CSurface& src) {
  PictureSize size;
  src.GetSize(&size.w, &size.h);
  return size;
}

// The rotate-and-zoom quad of src's clip rectangle; false when the scales leave nothing.
bool RotoZoomOf(const CSurface& src, std::int32_t x, std::int32_t y, std::int32_t angle, std::int32_t scaleX,
                std::int32_t scaleY, RotatedQuad* quad) {
  // The full size sets how large the quad gets, while the clip rectangle only picks the texels
  // stretched over it.
  const PictureSize size = SizeOf(src);
  return RotoZoomQuad(size.w, size.h, src.GetPixelBuffer().clip, x, y, angle, scaleX, scaleY, quad);
}

int RotoZoom(CSurface* dst, CSurface* src, std::int32_t x, std::int32_t y, std::int32_t angle, std::int32_t scaleX,
             std::int32_t scaleY, const Rect* clip, PolygonDraw draw) {
  // Must come before RotoZoomOf, which takes src by reference.
  if (dst == nullptr || src == nullptr) return kBlitNoPixels;
  RotatedQuad quad;
  if (!RotoZoomOf(*src, x, y, angle, scaleX, scaleY, &quad)) return kBlitDone;
  return DrawQuad(dst, src, quad, clip, draw);
}

int Rotated90(CSurface* dst, CSurface* src, std::int32_t x, std::int32_t y, std::int32_t degrees, std::int32_t scale,
              PolygonDraw draw) {
  if (dst == nullptr || src == nullptr) return kBlitNoPixels;
  const PictureSize size = SizeOf(*src);
  RotatedQuad quad;
  if (!QuarterTurnQuad(size.w, size.h, x, y, degrees, scale, &quad)) return kBlitDone;
  return DrawQuad(dst, src, quad, nullptr, draw);
}

}  // namespace

int BltQuadAlpha(CSurface* dst, CSurface* src, int alpha, const Point* srcPoints, const Point* dstPoints,
                 const Rect* clip, int flag, int count) {
  // Tested here because the call below is made through dst.
  if (dst == nullptr) return kBlitNoPixels;
  return dst->BltPolygonAlpha(src, alpha, srcPoints, dstPoints, clip, flag, count);
}

bool PerspectiveTurnQuad(std::int32_t w, std::int32_t h, std::int32_t x, std::int32_t y, std::int32_t angle,
                         RotatedQuad* quad) {
  const Turn turn = TurnOf(angle);
  // Divisions by two truncate toward zero.
  const std::int64_t width = turn.cos * w / 65536;
  // Halving keeps the sine within 32768 either way, so the two divisors below stay between 32768
  // and 98304 and never reach zero.
  const std::int32_t halfSin = static_cast<std::int32_t>(turn.sin / 2);
  // The edges taper in opposite directions. At a quarter turn halfSin is 32768, so a height of 90
  // becomes 60 on the right and 180 on the left.
  const std::int64_t rightHeight = MulDiv(h, 65536, 65536 + halfSin);
  const std::int64_t leftHeight = MulDiv(h, 65536, 65536 - halfSin);
  const std::int64_t left = x - width / 2;
  // The -1 makes the far column inclusive: at angle 0 a width of 100 runs from x - 50 to x + 49.
  // Past a quarter turn width is negative, which puts right below left and mirrors the picture.
  const std::int64_t right = x + width - width / 2 - 1;
  const Corner corners[4] = {{left, y - leftHeight / 2},
                             {right, y - rightHeight / 2},
                             {right, y + rightHeight - rightHeight / 2 - 1},
                             {left, y + leftHeight - leftHeight / 2 - 1}};
  StoreSourceCorners(Rect{0, 0, w, h}, quad);
  return StoreCorners(corners, quad);
}

bool QuarterTurnQuad(std::int32_t w, std::int32_t h, std::int32_t x, std::int32_t y, std::int32_t degrees,
                     std::int32_t scale, RotatedQuad* quad) {
  std::int64_t width = w, height = h;
  // Zero means unscaled here, unlike in RotoZoomQuad, where a zero scale draws nothing.
  if (scale != 0) {
    width = MulDiv(w, scale, 65536);
    height = MulDiv(h, scale, 65536);
  }
  // The far column and row of the box, upright and turned a quarter.
  const std::int64_t x0 = x, y0 = y;
  // Sums are taken in 64 bits so that a box near the 32-bit limit does not wrap but is turned down
  // by StoreCorners.
  const std::int64_t xw = x0 + width - 1, yh = y0 + height - 1;
  const std::int64_t xh = x0 + height - 1, yw = y0 + width - 1;
  Corner corners[4] = {{x0, y0}, {xw, y0}, {xw, yh}, {x0, yh}};
  switch (degrees) {
    // The entries stay in source order and only their targets move. A 4 x 2 picture at (10, 20)
    // sends its top-left to (11,20), top-right to (11,23), bottom-right to (10,23) and bottom-left
    // to (10,20).
    case 90: corners[0] = {xh, y0}, corners[1] = {xh, yw}, corners[2] = {x0, yw}, corners[3] = {x0, y0}; break;
    case 180: corners[0] = {xw, yh}, corners[1] = {x0, yh}, corners[2] = {x0, y0}, corners[3] = {xw, y0}; break;
    case 270: corners[0] = {x0, yw}, corners[1] = {x0, y0}, corners[2] = {xh, y0}, corners[3] = {xh, yw}; break;
    default: break;
  }
  StoreSourceCorners(Rect{0, 0, w, h}, quad);
  return StoreCorners(corners, quad);
}

bool RotoZoomQuad(std::int32_t w, std::int32_t h, const Rect& part, std::int32_t x, std::int32_t y,
                  std::int32_t angle, std::int32_t scaleX, std::int32_t scaleY, RotatedQuad* quad) {
  if (scaleX == 0 || scaleY == 0) return false;
  // Extents are distances between the first and last pixel, so one less than the size. A picture
  // one pixel wide or high therefore has extent 0 and is not drawn at any scale.
  const std::int32_t extentX = MulDiv(w - 1, scaleX, 65536);
  const std::int32_t extentY = MulDiv(h - 1, scaleY, 65536);
  if (extentX == 0 || extentY == 0) return false;
  // Offsets from the centre; divisions by two truncate toward zero.
  const std::int64_t left = -(extentX / 2), right = (static_cast<std::int64_t>(extentX) + 1) / 2;
  const std::int64_t top = -(extentY / 2), bottom = (static_cast<std::int64_t>(extentY) + 1) / 2;
  const Turn turn = TurnOf(angle);
  auto land = [&](std::int64_t u, std::int64_t v) {
    // Rotates the offset, then moves it to the centre. With y pointing down this turns clockwise:
    // at a quarter turn (u, v) becomes (-v, u), so (-49, -24) lands at (24, -49). The shift rounds
    // down, not toward zero as the divisions above do.
    return Corner{x + ((u * turn.cos - v * turn.sin) >> 16), y + ((u * turn.sin + v * turn.cos) >> 16)};
  };
  const Corner corners[4] = {land(left, top), land(right, top), land(right, bottom), land(left, bottom)};
  StoreSourceCorners(part, quad);
  return StoreCorners(corners, quad);
}

int BltPerspectiveTurn(CSurface* dst, CSurface* src, std::int32_t x, std::int32_t y, std::int32_t angle) {
  if (dst == nullptr || src == nullptr) return kBlitNoPixels;
  const PictureSize size = SizeOf(*src);
  RotatedQuad quad;
  if (!PerspectiveTurnQuad(size.w, size.h, x, y, angle, &quad)) return kBlitDone;
  return DrawQuad(dst, src, quad, nullptr, &CSurface::BltPolygonKeyed);
}

int BltRotated90Keyed(CSurface* dst, CSurface* src, std::int32_t x, std::int32_t y, std::int32_t degrees,
                      std::int32_t scale) {
  return Rotated90(dst, src, x, y, degrees, scale, &CSurface::BltPolygonKeyed);
}

int BltRotated90(CSurface* dst, CSurface* src, std::int32_t x, std::int32_t y, std::int32_t degrees,
                 std::int32_t scale) {
  return Rotated90(dst, src, x, y, degrees, scale, &CSurface::BltPolygon);
}

int BltRotoZoomKeyed(CSurface* dst, CSurface* src, std::int32_t x, std::int32_t y, std::int32_t angle,
                     std::int32_t scaleX, std::int32_t scaleY, const Rect* clip) {
  return RotoZoom(dst, src, x, y, angle, scaleX, scaleY, clip, &CSurface::BltPolygonKeyed);
}

int BltRotoZoom(CSurface* dst, CSurface* src, std::int32_t x, std::int32_t y, std::int32_t angle, std::int32_t scaleX,
                std::int32_t scaleY, const Rect* clip) {
  return RotoZoom(dst, src, x, y, angle, scaleX, scaleY, clip, &CSurface::BltPolygon);
}

int BltRotoZoomAlpha(CSurface* dst, CSurface* src, std::int32_t x, std::int32_t y, std::int32_t angle,
                     std::int32_t scaleX, std::int32_t scaleY, std::int32_t opacity) {
  // Has to be tested before the mask below, since 256 & 255 is 0 and full opacity would become
  // none. The null check can wait because BltRotoZoomKeyed makes its own.
  if (opacity >= 256) return BltRotoZoomKeyed(dst, src, x, y, angle, scaleX, scaleY, nullptr);
  if (dst == nullptr || src == nullptr) return kBlitNoPixels;
  RotatedQuad quad;
  // Builds the quad here instead of going through RotoZoom, because the alpha call takes an extra
  // argument and does not fit PolygonDraw.
  if (!RotoZoomOf(*src, x, y, angle, scaleX, scaleY, &quad)) return kBlitDone;
  return BltQuadAlpha(dst, src, opacity & 255, quad.src, quad.dst, nullptr, 0, 4);
}
