// The walks every worker shares: a 1:1 walk, a nearest-neighbour stretch that
// follows the stepping of SetupBlit, and a walk over one surface's rectangle.
// A pixel operation gets the destination pixel's address first, then the
// source pixel's (or nothing, for single-surface walks), and rewrites the
// destination pixel in place. Pass traits types to pick the pixel sizes.
#pragma once

#include <cstdint>

#include "blit/core/blit_setup.h"
#include "blit/core/pixel_buffer.h"

namespace blit {

template <class T>
inline std::uint8_t* PixelAt(const PixelBuffer& buf, std::int32_t x, std::int32_t y) {
  return buf.Row(y) + static_cast<std::intptr_t>(x) * T::kBytes;
}

// One row, source and destination side by side; blocks of eight, then the rest.
template <class DstT, class SrcT, class Op>
inline void WalkRow(std::uint8_t* d, const std::uint8_t* s, std::int32_t width, Op& op) {
  std::int32_t i = 0;
  for (; i + 8 <= width; i += 8) {
    for (int j = 0; j < 8; ++j) op(d + (i + j) * DstT::kBytes, s + (i + j) * SrcT::kBytes);
  }
  for (; i < width; ++i) op(d + i * DstT::kBytes, s + i * SrcT::kBytes);
}

// Runs op over every (destination, source) pixel pair of a prepared set-up.
template <class DstT, class SrcT, class Op>
void WalkBlit(const BlitSetup& setup, const PixelBuffer& dst, const PixelBuffer& src, Op&& op) {
  const std::int32_t width = setup.dst.Width();
  const std::int32_t height = setup.dst.Height();
  std::uint8_t* drow = PixelAt<DstT>(dst, setup.dst.left, setup.dst.top);
  const std::uint8_t* srow = PixelAt<SrcT>(src, setup.src.left, setup.src.top);
  if (setup.unscaled) {
    for (std::int32_t row = 0; row < height; ++row, drow += dst.pitch, srow += src.pitch) {
      WalkRow<DstT, SrcT>(drow, srow, width, op);
    }
    return;
  }
  const BlitAxisStep& sx = setup.x;
  const BlitAxisStep& sy = setup.y;
  const std::intptr_t rowStep = static_cast<std::intptr_t>(sy.step) * src.pitch;
  const std::intptr_t pixelStep = static_cast<std::intptr_t>(sx.step) * SrcT::kBytes;
  std::int32_t ey = sy.error;
  for (std::int32_t row = 0; row < height; ++row, drow += dst.pitch) {
    ey += sy.remainder;
    if (ey >= 0) {
      srow += src.pitch;
      ey -= sy.denominator;
    }
    std::int32_t ex = sx.error;
    const std::uint8_t* s = srow;
    std::uint8_t* d = drow;
    for (std::int32_t i = 0; i < width; ++i, d += DstT::kBytes) {
      ex += sx.remainder;
      if (ex >= 0) {
        s += SrcT::kBytes;
        ex -= sx.denominator;
      }
      op(d, s);
      s += pixelStep;
    }
    srow += rowStep;
  }
}

// Runs row(destination row, source row, width) over the rows of an unscaled
// set-up, for workers that handle a whole row at once.
template <class DstT, class SrcT, class Row>
void WalkUnscaledRows(const BlitSetup& setup, const PixelBuffer& dst, const PixelBuffer& src, Row&& row) {
  std::uint8_t* d = PixelAt<DstT>(dst, setup.dst.left, setup.dst.top);
  const std::uint8_t* s = PixelAt<SrcT>(src, setup.src.left, setup.src.top);
  for (std::int32_t y = 0; y < setup.dst.Height(); ++y, d += dst.pitch, s += src.pitch) row(d, s, setup.dst.Width());
}

// The worker shape: SetupBlit, then the walk. 1 when nothing was left to
// draw (nothing written), else 0.
template <class DstT, class SrcT, class Op>
int RunBlit(const PixelBuffer& dst, const PixelBuffer& src, std::int32_t x, std::int32_t y,
            const Rect* srcRect, const Size* dstSize, const Rect* clip, Op&& op) {
  BlitSetup setup;
  if (SetupBlit(dst, src, x, y, &setup, srcRect, dstSize, clip) != 0) return 1;
  WalkBlit<DstT, SrcT>(setup, dst, src, op);
  return 0;
}

// The same, for workers with a whole-row form: row(destination row, source
// row, width) runs over unscaled set-ups (clipped or not), op over stretched
// ones. The two must give the same bytes.
template <class DstT, class SrcT, class Op, class Row>
int RunBlitByRows(const PixelBuffer& dst, const PixelBuffer& src, std::int32_t x, std::int32_t y,
                  const Rect* srcRect, const Size* dstSize, const Rect* clip, Op&& op, Row&& row) {
  BlitSetup setup;
  if (SetupBlit(dst, src, x, y, &setup, srcRect, dstSize, clip) != 0) return 1;
  if (setup.unscaled) {
    WalkUnscaledRows<DstT, SrcT>(setup, dst, src, row);
  } else {
    WalkBlit<DstT, SrcT>(setup, dst, src, op);
  }
  return 0;
}

// Runs op(destination pixel) over a rectangle (null: the whole clip
// rectangle) cut to the buffer's clip rectangle. 1 when that is empty, else 0.
template <class T, class Op>
int WalkRect(const PixelBuffer& buf, const Rect* rect, Op&& op) {
  const Rect r = buf.ClipRect(rect);
  if (r.IsEmpty()) return 1;
  std::uint8_t* row = PixelAt<T>(buf, r.left, r.top);
  for (std::int32_t y = r.top; y < r.bottom; ++y, row += buf.pitch) {
    std::uint8_t* d = row;
    for (std::int32_t i = 0; i < r.Width(); ++i, d += T::kBytes) op(d);
  }
  return 0;
}

}  // namespace blit
