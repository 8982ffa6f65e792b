#include "blit/core/blit_setup.h"

#include <algorithm>

#include "blit/core/blit_span.h"

namespace {

// Cuts a span to the bounds; the other side's span of an unscaled blit
// moves by the same amounts.
void CutUnscaled(BlitSpan& cut, BlitSpan& partner, const BlitSpan& bounds) {
  if (cut.lo < bounds.lo) {
    partner.lo += bounds.lo - cut.lo;
    cut.lo = bounds.lo;
  }
  if (cut.hi > bounds.hi) {
    partner.hi -= cut.hi - bounds.hi;
    cut.hi = bounds.hi;
  }
}

// Scaled: the error start and the source's first pixel where the unclipped
// stepping stands at the clip's first pixel; the far edge only shortens.
BlitAxisStep ClipScaled(BlitSpan& s, BlitSpan& d, const BlitSpan& k, std::int64_t sw, std::int64_t dw) {
  std::int64_t error = -dw;
  if (k.lo > d.lo) {
    error += (k.lo - d.lo) * sw;
    // An axis of equal lengths clipped by one pixel lands exactly on 0 and
    // must advance too, or the visible pixels would start one source pixel early.
    if (error > 0 || (error == 0 && sw % dw == 0)) {
      const std::int64_t advance = error / dw + 1;
      s.lo += advance;
      error -= advance * dw;
    }
    d.lo = k.lo;
  }
  d.hi = std::min(d.hi, k.hi);
  const std::int64_t step = sw / dw;
  return BlitAxisStep{static_cast<std::int32_t>(error - 1), static_cast<std::int32_t>(sw - dw * step),
                      static_cast<std::int32_t>(dw), static_cast<std::int32_t>(step)};
}

}  // namespace

int SetupBlit(const PixelBuffer& dst, const PixelBuffer& src, std::int32_t x, std::int32_t y,
              BlitSetup* out, const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  const Rect s0 = srcRect ? *srcRect : src.clip;
  const std::int64_t sw = std::int64_t{s0.right} - s0.left;
  const std::int64_t sh = std::int64_t{s0.bottom} - s0.top;
  const std::int64_t dw = dstSize ? dstSize->width : sw;
  const std::int64_t dh = dstSize ? dstSize->height : sh;

  const Rect k = dst.ClipRect(clip);
  const BlitSpan kx{k.left, k.right}, ky{k.top, k.bottom};
  const BlitSpan boundsX{src.clip.left, src.clip.right}, boundsY{src.clip.top, src.clip.bottom};
  BlitSpan sx{s0.left, s0.right}, sy{s0.top, s0.bottom};
  BlitSpan dx{x, x + dw}, dy{y, y + dh};

  out->clip = k;
  if (dw == sw && dh == sh) {
    out->unscaled = 1;
    // The source to its bounds, then the destination to the clip: edges
    // outside move onto it and the other side's move by the same amount.
    CutUnscaled(sx, dx, boundsX);
    CutUnscaled(sy, dy, boundsY);
    CutUnscaled(dx, sx, kx);
    CutUnscaled(dy, sy, ky);
    if (sx.Empty() || sy.Empty() || dx.Empty() || dy.Empty()) return 1;
  } else {
    out->unscaled = 0;
    if (dw <= 0 || dh <= 0) return 1;
    sx = CutSpan(sx, boundsX);
    sy = CutSpan(sy, boundsY);
    if (sx.Empty() || sy.Empty()) return 1;
    out->x = ClipScaled(sx, dx, kx, sx.hi - sx.lo, dw);
    out->y = ClipScaled(sy, dy, ky, sy.hi - sy.lo, dh);
    if (sx.Empty() || sy.Empty() || dx.Empty() || dy.Empty()) return 1;
  }
  out->src = SpanRect(sx, sy);
  out->dst = SpanRect(dx, dy);
  return 0;
}
