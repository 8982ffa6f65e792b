// Blit set-up and walks of the 32-bit image family, whose stepping differs
// from the surface family's: the error grows after each pixel is read, and
// the mirrored forms read the source from right to left with midpoint
// sampling. Pixels are 32-bit words (bytes blue, green, red, alpha).
#pragma once

#include <algorithm>
#include <cstdint>

#include "blit/core/blit_setup.h"
#include "blit/core/pixel_buffer.h"

struct Blit32Setup {
  Rect src;
  Rect dst;
  std::uint8_t unscaled = 0;
  BlitAxisStep x;
  BlitAxisStep y;
};

// 0 when there is something to draw, 1 when nothing is. The source rectangle
// is cut to the source's bounds as well (unscaled: the destination moves
// with it; scaled: the part that exists is stretched).
int SetupBlit32(const PixelBuffer& dst, const PixelBuffer& src, std::int32_t x, std::int32_t y, Blit32Setup* out,
                const Rect* srcRect, const Size* dstSize, const Rect* clip);
// The same with the destination's left edge taking the source's right edge.
int SetupBlit32Mirrored(const PixelBuffer& dst, const PixelBuffer& src, std::int32_t x, std::int32_t y,
                        Blit32Setup* out, const Rect* srcRect, const Size* dstSize, const Rect* clip);

namespace blit32 {

inline std::uint32_t* PixelAt(const PixelBuffer& buf, std::int32_t x, std::int32_t y) {
  return reinterpret_cast<std::uint32_t*>(buf.Row(y)) + x;
}

// Advances a position along one axis after a pixel (row): step, plus one when
// the error reaches 0.
inline std::int32_t Advance(std::int32_t& error, const BlitAxisStep& s) {
  error += s.remainder;
  if (error >= 0) {
    error -= s.denominator;
    return s.step + 1;
  }
  return s.step;
}

// Runs op(destination pixel, source pixel) over a set-up of SetupBlit32 or,
// with Mirrored, of SetupBlit32Mirrored. Mirrored walks read the pixel left
// of their position; reads that a strong magnification would take past the
// source rectangle stay on its last column (row).
template <bool Mirrored, class Op>
void WalkBlit32(const Blit32Setup& s, const PixelBuffer& dst, const PixelBuffer& src, Op&& op) {
  const std::int32_t width = s.dst.Width();
  const std::int32_t height = s.dst.Height();
  if (s.unscaled) {
    for (std::int32_t row = 0; row < height; ++row) {
      std::uint32_t* d = PixelAt(dst, s.dst.left, s.dst.top + row);
      const std::uint32_t* p = PixelAt(src, Mirrored ? s.src.right - 1 : s.src.left, s.src.top + row);
      for (std::int32_t i = 0; i < width; ++i) op(d + i, Mirrored ? p - i : p + i);
    }
    return;
  }
  std::int32_t ey = s.y.error;
  std::int32_t sy = s.src.top;
  for (std::int32_t row = 0; row < height; ++row) {
    std::uint32_t* d = PixelAt(dst, s.dst.left, s.dst.top + row);
    const std::int32_t readRow = std::min(sy, s.src.bottom - 1);
    std::int32_t ex = s.x.error;
    std::int32_t sx = Mirrored ? s.src.right : s.src.left;
    for (std::int32_t i = 0; i < width; ++i) {
      const std::int32_t column = Mirrored ? std::max(sx - 1, s.src.left) : sx;
      op(d + i, PixelAt(src, column, readRow));
      const std::int32_t move = Advance(ex, s.x);
      sx += Mirrored ? -move : move;
    }
    sy += Advance(ey, s.y);
  }
}

}  // namespace blit32

// One {dx, dy} pair per pixel of the area drawn by Displace32.
struct DisplaceOffset {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
};

// Copies the source rectangle (null: the whole source) to (x, y), unscaled and
// clipped, each destination pixel taking the source pixel moved by its map
// entry; map[row][column] belongs to the pixel at that place of the unclipped
// area. Displaced positions outside the source's bounds are skipped. 0.
int Displace32(const PixelBuffer& dst, const PixelBuffer& src, const DisplaceOffset* const* map, std::int32_t x,
               std::int32_t y, const Rect* srcRect, const Rect* clip);
