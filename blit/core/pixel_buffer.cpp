#include "blit/core/pixel_buffer.h"

#include <algorithm>

Rect PixelBuffer::ClipRect(const Rect* rect) const {
  if (rect == nullptr) return clip;
  return Rect{std::max(rect->left, clip.left), std::max(rect->top, clip.top),
              std::min(rect->right, clip.right), std::min(rect->bottom, clip.bottom)};
}
