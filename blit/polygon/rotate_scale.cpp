/*
 * Works out where the corners of a scaled and turned rectangle land, and which texels belong to
 * them. RotateScaleQuad scales the two sides, picks the pivot from the unturned corners and turns
 * each corner about it with 16.16 cosines. Sums and products run in 64 bits and are narrowed only
 * after a range check. The two public division helpers share one rounding core and differ in their
 * answer when it fails.
 */
#include "blit/polygon/rotate_scale.h"

#include <cstdlib>
#include <limits>

#include "blit/polygon/cos_table.h"

namespace {
bool FitsInt32(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}
}  // namespace

namespace {
// a * b / c rounded to the nearest integer, halves away from zero; false when
// c is 0 or the quotient does not fit 32 bits.
bool MulDivNearest(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t* out) {
  if (c == 0) return false;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  // Widened before abs, because the magnitude of the least 32-bit value does not fit 32 bits.
  const std::int64_t divisor = std::abs(static_cast<std::int64_t>(c));
  // Rounding the magnitude and restoring the sign afterwards sends halves away from zero: 3 / 2
  // gives (3 + 1) / 2 = 2, and -3 / 2 gives -2.
  const std::int64_t magnitude = (std::abs(product) + divisor / 2) / divisor;
  const std::int64_t q = (product < 0) != (c < 0) ? -magnitude : magnitude;
  if (!FitsInt32(q)) return false;
  *out = static_cast<std::int32_t>(q);
  return true;
}
}  // namespace

std::int32_t MulDivRound(std::int32_t a, std::int32_t b, std::int32_t c) {
  std::int32_t q = 0;
  return MulDivNearest(a, b, c, &q) ? q : 0;
}

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  std::int32_t q = 0;
  return MulDivNearest(a, b, c, &q) ? q : -1;
}

bool RotateScaleQuad(const Rect& srcRect, std::int32_t x, std::int32_t y, std::int32_t angle, std::int32_t scale,
                     std::int32_t anchor, RotatedQuad* quad) {
  const std::int32_t w = srcRect.Width(), h = srcRect.Height();
  if (scale == 0 || w <= 0 || h <= 0) return false;
  // A side too large for 32 bits also comes back as 0, so the test below rejects it too.
  const std::int32_t e = MulDivRound(w, scale, 65536);
  const std::int32_t f = MulDivRound(h, scale, 65536);
  if (e == 0 || f == 0) return false;

  // Corners and turns in 64 bits; a quad whose corners leave the 32-bit range is not drawn.
  const std::int64_t corners[4][2] = {{x, y}, {std::int64_t{x} + e, y}, {std::int64_t{x} + e, std::int64_t{y} + f},
                                      {x, std::int64_t{y} + f}};
  std::int64_t px = corners[0][0], py = corners[0][1];
  switch (anchor) {
    case ROTATE_TOP_RIGHT: px = corners[1][0], py = corners[1][1]; break;
    case ROTATE_BOTTOM_LEFT: px = corners[3][0], py = corners[3][1]; break;
    case ROTATE_BOTTOM_RIGHT: px = corners[2][0], py = corners[2][1]; break;
    // The shift rounds down, so a side of 5 puts the pivot 2 from the left corner and 3 from the
    // right.
    case ROTATE_CENTRE: px = std::int64_t{x} + (e >> 1), py = std::int64_t{y} + (f >> 1); break;
    default: break;
  }

  // Must come before the cosine and sine lookups on the next line.
  BuildCosTable();
  const std::int64_t c = CosOfAngle(angle), s = SinOfAngle(angle);
  for (int i = 0; i < 4; ++i) {
    const std::int64_t dx = corners[i][0] - px, dy = corners[i][1] - py;
    const std::int64_t tx = px + ((dx * c - dy * s) >> 16), ty = py + ((dx * s + dy * c) >> 16);
    // Corners stored in earlier rounds stay in *quad, so its contents mean nothing after false.
    if (!FitsInt32(tx) || !FitsInt32(ty)) return false;
    quad->dst[i] = Point{static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty)};
  }
  // Source corners are inclusive texels, hence the 1 taken off; the destination corners keep the
  // full side.
  const std::int32_t right = srcRect.right - 1, bottom = srcRect.bottom - 1;
  quad->src[0] = Point{srcRect.left, srcRect.top};
  quad->src[1] = Point{right, srcRect.top};
  quad->src[2] = Point{right, bottom};
  quad->src[3] = Point{srcRect.left, bottom};
  return true;
}
