// Brightness scaling in place: every colour channel c of a rectangle becomes
// g_MulTable[level][c]. The padded formats end with a fourth byte of 0, the
// 8-bit-alpha formats with alpha 255; the 4-bit-alpha formats keep their
// alpha byte and byte 3 and scale the widened channels of their colour word.
#pragma once

#include <cstdint>

#include "blit/blend/blend_lanes.h"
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

// g_MulTable[level][c] = level * c / 255 of two channels at once, held at
// bits 0-7 and 16-23 of `pair` (the other bits are ignored): each product
// stays below 65536 in its half, and (x + 1 + (x >> 8)) >> 8 is x / 255 there.
// Without the table a row's loop becomes vector code.
constexpr std::uint32_t ScaleChannelPair(std::uint32_t pair, std::uint32_t level) {
  const std::uint32_t x = (pair & 0x00FF00FFu) * level;
  return ((x + 0x00010001u + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// A four-byte pixel of three colour bytes and a pad or alpha byte 3, scaled.
template <class T>
constexpr std::uint32_t ScaleWord(std::uint32_t w, std::uint32_t level) {
  const std::uint32_t scaled = ScaleChannelPair(w, level) | ScaleChannelPair(w >> 8, level) << 8;
  if constexpr (T::kAlphaBits == 8) return scaled | 0xFF000000u;
  return scaled & 0x00FFFFFFu;
}

// One row of 4-byte pixels of s faded into d (which may be s): AVX2 steps
// where the processor has them, SSE2 steps for what is left, ScaleWord for
// the last pixels.
template <class T>
inline void FadeRow(std::uint8_t* d, const std::uint8_t* s, std::int32_t width, std::uint32_t level) {
  std::int32_t i = 0;
#if defined(__SSE2__)
  if (CpuHasAvx2()) i = blend_lanes::avx2::FadeSteps<T>(d, s, width, level);
  i += blend_lanes::sse2::FadeSteps<T>(d + i * 4, s + i * 4, width - i, level);
#endif
  for (; i < width; ++i) T::Store(d + i * 4, ScaleWord<T>(T::Load(s + i * 4), level));
}

// (pixel buffer, level 0-255, rectangle or null for the clip rectangle) -> 0.
template <class T>
int FadeRect(const PixelBuffer& buf, std::int32_t level, const Rect* rect) {
  if constexpr (T::kBytes == 4 && T::kAlphaBits != 4) {
    const Rect r = buf.ClipRect(rect);
    if (r.IsEmpty()) return 0;
    const auto a = static_cast<std::uint32_t>(level & 0xFF);
    std::uint8_t* row = PixelAt<T>(buf, r.left, r.top);
    for (std::int32_t y = r.top; y < r.bottom; ++y, row += buf.pitch) FadeRow<T>(row, row, r.Width(), a);
  } else {
    const std::uint8_t* mul = g_MulTable[level & 0xFF];
    WalkRect<T>(buf, rect, [mul](std::uint8_t* d) { ScalePixel<T>(d, mul); });
  }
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
