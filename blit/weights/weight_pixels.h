// The two-weight blend of one pixel: every colour channel becomes
// wSrc x source + wDst x destination with 255 standing for one, through the
// blend tables (BuildBlendTables must have run). Weights are 0..255. An
// alpha format's own alpha scales the weight of its pixel. Sums are not
// clamped: with wSrc + wDst above 255 an 8-bit channel wraps modulo 256 and
// a 16-bit channel carries into its neighbour; callers keep the sum <= 255.
#pragma once

#include <cstdint>

#include "blit/blend/blend_pixels.h"

namespace blit {

// Bytes 0-2: (M[ws][s] + M[wd][d]) mod 256.
inline void WeighBytes3(std::uint8_t* d, const std::uint8_t* s, std::uint32_t ws, std::uint32_t wd) {
  const std::uint8_t* ms = g_MulTable[ws];
  const std::uint8_t* md = g_MulTable[wd];
  for (int i = 0; i < 3; ++i) d[i] = static_cast<std::uint8_t>(ms[s[i]] + md[d[i]]);
}

// Two colour words of layout L at levels ls and ld, added as whole words.
template <class L>
inline void WeighLevels(std::uint8_t* d, std::uint32_t sourceWord, std::uint32_t ls, std::uint32_t ld) {
  const auto& t = LevelTable<L>();
  StoreWord16(d, t[ls][sourceWord & 0xFFFF] + t[ld][LoadWord16(d)]);
}

// One (destination, source) pair of a served format pair: equal formats, or
// an alpha-format source onto its display companion.
template <class D, class S>
inline void WeightPixel(std::uint8_t* d, const std::uint8_t* s, std::uint32_t ws, std::uint32_t wd) {
  if constexpr (D::kFormat == S::kFormat && D::kBytes == 2) {
    WeighLevels<typename D::Colour16>(d, LoadWord16(s), ws >> 4, wd >> 4);
  } else if constexpr (D::kFormat == S::kFormat && D::kAlphaBits == 4) {
    // Channels widened by shifting, weighed, and narrowed again; only the
    // colour word is written.
    using L = typename D::Colour16;
    const std::uint8_t* ms = g_MulTable[WeightOf(16u * Alpha4Of(s), ws)];
    const std::uint8_t* md = g_MulTable[WeightOf(16u * Alpha4Of(d), wd)];
    const Rgba sc = L::Decode(LoadWord16(s)), dc = L::Decode(LoadWord16(d));
    StoreWord16(d, PackColour<L>(static_cast<std::uint8_t>(ms[sc.r] + md[dc.r]),
                                 static_cast<std::uint8_t>(ms[sc.g] + md[dc.g]),
                                 static_cast<std::uint8_t>(ms[sc.b] + md[dc.b])));
  } else if constexpr (D::kFormat == S::kFormat && D::kAlphaBits == 8) {
    WeighBytes3(d, s, WeightOf(s[3], ws), WeightOf(d[3], wd));
    d[3] = 255;
  } else if constexpr (D::kFormat == S::kFormat) {
    WeighBytes3(d, s, ws, wd);
    if constexpr (D::kHasPad) d[3] = 0;
  } else if constexpr (S::kAlphaBits == 4) {
    // The destination level is floor(wd / 17), not wd >> 4.
    WeighLevels<typename D::Colour16>(d, LoadWord16(s), WeightOf(ws, 16u * Alpha4Of(s)) >> 4, WeightOf(wd, 240) >> 4);
  } else {
    WeighBytes3(d, s, WeightOf(s[3], ws), wd);
    if constexpr (D::kHasPad) d[3] = 0;
  }
}

inline constexpr auto WeightPixelRgb888 = WeightPixel<Rgb888, Rgb888>;
inline constexpr auto WeightPixelBgr888 = WeightPixel<Bgr888, Bgr888>;
inline constexpr auto WeightPixelXrgb8888 = WeightPixel<Xrgb8888, Xrgb8888>;
inline constexpr auto WeightPixelXbgr8888 = WeightPixel<Xbgr8888, Xbgr8888>;
inline constexpr auto WeightPixel565A4 = WeightPixel<Rgb565A4, Rgb565A4>;
inline constexpr auto WeightPixel555A4 = WeightPixel<Rgb555A4, Rgb555A4>;
inline constexpr auto WeightPixelArgb = WeightPixel<Argb8888, Argb8888>;
inline constexpr auto WeightPixelAbgr = WeightPixel<Abgr8888, Abgr8888>;
inline constexpr auto WeightPixel565A4To565 = WeightPixel<Rgb565, Rgb565A4>;
inline constexpr auto WeightPixel555A4To555 = WeightPixel<Rgb555, Rgb555A4>;
inline constexpr auto WeightPixelArgbTo24 = WeightPixel<Rgb888, Argb8888>;
inline constexpr auto WeightPixelAbgrTo24 = WeightPixel<Bgr888, Abgr8888>;
inline constexpr auto WeightPixelArgbToXrgb = WeightPixel<Xrgb8888, Argb8888>;
inline constexpr auto WeightPixelAbgrToXbgr = WeightPixel<Xbgr8888, Abgr8888>;

}  // namespace blit
