#include "blit/polygon/rotate_scale.h"

#include <cstdlib>
#include <limits>

#include "blit/polygon/cos_table.h"

std::int32_t MulDivRound(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return 0;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const std::int64_t magnitude = (std::abs(product) + std::abs(static_cast<std::int64_t>(c)) / 2) /
                                 std::abs(static_cast<std::int64_t>(c));
  const std::int64_t q = (product < 0) != (c < 0) ? -magnitude : magnitude;
  if (q > std::numeric_limits<std::int32_t>::max() || q < std::numeric_limits<std::int32_t>::min()) return 0;
  return static_cast<std::int32_t>(q);
}

bool RotateScaleQuad(const Rect& srcRect, std::int32_t x, std::int32_t y, std::int32_t angle, std::int32_t scale,
                     std::int32_t anchor, RotatedQuad* quad) {
  const std::int32_t w = srcRect.Width(), h = srcRect.Height();
  if (scale == 0 || w <= 0 || h <= 0) return false;
  const std::int32_t e = MulDivRound(w, scale, 65536);
  const std::int32_t f = MulDivRound(h, scale, 65536);
  if (e == 0 || f == 0) return false;

  const Point corners[4] = {{x, y}, {x + e, y}, {x + e, y + f}, {x, y + f}};
  Point pivot = corners[0];
  switch (anchor) {
    case ROTATE_TOP_RIGHT: pivot = corners[1]; break;
    case ROTATE_BOTTOM_LEFT: pivot = corners[3]; break;
    case ROTATE_BOTTOM_RIGHT: pivot = corners[2]; break;
    case ROTATE_CENTRE: pivot = Point{x + (e >> 1), y + (f >> 1)}; break;
    default: break;
  }

  BuildCosTable();
  const std::int64_t c = CosOfAngle(angle), s = SinOfAngle(angle);
  for (int i = 0; i < 4; ++i) {
    const std::int64_t dx = corners[i].x - pivot.x, dy = corners[i].y - pivot.y;
    quad->dst[i] = Point{pivot.x + static_cast<std::int32_t>((dx * c - dy * s) >> 16),
                         pivot.y + static_cast<std::int32_t>((dx * s + dy * c) >> 16)};
  }
  const std::int32_t right = srcRect.right - 1, bottom = srcRect.bottom - 1;
  quad->src[0] = Point{srcRect.left, srcRect.top};
  quad->src[1] = Point{right, srcRect.top};
  quad->src[2] = Point{right, bottom};
  quad->src[3] = Point{srcRect.left, bottom};
  return true;
}
