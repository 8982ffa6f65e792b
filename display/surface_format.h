// Reads the pixel format of a screen surface from its description.
#pragma once

#include <cstdint>

// What the screen reports of a surface's pixels. `valid` is false when the
// description could not be read.
struct SurfaceFormatDescription {
  bool valid = true;
  std::int32_t bitCount = 0;
  std::uint32_t redMask = 0;
  std::uint32_t greenMask = 0;
  std::uint32_t blueMask = 0;
};

// PF_NO_SURFACE for null, PF_UNRECOGNISED for an unreadable description or
// masks no format has; otherwise the format by bit count and masks.
std::int32_t GetSurfacePixelFormat(const SurfaceFormatDescription* description);
