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

#if defined(__SSE2__)
// Four pixels of a keyed row: written by four(d, s) when none is the key,
// untouched when all are, pixel by pixel otherwise.
template <class D, class S, class Four>
inline void KeyedFour(std::uint32_t key, const KeyBytes<S>& keyBytes, std::uint8_t* d, const std::uint8_t* s,
                      Four&& four) {
  const std::uint32_t keyed = KeyedPixelsOfFour<S>(s, keyBytes);
  if (keyed == 0) {
    four(d, s);
  } else if (keyed != kAllFourKeyed<S>) {
    for (int k = 0; k < 4; ++k) KeyedPixel<D, S>(key, d + k * D::kBytes, s + k * S::kBytes);
  }
}

template <class D, class S>
[[gnu::target("ssse3"), gnu::flatten]] void KeyedRowByShuffles(std::uint32_t key, std::uint8_t* d,
                                                               const std::uint8_t* s, std::int32_t width) {
  const KeyBytes<S> keyBytes(key);
  WalkRowInFours<D, S, 0, ShuffleReach<S>()>(
      d, s, width,
      [&](std::uint8_t* d4, const std::uint8_t* s4) { KeyedFour<D, S>(key, keyBytes, d4, s4, ShuffleFour<D, S>); },
      [key](std::uint8_t* d1, const std::uint8_t* s1) { KeyedPixel<D, S>(key, d1, s1); });
}
#endif

// One unscaled row: between layouts of 8-bit channels four pixels at a time
// where none or all of them are the key (by byte shuffles where the
// processor has them), pixel by pixel elsewhere.
template <class D, class S>
inline void KeyedRow(std::uint32_t key, std::uint8_t* d, const std::uint8_t* s, std::int32_t width) {
  auto pixel = [key](std::uint8_t* d1, const std::uint8_t* s1) { KeyedPixel<D, S>(key, d1, s1); };
#if defined(__SSE2__)
  if constexpr (AreByteChannelPair<D, S>()) {
    if (CpuHasByteShuffle()) return KeyedRowByShuffles<D, S>(key, d, s, width);
    const KeyBytes<S> keyBytes(key);
    return WalkRowInFours<D, S, FirstGatherPixel<D, S>(), GatherReach<D, S>()>(
        d, s, width,
        [&](std::uint8_t* d4, const std::uint8_t* s4) { KeyedFour<D, S>(key, keyBytes, d4, s4, GatherFour<D, S>); },
        pixel);
  }
#endif
  WalkRow<D, S>(d, s, width, pixel);
}

inline constexpr auto KeyedPixel565A4To565 = KeyedPixel<Rgb565, Rgb565A4>;
inline constexpr auto KeyedPixel555A4To555 = KeyedPixel<Rgb555, Rgb555A4>;
inline constexpr auto KeyedPixelArgbTo24 = KeyedPixel<Rgb888, Argb8888>;
inline constexpr auto KeyedPixelAbgrTo24 = KeyedPixel<Bgr888, Abgr8888>;
inline constexpr auto KeyedPixelArgbToXrgb = KeyedPixel<Xrgb8888, Argb8888>;

}  // namespace blit
