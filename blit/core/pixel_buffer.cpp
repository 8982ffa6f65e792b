/*
 * Limits an optional rectangle to the buffer's clip rectangle.
 */
#include "blit/core/pixel_buffer.h"

Rect PixelBuffer::ClipRect(const Rect* rect) const {
  return rect == nullptr ? clip : Intersect(*rect, clip);
}
