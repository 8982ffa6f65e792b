// A bitmap of a chosen depth in memory, rows top-down and padded to four
// bytes as device-independent bitmaps are, with a drawing context over it:
// a picture file is copied or drawn into it. 32-bit images load pictures
// through one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/draw_context.h"

class CDibBitmap {
 public:
  CDibBitmap() = default;
  CDibBitmap(const CDibBitmap&) = delete;
  CDibBitmap& operator=(const CDibBitmap&) = delete;
  virtual ~CDibBitmap();

  // w x h pixels of bpp bits, uninitialised: 0, or 1 for a size that is not
  // positive, a depth without a drawing format (8: palette indices, 16:
  // RGB555, 24: RGB888, 32: XRGB8888) or no memory.
  int Create(std::int32_t w, std::int32_t h, std::int32_t bpp);
  int Free();
  // 0, or 1 when nothing is created.
  int GetSize(int* w, int* h) const;
  // Loads a picture file: 0; 1 unreadable or not a picture, 2 no size,
  // 3 no bitmap of that size, 4 the picture cannot be drawn at that depth.
  // At 32 bits a 24-bit bitmap's pixels are copied straight in (alpha 0).
  int Load(const std::string& fileName, std::int32_t bpp);

  std::uint8_t* GetBits() const { return dc_.pixels.bits; }
  std::int32_t GetPitch() const { return dc_.pixels.pitch; }
  // Null when nothing is created.
  CDrawContext* GetDC() { return dc_.pixels.valid ? &dc_ : nullptr; }

 private:
  std::unique_ptr<std::uint8_t[]> block_;
  CDrawContext dc_;
};
