// The constant-alpha blend of whole unscaled rows, several pixels at a time
// in SSE2 registers, for the pairs whose weight is the same for every pixel:
// 16-bit colour words mixed at a level, and bytes moved toward the source's.
// The table terms are computed exactly in 16-bit lanes instead of looked up;
// the per-pixel blend (BlendPixel) stays the rule and finishes every row.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "blit/blend/blend_pixels.h"

namespace blit {

// The register forms divide by multiplying: floor(x * w / 255) for bytes x
// and weights w < 255 is the high half of x * ByteScaleFactor(w) (see the
// blend tables), and floor(c * level / 15) for channels c < 64 the high half
// of 2c * LevelScaleFactor(level).
constexpr std::uint32_t LevelScaleFactor(std::uint32_t level) { return (level * 32768 + 14) / 15; }

#if defined(__SSE2__)

namespace lanes {

inline __m128i Set16(std::uint32_t v) { return _mm_set1_epi16(static_cast<short>(v)); }

// floor(x * w / 255) of each byte, for a weight w < 255 given as
// ByteScaleFactor(w) in each 16-bit lane.
inline __m128i ScaleBytes(__m128i x, __m128i factor) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(x, zero), factor);
  const __m128i hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(x, zero), factor);
  return _mm_packus_epi16(lo, hi);
}

// Each byte of d moved toward s by w / 255 (w < 255), truncated toward d:
// the table blend of DifferenceBlend3, scaled by the distance and given its
// sign after. Weight 255 gives s itself.
inline __m128i MoveBytesToward(__m128i d, __m128i s, __m128i factor) {
  const __m128i up = _mm_subs_epu8(s, d);
  const __m128i down = _mm_subs_epu8(d, s);
  const __m128i step = ScaleBytes(_mm_or_si128(up, down), factor);
  const __m128i towardLess = _mm_cmpeq_epi8(up, _mm_setzero_si128());  // s <= d
  return _mm_add_epi8(d, _mm_sub_epi8(_mm_xor_si128(step, towardLess), towardLess));
}

// floor(c * level / 15) of the channel of `bits` at `shift` in each word,
// at bit 0 (factor: LevelScaleFactor(level)).
inline __m128i ScaleChannel(__m128i words, int shift, int bits, __m128i factor) {
  const __m128i doubled = shift > 0 ? _mm_srli_epi16(words, shift - 1) : _mm_slli_epi16(words, 1);
  return _mm_mulhi_epu16(_mm_and_si128(doubled, Set16(((1u << bits) - 1) << 1)), factor);
}

// LevelBlend of eight colour words of layout L; words equal to the source's
// stay as they are.
template <class L>
inline __m128i LevelBlendWords(__m128i d, __m128i s, __m128i sourceFactor, __m128i destinationFactor) {
  const auto channel = [&](int shift, int bits) {
    return _mm_slli_epi16(_mm_add_epi16(ScaleChannel(s, shift, bits, sourceFactor),
                                        ScaleChannel(d, shift, bits, destinationFactor)),
                          shift);
  };
  const __m128i red = channel(L::kRedShift, L::kRedBits);
  const __m128i green = channel(L::kGreenShift, L::kGreenBits);
  const __m128i mixed = _mm_or_si128(_mm_or_si128(red, green), channel(0, L::kBlueBits));
  const __m128i same = _mm_cmpeq_epi16(d, s);
  return _mm_or_si128(_mm_and_si128(same, d), _mm_andnot_si128(same, mixed));
}

}  // namespace lanes

// Pixels per step of a pair's row blend in registers; 0: no register form.
template <class D, class S>
constexpr int BlendLanePixels() {
  if constexpr (D::kFormat != S::kFormat || D::kAlphaBits != 0) {
    return 0;
  } else if constexpr (D::kBytes == 2) {
    return 8;
  } else {
    return D::kBytes == 3 ? 16 : 8;  // whole registers of whole pixels, two or three
  }
}

// One step of BlendLanePixels<D, S>() pixels at constant alpha.
template <class D, class S>
inline void BlendLanes(std::uint8_t* d, const std::uint8_t* s, std::uint32_t alpha) {
  const auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  const auto store = [](std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
  if constexpr (D::kBytes == 2) {
    const std::uint32_t level = LevelOfAlpha(alpha);
    store(d, lanes::LevelBlendWords<typename D::Colour16>(load(d), load(s), lanes::Set16(LevelScaleFactor(level)),
                                                          lanes::Set16(LevelScaleFactor(15 - level))));
  } else {
    const std::uint32_t w = alpha & 0xFF;
    const __m128i factor = lanes::Set16(ByteScaleFactor(w));
    for (int i = 0; i < BlendLanePixels<D, S>() * D::kBytes; i += 16) {
      __m128i out = w == 255 ? load(s + i) : lanes::MoveBytesToward(load(d + i), load(s + i), factor);
      if constexpr (D::kHasPad) out = _mm_and_si128(out, _mm_set1_epi32(0x00FFFFFF));
      store(d + i, out);
    }
  }
}

#else

template <class D, class S>
constexpr int BlendLanePixels() {
  return 0;
}
template <class D, class S>
void BlendLanes(std::uint8_t* d, const std::uint8_t* s, std::uint32_t alpha);  // never called

#endif

// One unscaled row of the constant-alpha blend of a pair with a register form.
template <class D, class S>
inline void BlendRow(std::uint8_t* d, const std::uint8_t* s, std::int32_t width, std::uint32_t alpha) {
  constexpr int kStep = BlendLanePixels<D, S>();
  std::int32_t i = 0;
  for (; i + kStep <= width; i += kStep, d += kStep * D::kBytes, s += kStep * S::kBytes) BlendLanes<D, S>(d, s, alpha);
  for (; i < width; ++i, d += D::kBytes, s += S::kBytes) BlendPixel<D, S>(d, s, alpha);
}

}  // namespace blit
