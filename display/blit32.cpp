#include "display/blit32.h"

#include "blit/core/blit_span.h"

namespace {

// Unscaled: the source cut to its bounds moves the destination along; the
// clip then cuts both. Mirrored, the destination's near edge shows the
// source's far edge.
void ClipUnscaled(BlitSpan& s, BlitSpan& d, const BlitSpan& bounds, const BlitSpan& k, bool mirrored) {
  auto cutNear = [&](std::int64_t n) { mirrored ? s.hi -= n : s.lo += n; };
  auto cutFar = [&](std::int64_t n) { mirrored ? s.lo += n : s.hi -= n; };
  // The source's own bounds first, as destination cuts.
  const std::int64_t beforeLo = std::max<std::int64_t>(0, bounds.lo - s.lo);
  const std::int64_t beyondHi = std::max<std::int64_t>(0, s.hi - bounds.hi);
  s = CutSpan(s, bounds);
  mirrored ? (d.lo += beyondHi, d.hi -= beforeLo) : (d.lo += beforeLo, d.hi -= beyondHi);
  if (k.lo > d.lo) {
    cutNear(k.lo - d.lo);
    d.lo = k.lo;
  }
  if (d.hi > k.hi) {
    cutFar(d.hi - k.hi);
    d.hi = k.hi;
  }
}

// Scaled: terms with a scale factor of 1 (plain) or 2 (mirrored, midpoint
// sampling). A near-edge clip starts the source and the error exactly where
// the unclipped walk stands at the clip's first pixel, and moves the source
// edge the walk starts from (the right one when walking leftwards).
BlitAxisStep ClipScaled(BlitSpan& s, BlitSpan& d, const BlitSpan& k, std::int64_t dl, std::int64_t factor,
                        bool leftwards) {
  const std::int64_t whole = factor * (s.hi - s.lo);
  const std::int64_t denominator = factor * dl;
  const std::int64_t step = whole / denominator;
  const std::int64_t remainder = whole % denominator;
  std::int64_t error = -dl - 1;
  if (k.lo > d.lo) {
    const std::int64_t skipped = k.lo - d.lo;
    error += skipped * remainder;
    const std::int64_t extra = error >= 0 ? error / denominator + 1 : 0;
    error -= extra * denominator;
    const std::int64_t advance = skipped * step + extra;
    leftwards ? s.hi -= advance : s.lo += advance;
    d.lo = k.lo;
  }
  d.hi = std::min(d.hi, k.hi);
  return BlitAxisStep{static_cast<std::int32_t>(error), static_cast<std::int32_t>(remainder),
                      static_cast<std::int32_t>(denominator), static_cast<std::int32_t>(step)};
}

int Setup(const PixelBuffer& dst, const PixelBuffer& src, std::int32_t x, std::int32_t y, Blit32Setup* out,
          const Rect* srcRect, const Size* dstSize, const Rect* clip, bool mirrored) {
  const Rect s0 = srcRect ? *srcRect : src.clip;
  if (mirrored && s0.right < s0.left) return 1;
  const Rect k = dst.ClipRect(clip);
  const BlitSpan kx{k.left, k.right}, ky{k.top, k.bottom};
  const BlitSpan boundsX{src.clip.left, src.clip.right}, boundsY{src.clip.top, src.clip.bottom};
  const std::int64_t sw = std::int64_t{s0.right} - s0.left, sh = std::int64_t{s0.bottom} - s0.top;
  BlitSpan sx{s0.left, s0.right}, sy{s0.top, s0.bottom};

  if (dstSize == nullptr || (dstSize->width == sw && dstSize->height == sh)) {
    out->unscaled = 1;
    BlitSpan dx{x, x + sw}, dy{y, y + sh};
    ClipUnscaled(sx, dx, boundsX, kx, mirrored);
    ClipUnscaled(sy, dy, boundsY, ky, false);
    if (sx.Empty() || sy.Empty() || dx.Empty() || dy.Empty()) return 1;
    out->src = SpanRect(sx, sy);
    out->dst = SpanRect(dx, dy);
    return 0;
  }
  out->unscaled = 0;
  const std::int64_t dw = dstSize->width, dh = dstSize->height;
  if (dw <= 0 || dh <= 0) return 1;
  sx = CutSpan(sx, boundsX);
  sy = CutSpan(sy, boundsY);
  if (sx.Empty() || sy.Empty()) return 1;
  BlitSpan dx{x, x + dw}, dy{y, y + dh};
  const std::int64_t factor = mirrored ? 2 : 1;
  out->x = ClipScaled(sx, dx, kx, dw, factor, mirrored);
  out->y = ClipScaled(sy, dy, ky, dh, factor, false);  // rows always walk downwards
  if (mirrored) {
    // Magnified more than twice, the midpoint walk steps past the source's
    // last column (row); such reads stay on it, as the walk itself does.
    if (sx.Empty()) sx.hi = sx.lo + 1;
    if (sy.Empty()) sy.lo = sy.hi - 1;
  }
  if (sx.Empty() || sy.Empty() || dx.Empty() || dy.Empty()) return 1;
  out->src = SpanRect(sx, sy);
  out->dst = SpanRect(dx, dy);
  return 0;
}

}  // namespace

int SetupBlit32(const PixelBuffer& dst, const PixelBuffer& src, std::int32_t x, std::int32_t y, Blit32Setup* out,
                const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  return Setup(dst, src, x, y, out, srcRect, dstSize, clip, false);
}

int SetupBlit32Mirrored(const PixelBuffer& dst, const PixelBuffer& src, std::int32_t x, std::int32_t y,
                        Blit32Setup* out, const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  return Setup(dst, src, x, y, out, srcRect, dstSize, clip, true);
}

int Displace32(const PixelBuffer& dst, const PixelBuffer& src, const DisplaceOffset* const* map, std::int32_t x,
               std::int32_t y, const Rect* srcRect, const Rect* clip) {
  Blit32Setup s;
  if (SetupBlit32(dst, src, x, y, &s, srcRect, nullptr, clip) != 0) return 0;
  const Rect whole = srcRect ? *srcRect : src.clip;
  // The map is indexed from the unclipped area's corner.
  const std::int32_t mapTop = s.src.top - whole.top;
  const std::int32_t mapLeft = s.src.left - whole.left;
  const Rect& b = src.clip;
  for (std::int32_t r = 0; r < s.dst.Height(); ++r) {
    std::uint32_t* d = blit32::PixelAt(dst, s.dst.left, s.dst.top + r);
    const DisplaceOffset* offsets = map[mapTop + r] + mapLeft;
    for (std::int32_t c = 0; c < s.dst.Width(); ++c) {
      const std::int32_t sx = s.src.left + c + offsets[c].dx;
      const std::int32_t sy = s.src.top + r + offsets[c].dy;
      if (sx < b.left || sx >= b.right || sy < b.top || sy >= b.bottom) continue;
      d[c] = *blit32::PixelAt(src, sx, sy);
    }
  }
  return 0;
}
