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

#if defined(__SSE2__)
// Pairs whose keyed row goes sixteen (or thirty-two) pixels a step with a
// vector compare and a store masked to the pixels that are not the key: equal
// 16-bit colour words, and 4-byte layouts of 8-bit channels onto 4-byte ones
// and onto 3-byte ones of the same order.
template <class D, class S>
constexpr bool IsMaskedKeyedPair() {
  if constexpr (D::kFormat == S::kFormat && D::kBytes == 2) {
    return true;
  } else if constexpr (AreByteChannelPair<D, S>()) {
    return S::kBytes == 4 && (D::kBytes == 4 || (D::kBytes == 3 && D::kRedShift == S::kRedShift));
  } else {
    return false;
  }
}

// The conversion of sixteen 4-byte pixels of 8-bit channels: the colour
// bytes moved to the destination's order, byte 3 the source's alpha (between
// alpha formats), 255 (into an alpha format) or 0 (a pad); equal layouts
// unchanged.
template <class D, class S>
[[gnu::target("avx512bw")]] inline __m512i ConvertSixteen(__m512i v) {
  if constexpr (D::kFormat == S::kFormat) {
    return v;
  } else {
    if constexpr (D::kRedShift != S::kRedShift) {
      // Bytes 0 and 2 of every pixel exchanged.
      const __m512i swap = _mm512_set4_epi32(0x0F0C0D0E, 0x0B08090A, 0x07040506, 0x03000102);
      v = _mm512_shuffle_epi8(v, swap);
    }
    if constexpr (D::kAlphaBits == 8 && S::kAlphaBits == 8) {
      return v;
    } else {
      const __m512i colour = _mm512_and_si512(v, _mm512_set1_epi32(0x00FFFFFF));
      return D::kAlphaBits == 8 ? _mm512_or_si512(colour, _mm512_set1_epi32(static_cast<int>(0xFF000000u))) : colour;
    }
  }
}

// Sixteen 4-byte pixels as sixteen 3-byte ones of the same order in the low
// 48 bytes (the rest 0): each 128-bit lane's four pixels packed to its low
// 12 bytes, then the lanes' 12 bytes joined.
[[gnu::target("avx512bw")]] inline __m512i PackSixteenToTriples(__m512i v) {
  const __m512i pack = _mm512_set4_epi32(-1, 0x0E0D0C0A, 0x09080605, 0x04020100);
  const __m512i lanes = _mm512_set_epi32(0, 0, 0, 0, 14, 13, 12, 10, 9, 8, 6, 5, 4, 2, 1, 0);
  return _mm512_maskz_permutexvar_epi32(0x0FFF, lanes, _mm512_shuffle_epi8(v, pack));
}

// The shown ones of sixteen such pixels written as 3-byte pixels at d: the
// mask of the shown pixels' dwords, packed as the pixels are, gives the mask
// of their destination bytes.
[[gnu::target("avx512bw")]] inline void StoreShownTriples(std::uint8_t* d, __m512i v, __mmask16 shown) {
  const __m512i shownBytes = PackSixteenToTriples(_mm512_maskz_mov_epi32(shown, _mm512_set1_epi32(-1)));
  const __mmask64 bytes = _mm512_movepi8_mask(shownBytes) & 0xFFFFFFFFFFFFull;
  _mm512_mask_storeu_epi8(d, bytes, PackSixteenToTriples(v));
}

// One unscaled keyed row of such a pair: neither the key pixels' bytes nor
// any destination byte is read. A destination run that starts inside its own
// source run, behind its start, goes by the general walk.
template <class D, class S>
[[gnu::target("avx512bw")]] void KeyedRowMasked(std::uint32_t key, std::uint8_t* d, const std::uint8_t* s,
                                                std::int32_t width) {
  const auto at = reinterpret_cast<std::uintptr_t>(d), from = reinterpret_cast<std::uintptr_t>(s);
  if (at > from && at < from + static_cast<std::uintptr_t>(width) * S::kBytes) {
    auto pixel = [key](std::uint8_t* d1, const std::uint8_t* s1) { KeyedPixel<D, S>(key, d1, s1); };
    WalkRow<D, S>(d, s, width, pixel);
    return;
  }
  std::int32_t i = 0;
  if constexpr (S::kBytes == 2) {
    const __m512i k = _mm512_set1_epi16(static_cast<short>(key & S::kKeyMask));
    for (; i + 32 <= width; i += 32) {
      const __m512i v = _mm512_loadu_si512(s + 2 * i);
      _mm512_mask_storeu_epi16(d + 2 * i, _mm512_cmpneq_epi16_mask(v, k), v);
    }
    if (i < width) {
      const __mmask32 left = (__mmask32{1} << (width - i)) - 1;
      const __m512i v = _mm512_maskz_loadu_epi16(left, s + 2 * i);
      _mm512_mask_storeu_epi16(d + 2 * i, _mm512_mask_cmpneq_epi16_mask(left, v, k), v);
    }
  } else if constexpr (D::kBytes == 3) {
    const __m512i k = _mm512_set1_epi32(static_cast<int>(key & S::kKeyMask));
    const __m512i bits = _mm512_set1_epi32(static_cast<int>(S::kKeyMask));
    for (; i + 16 <= width; i += 16) {
      const __m512i v = _mm512_loadu_si512(s + 4 * i);
      StoreShownTriples(d + 3 * i, v, _mm512_cmpneq_epi32_mask(_mm512_and_si512(v, bits), k));
    }
    if (i < width) {
      const __mmask16 left = static_cast<__mmask16>((1u << (width - i)) - 1);
      const __m512i v = _mm512_maskz_loadu_epi32(left, s + 4 * i);
      StoreShownTriples(d + 3 * i, v, _mm512_mask_cmpneq_epi32_mask(left, _mm512_and_si512(v, bits), k));
    }
  } else {
    const __m512i k = _mm512_set1_epi32(static_cast<int>(key & S::kKeyMask));
    const __m512i bits = _mm512_set1_epi32(static_cast<int>(S::kKeyMask));
    for (; i + 16 <= width; i += 16) {
      const __m512i v = _mm512_loadu_si512(s + 4 * i);
      const __mmask16 shown = _mm512_cmpneq_epi32_mask(_mm512_and_si512(v, bits), k);
      _mm512_mask_storeu_epi32(d + 4 * i, shown, ConvertSixteen<D, S>(v));
    }
    if (i < width) {
      const __mmask16 left = static_cast<__mmask16>((1u << (width - i)) - 1);
      const __m512i v = _mm512_maskz_loadu_epi32(left, s + 4 * i);
      const __mmask16 shown = _mm512_mask_cmpneq_epi32_mask(left, _mm512_and_si512(v, bits), k);
      _mm512_mask_storeu_epi32(d + 4 * i, shown, ConvertSixteen<D, S>(v));
    }
  }
}
#endif

// One unscaled row: equal 16-bit formats and 4-byte layouts of 8-bit
// channels by masked stores where the processor has them; otherwise between
// layouts of 8-bit channels four pixels at a time where none or all of them
// are the key (by byte shuffles where the processor has them), pixel by
// pixel elsewhere.
template <class D, class S>
inline void KeyedRow(std::uint32_t key, std::uint8_t* d, const std::uint8_t* s, std::int32_t width) {
  auto pixel = [key](std::uint8_t* d1, const std::uint8_t* s1) { KeyedPixel<D, S>(key, d1, s1); };
#if defined(__SSE2__)
  if constexpr (IsMaskedKeyedPair<D, S>()) {
    if (CpuHasAvx512Bw()) return KeyedRowMasked<D, S>(key, d, s, width);
  }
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
