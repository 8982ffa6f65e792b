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

// One unscaled row: between layouts of 8-bit channels four pixels at a time
// where none or all of them are the key, pixel by pixel elsewhere.
template <class D, class S>
inline void KeyedRow(std::uint32_t key, std::uint8_t* d, const std::uint8_t* s, std::int32_t width) {
  std::int32_t i = 0;
#if defined(__SSE2__)
  if constexpr (AreByteChannelPair<D, S>()) {
    const KeyBytes<S> keyBytes(key);
    for (; i < FirstGatherPixel<D, S>() && i < width; ++i, d += D::kBytes, s += S::kBytes) KeyedPixel<D, S>(key, d, s);
    for (; i + GatherReach<D, S>() <= width; i += 4, d += 4 * D::kBytes, s += 4 * S::kBytes) {
      const std::uint32_t keyed = KeyedPixelsOfFour<S>(s, keyBytes);
      if (keyed == 0) {
        GatherFour<D, S>(d, s);
      } else if (keyed != kAllFourKeyed<S>) {
        for (int k = 0; k < 4; ++k) KeyedPixel<D, S>(key, d + k * D::kBytes, s + k * S::kBytes);
      }
    }
  }
#endif
  for (; i < width; ++i, d += D::kBytes, s += S::kBytes) KeyedPixel<D, S>(key, d, s);
}

inline constexpr auto KeyedPixel565A4To565 = KeyedPixel<Rgb565, Rgb565A4>;
inline constexpr auto KeyedPixel555A4To555 = KeyedPixel<Rgb555, Rgb555A4>;
inline constexpr auto KeyedPixelArgbTo24 = KeyedPixel<Rgb888, Argb8888>;
inline constexpr auto KeyedPixelAbgrTo24 = KeyedPixel<Bgr888, Abgr8888>;
inline constexpr auto KeyedPixelArgbToXrgb = KeyedPixel<Xrgb8888, Argb8888>;

}  // namespace blit
