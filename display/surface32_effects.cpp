// The operations of the 32-bit image that both variants share: Draw and
// DrawOpaque over the variant's blitters, the alpha transfers from an image
// of the same size, and the effects on a rectangle of the image itself.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "display/blit32_pixels.h"
#include "display/image.h"
#include "display/surface32.h"

namespace {

using blit32::kAlpha;
using blit32::kColours;

// Factors of the scaling effects run 0..256 (256 = 1.0).
int ClampFactor(int a) { return std::clamp(a, 0, 256); }

// floor(i * a / 256) for every byte i, rebuilt only when the factor changes.
// Each effect keeps its own; drawing happens on one thread at a time, and
// each thread has its own tables.
class FactorTable {
 public:
  const std::array<std::uint8_t, 256>& For(int a) {
    if (a != factor_) {
      for (std::uint32_t i = 0; i < 256; ++i) entries_[i] = static_cast<std::uint8_t>(i * static_cast<std::uint32_t>(a) >> 8);
      factor_ = a;
    }
    return entries_;
  }

 private:
  int factor_ = -1;  // none built yet
  std::array<std::uint8_t, 256> entries_{};
};

thread_local FactorTable t_brightness;
thread_local FactorTable t_alphaScale;
thread_local FactorTable t_scaledAlpha;

// Runs f(y, left, right) over every row of the rectangle cut to the bounds:
// 0, or 1 without pixels.
template <class F>
int ForEachRow(const CSurface32& surface, const Rect* rect, F&& f) {
  const PixelBuffer& pixels = surface.GetPixelBuffer();
  if (!pixels.valid) return 1;
  const Rect r = pixels.ClipRect(rect);
  if (r.IsEmpty()) return 0;
  for (std::int32_t y = r.top; y < r.bottom; ++y) f(y, r.left, r.right);
  return 0;
}

// Runs f(pixel) over every pixel of the rectangle cut to the bounds: 0, or 1
// without pixels.
template <class F>
int ForEachPixel(CSurface32& surface, const Rect* rect, F&& f) {
  return ForEachRow(surface, rect, [&](std::int32_t y, std::int32_t left, std::int32_t right) {
    std::uint32_t* row = surface.Row(y);
    for (std::int32_t x = left; x < right; ++x) f(row[x]);
  });
}

// As ForEachPixel, with the pixel of a source of the same size at the same
// place: f(destination pixel, source pixel). 1 without pixels on either side
// or for a source of another size.
template <class F>
int ForEachPixelPair(CSurface32& surface, CImage* src, const Rect* rect, F&& f) {
  const CSurface32* source = SurfaceOf32(src);
  if (source == nullptr || !source->GetPixelBuffer().valid) return 1;
  if (!(source->GetPixelBuffer().clip == surface.GetPixelBuffer().clip)) return 1;
  return ForEachRow(surface, rect, [&](std::int32_t y, std::int32_t left, std::int32_t right) {
    std::uint32_t* row = surface.Row(y);
    const std::uint32_t* from = source->Row(y);
    for (std::int32_t x = left; x < right; ++x) f(row[x], from[x]);
  });
}

// The alpha of every blue byte: alphaLo up to lo, alphaHi from hi, and
// between them a straight line from lo to hi (truncated toward zero). Only
// the low byte of a value counts.
std::array<std::uint8_t, 256> BuildRamp(int lo, int hi, int alphaLo, int alphaHi) {
  std::array<std::uint8_t, 256> ramp{};
  auto set = [&](int i, std::int64_t value) { ramp[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value); };
  for (int i = 0; i <= std::min(lo, 255); ++i) set(i, alphaLo);
  const std::int64_t span = std::int64_t{hi} - lo;
  for (int i = std::max(lo + 1, 0); i < std::min(hi, 256); ++i) {
    set(i, alphaLo + (std::int64_t{alphaHi} - alphaLo) * (i - std::int64_t{lo}) / span);
  }
  for (int i = std::max(hi, 0); i < 256; ++i) set(i, alphaHi);
  return ramp;
}

// The blur's share of a pixel: each colour's top five bits, at the bottom
// of its byte (a weighted sum of eight of them stays inside the byte).
constexpr std::uint32_t BlurShare(std::uint32_t p) { return (p >> 3) & 0x1F1F1Fu; }

// One blurred row from the unchanged rows above, here and below.
void BlurRow(const std::uint32_t* above, const std::uint32_t* here, const std::uint32_t* below, std::uint32_t* out,
             std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    const std::uint32_t left = i > 0 ? BlurShare(here[i - 1]) : 0;
    const std::uint32_t right = i + 1 < n ? BlurShare(here[i + 1]) : 0;
    // A missing neighbour's weight goes to the one on the other side.
    const std::uint32_t sides = i == 0 ? 2 * right : i + 1 == n ? 2 * left : left + right;
    out[i] = (4 * BlurShare(here[i]) + sides + BlurShare(above[i]) + BlurShare(below[i])) | (here[i] & kAlpha);
  }
}

}  // namespace

int CSurface32::Draw(CImage* src, int x, int y, int opacity, const Rect* srcRect, const Size* dstSize,
                     const Rect* clip) {
  if (src == nullptr) return 1;
  const int o = std::clamp(opacity, 0, 256);
  if (o == 0) return 0;
  if (o == 256) return DrawOpaque(src, x, y, srcRect, dstSize, clip);
  const std::uint32_t w = static_cast<std::uint32_t>(o) * 0x010101u;
  if (src->HasAlpha()) return SrcAlphaWeighted(src, x, y, kColours - w, w, srcRect, dstSize, clip);
  return WeightKeyed(src, x, y, kColours - w, w, srcRect, dstSize, clip);
}

int CSurface32::DrawOpaque(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  if (src == nullptr) return 1;
  if (src->HasAlpha()) return SrcAlpha(src, x, y, srcRect, dstSize, clip);
  return CopyKeyed(src, x, y, srcRect, dstSize, clip);
}

int CSurface32::AlphaRamp(CImage* src, int lo, int hi, int alphaLo, int alphaHi, const Rect* rect) {
  const std::array<std::uint8_t, 256> ramp = BuildRamp(lo, hi, alphaLo, alphaHi);
  return ForEachPixelPair(*this, src, rect, [&](std::uint32_t& d, std::uint32_t s) {
    d = (d & kColours) | std::uint32_t{ramp[s & 0xFF]} << 24;
  });
}

int CSurface32::CopyScaledAlpha(CImage* src, int a, const Rect* rect) {
  const auto& table = t_scaledAlpha.For(ClampFactor(a));
  return ForEachPixelPair(*this, src, rect, [&](std::uint32_t& d, std::uint32_t s) {
    d = (s & kColours) | std::uint32_t{table[s >> 24]} << 24;
  });
}

int CSurface32::Blur(const Rect* rect) {
  if (!pixels_.valid) return 1;
  const Rect r = pixels_.ClipRect(rect);
  if (r.IsEmpty()) return 1;
  if (r.Width() < 4 || r.Height() < 4) return 2;
  const std::int32_t n = r.Width();
  // Every result reads unchanged neighbours: the rows above and here are
  // kept as they were, and each result is written once the row below it has
  // been read.
  std::vector<std::uint32_t> above(Row(r.top) + r.left, Row(r.top) + r.right);
  std::vector<std::uint32_t> here(Row(r.top + 1) + r.left, Row(r.top + 1) + r.right);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(n));
  for (std::int32_t y = r.top + 1; y < r.bottom - 1; ++y) {
    const std::uint32_t* below = Row(y + 1) + r.left;
    BlurRow(above.data(), here.data(), below, out.data(), n);
    above.swap(here);
    here.assign(below, below + n);
    std::copy(out.begin(), out.end(), Row(y) + r.left);
  }
  std::copy(out.begin(), out.end(), Row(r.bottom - 1) + r.left);
  return 0;
}

int CSurface32::Mosaic(int step, const Rect* rect) {
  if (step < 1) return -2;
  if (!pixels_.valid) return 1;
  const Rect r = pixels_.ClipRect(rect);
  // Blocks are cut at the rectangle's right and bottom edges.
  for (std::int32_t top = r.top; top < r.bottom;) {
    const std::int32_t bottom = top + std::min(step, r.bottom - top);
    for (std::int32_t left = r.left; left < r.right;) {
      const std::int32_t right = left + std::min(step, r.right - left);
      const std::uint32_t colour = Row(top)[left];
      for (std::int32_t y = top; y < bottom; ++y) std::fill(Row(y) + left, Row(y) + right, colour);
      left = right;
    }
    top = bottom;
  }
  return 0;
}

int CSurface32::InvertRgb(const Rect* rect) {
  return ForEachPixel(*this, rect, [](std::uint32_t& p) { p ^= kColours; });
}

int CSurface32::InvertAlpha(const Rect* rect) {
  return ForEachPixel(*this, rect, [](std::uint32_t& p) { p ^= kAlpha; });
}

int CSurface32::ScaleBrightness(int a, const Rect* rect) {
  const auto& table = t_brightness.For(ClampFactor(a));
  return ForEachPixel(*this, rect, [&](std::uint32_t& p) {
    p = std::uint32_t{table[(p >> 16) & 0xFF]} << 16 | std::uint32_t{table[(p >> 8) & 0xFF]} << 8 |
        table[p & 0xFF];
  });
}

int CSurface32::ScaleAlpha(int a, const Rect* rect) {
  const int factor = ClampFactor(a);
  if (factor == 256) return 0;
  const auto& table = t_alphaScale.For(factor);
  return ForEachPixel(*this, rect, [&](std::uint32_t& p) { p = (p & kColours) | std::uint32_t{table[p >> 24]} << 24; });
}
