// The format-converting copy, the clear and the transfers between surfaces
// and 32-bit images. The dispatchers stand in the operation table (Blt,
// Clear, FromImage32, ToImage32); the named workers are for code that
// converts whole images without a surface around them.
#pragma once

#include <cstdint>

#include "blit/core/operations.h"
#include "blit/core/pixel_buffer.h"

namespace blit {

// 0 drawn (or clipped away, or a source format that draws nothing), 2 a pair
// the copy does not convert.
int CopyBlt(const BlitArgs& args);
// Fills the rectangle with dst.clearValue in the format's layout: 16-bit
// formats the low word, 3-byte formats the low three bytes, padded 32-bit
// formats the whole value, 4-bit-alpha formats the colour word with alpha 0
// (byte 3 kept), 8-bit-alpha formats the low 24 bits with alpha 0. PF_PAL8
// and codes without a layout are left alone. Always 0.
int ClearFill(const FillArgs& args);
// src: a 32-bit image's bitmap, src.format PF_XRGB8888 when the image has no
// alpha (its alpha bytes then land only in a PF_XRGB8888 pad), any other code
// when it has. 1 when the image has no pixels, else 0 (nothing drawn for a
// destination format without a conversion).
int CopyFromImage32(const BlitArgs& args);
// dst: a 32-bit image's bitmap (PF_ARGB8888 layout). Sources without alpha
// give alpha 0, PF_XRGB8888 its pad byte. 1 when the image has no pixels, else 0.
int CopyToImage32(const BlitArgs& args);

// Workers over whole buffers: (source, destination, x, y, source rectangle,
// destination size, clip) -> 1 when nothing was left to draw, else 0.
int BltArgb8888To555A4(const PixelBuffer& src, const PixelBuffer& dst, std::int32_t x, std::int32_t y,
                       const Rect* srcRect, const Size* dstSize, const Rect* clip);
int BltArgb8888ToAbgr8888(const PixelBuffer& src, const PixelBuffer& dst, std::int32_t x, std::int32_t y,
                          const Rect* srcRect, const Size* dstSize, const Rect* clip);
// Any of the four 32-bit layouts onto itself.
int BltCopy32(const PixelBuffer& src, const PixelBuffer& dst, std::int32_t x, std::int32_t y,
              const Rect* srcRect, const Size* dstSize, const Rect* clip);

}  // namespace blit
