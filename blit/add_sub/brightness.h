// Brightness scaling in place: every colour channel c of a rectangle becomes
// g_MulTable[level][c]. The padded formats end with a fourth byte of 0, the
// 8-bit-alpha formats with alpha 255; the 4-bit-alpha formats keep their
// alpha byte and byte 3 and scale the widened channels of their colour word.
#pragma once

#include <cstdint>

#include "blit/blend/blend_pixels.h"
#include "blit/core/blit_loops.h"

namespace blit {

template <class T>
inline void ScalePixel(std::uint8_t* d, const std::uint8_t* mul) {
  if constexpr (T::kAlphaBits == 4) {
    using L = typename T::Colour16;
    const Rgba c = L::Decode(LoadWord16(d));
    StoreWord16(d, PackColour<L>(mul[c.r], mul[c.g], mul[c.b]));
  } else {
    for (int i = 0; i < 3; ++i) d[i] = mul[d[i]];
    if constexpr (T::kHasPad) d[3] = 0;
    if constexpr (T::kAlphaBits == 8) d[3] = 255;
  }
}

// (pixel buffer, level 0-255, rectangle or null for the clip rectangle) -> 0.
template <class T>
int FadeRect(const PixelBuffer& buf, std::int32_t level, const Rect* rect) {
  const std::uint8_t* mul = g_MulTable[level & 0xFF];
  WalkRect<T>(buf, rect, [mul](std::uint8_t* d) { ScalePixel<T>(d, mul); });
  return 0;
}

inline constexpr auto FadeRectRgb888 = FadeRect<Rgb888>;
inline constexpr auto FadeRectBgr888 = FadeRect<Bgr888>;
inline constexpr auto FadeRectXrgb8888 = FadeRect<Xrgb8888>;
inline constexpr auto FadeRectXbgr8888 = FadeRect<Xbgr8888>;
inline constexpr auto FadeRectRgb565A4 = FadeRect<Rgb565A4>;
inline constexpr auto FadeRectRgb555A4 = FadeRect<Rgb555A4>;
inline constexpr auto FadeRectArgb8888 = FadeRect<Argb8888>;
inline constexpr auto FadeRectAbgr8888 = FadeRect<Abgr8888>;

}  // namespace blit
