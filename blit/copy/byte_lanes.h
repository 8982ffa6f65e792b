// Four pixels of an 8-bit-channel format (RGB888, BGR888 and the 4-byte
// layouts) held as the four 32-bit lanes of an SSE2 register: 3-byte pixels
// widened with a zero top byte, 4-byte ones as they are. Rows of the copies
// and keyed copies between such formats go four pixels at a time through
// these; the per-pixel conversion stays the rule and finishes every row.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "blit/core/pixel_traits.h"

namespace blit {

template <class T>
concept HasByteChannels = requires { T::kRedShift; };

// Both formats of a pair lay their channels out in whole bytes.
template <class D, class S>
constexpr bool AreByteChannelPair() {
  return HasByteChannels<D> && HasByteChannels<S>;
}

#if defined(__SSE2__)

inline constexpr bool kHaveByteLanes = true;

namespace lanes {

// The low three bytes of lane i.
inline __m128i LaneMask(int lane) {
  auto m = [lane](int i) { return i == lane ? 0xFFFFFF : 0; };
  return _mm_setr_epi32(m(0), m(1), m(2), m(3));
}

inline __m128i Set32(std::uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }

// Exactly 12 bytes read or written: a row's last pixel may end its buffer.
inline __m128i LoadTwelve(const std::uint8_t* p) {
  std::uint32_t tail;
  std::memcpy(&tail, p + 8, 4);
  return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                            _mm_cvtsi32_si128(static_cast<int>(tail)));
}

inline void StoreTwelve(std::uint8_t* p, __m128i v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  const std::uint32_t tail = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
  std::memcpy(p + 8, &tail, 4);
}

}  // namespace lanes

// Pixel i of a 3-byte run sits at byte 3i; moving it up by i bytes puts it in lane i.
template <class T>
inline __m128i LoadLanes(const std::uint8_t* p) {
  if constexpr (T::kBytes == 4) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  } else {
    const __m128i x = lanes::LoadTwelve(p);
    const __m128i lo = _mm_or_si128(_mm_and_si128(x, lanes::LaneMask(0)),
                                    _mm_and_si128(_mm_slli_si128(x, 1), lanes::LaneMask(1)));
    const __m128i hi = _mm_or_si128(_mm_and_si128(_mm_slli_si128(x, 2), lanes::LaneMask(2)),
                                    _mm_and_si128(_mm_slli_si128(x, 3), lanes::LaneMask(3)));
    return _mm_or_si128(lo, hi);
  }
}

// The reverse: a 3-byte format keeps the low three bytes of each lane.
template <class T>
inline void StoreLanes(std::uint8_t* p, __m128i v) {
  if constexpr (T::kBytes == 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  } else {
    const __m128i lo = _mm_or_si128(_mm_and_si128(v, lanes::LaneMask(0)),
                                    _mm_srli_si128(_mm_and_si128(v, lanes::LaneMask(1)), 1));
    const __m128i hi = _mm_or_si128(_mm_srli_si128(_mm_and_si128(v, lanes::LaneMask(2)), 2),
                                    _mm_srli_si128(_mm_and_si128(v, lanes::LaneMask(3)), 3));
    lanes::StoreTwelve(p, _mm_or_si128(lo, hi));
  }
}

// ConvertWord<D, S> of each lane (S's lanes as LoadLanes<S> gives them; a
// 3-byte D ignores the top byte).
template <class D, class S>
inline __m128i ConvertLanes(__m128i v) {
  if constexpr (D::kFormat == S::kFormat) {
    return v;
  } else {
    if constexpr (D::kRedShift != S::kRedShift) {
      const __m128i red = _mm_and_si128(_mm_slli_epi32(v, 16), lanes::Set32(0x00FF0000));
      const __m128i blue = _mm_and_si128(_mm_srli_epi32(v, 16), lanes::Set32(0x000000FF));
      v = _mm_or_si128(_mm_and_si128(v, lanes::Set32(0xFF00FF00)), _mm_or_si128(red, blue));
    }
    if constexpr (D::kAlphaBits == 8 && S::kAlphaBits == 8) {
      return v;
    } else if constexpr (D::kAlphaBits == 8) {
      return _mm_or_si128(v, lanes::Set32(0xFF000000));  // a 3-byte source's top byte is 0
    } else if constexpr (D::kHasPad) {
      return _mm_and_si128(v, lanes::Set32(0x00FFFFFF));
    } else {
      return v;
    }
  }
}

// All ones in the lanes whose source pixel is the key (in S's key bits).
template <class S>
inline __m128i KeyLanes(__m128i source, std::uint32_t key) {
  return _mm_cmpeq_epi32(_mm_and_si128(source, lanes::Set32(S::kKeyMask)), lanes::Set32(key & S::kKeyMask));
}

#else

inline constexpr bool kHaveByteLanes = false;

#endif

}  // namespace blit
