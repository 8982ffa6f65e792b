// What pictures and text draw into: a view of pixels that stay locked while
// the context is held, in one of the pixel formats. A surface lends one
// between GetDC and ReleaseDC; 32-bit images and DIB bitmaps that are made
// for drawing keep one as long as they have pixels.
#pragma once

#include <cstdint>

#include "blit/core/operations.h"
#include "blit/core/pixel_buffer.h"
#include "blit/core/pixel_format.h"

struct CDrawContext {
  PixelBuffer pixels;             // the whole bitmap
  std::int32_t format = PF_NONE;  // a 32-bit image's context is PF_XRGB8888
  Rect clip;                      // where drawing may go; within pixels.clip

  // The context as a blit destination (no key, no clear value).
  SurfaceView View() const { return SurfaceView{pixels, format, 0, 0}; }
};

// A context over the whole bitmap.
inline CDrawContext MakeDrawContext(const PixelBuffer& pixels, std::int32_t format) {
  return CDrawContext{pixels, format, pixels.clip};
}
