// The colour-keyed copy: the plain copy's conversion for equal formats and
// for an alpha format beside a display format, skipping every source pixel
// whose key bits (PixelTraits::kKeyMask: 16 for colour words, 24 for 24-bit
// and 8-bit-alpha pixels, all 32 for the padded formats) equal the source key.
#pragma once

#include <cstdint>

#include "blit/copy/convert.h"
#include "blit/core/operations.h"

namespace blit {

// 0 for a supported pair (also when clipped away) and for equal formats
// without a worker (PF_PAL8); 2 for any other pair.
int KeyedBlt(const BlitArgs& args);

// Writes the conversion of the source pixel unless it is the key.
template <class D, class S>
inline void KeyedPixel(std::uint32_t key, std::uint8_t* d, const std::uint8_t* s) {
  if (!S::IsKey(S::Load(s), key)) ConvertPixel<D, S>(d, s);
}

inline constexpr auto KeyedPixel565A4To565 = KeyedPixel<Rgb565, Rgb565A4>;
inline constexpr auto KeyedPixel555A4To555 = KeyedPixel<Rgb555, Rgb555A4>;
inline constexpr auto KeyedPixelArgbTo24 = KeyedPixel<Rgb888, Argb8888>;
inline constexpr auto KeyedPixelAbgrTo24 = KeyedPixel<Bgr888, Abgr8888>;
inline constexpr auto KeyedPixelArgbToXrgb = KeyedPixel<Xrgb8888, Argb8888>;

}  // namespace blit
