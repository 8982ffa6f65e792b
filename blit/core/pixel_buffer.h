// The view of pixel memory that every blit worker receives.
#pragma once

#include <cstdint>

#include "blit/core/geometry.h"

struct PixelBuffer {
  std::uint8_t valid = 0;        // nonzero when the memory may be used
  std::uint8_t* bits = nullptr;  // first byte of row 0
  std::int32_t pitch = 0;        // bytes from one row to the next
  Rect clip;                     // normally the whole buffer

  std::uint8_t* Row(std::int32_t y) const { return bits + static_cast<std::intptr_t>(y) * pitch; }

  // The rectangle (null: the clip rectangle) cut edge by edge to the clip
  // rectangle. The result may be empty or inverted; callers test it.
  Rect ClipRect(const Rect* rect) const;
};
