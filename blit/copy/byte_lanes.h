// Conversions between layouts of 8-bit channels (RGB888, BGR888 and the
// 4-byte layouts) four pixels at a time in registers: every byte of the
// result is a source byte at a fixed distance. With SSSE3 one byte shuffle
// of the source does it; with SSE2 alone a few overlapping loads of the
// source, masked and merged. Rows of the copies and keyed copies go through
// these; the per-pixel conversion stays the rule and starts and finishes
// every row.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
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

// How a conversion between two such layouts builds four destination pixels
// (12 or 16 bytes) from the source bytes: byte p of the result is source
// byte shuffle[p] (0x80: none), which is byte p of the source loaded at
// offset shifts[j] where masks[j][p] is 0xFF; or the constant byte fill[p]
// (alpha 255), or 0 (pad written by a conversion).
struct GatherPlan {
  std::uint8_t shuffle[16] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                              0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
  int count = 0;
  int shifts[16] = {};
  std::uint8_t masks[16][16] = {};
  std::uint8_t fill[16] = {};
  int lowest = 0;   // the lowest shift (<= 0)
  int highest = 0;  // the highest shift (>= 0)
};

template <class D, class S>
constexpr GatherPlan MakeGatherPlan() {
  GatherPlan plan;
  for (int p = 0; p < 4 * D::kBytes; ++p) {
    const int pixel = p / D::kBytes, byte = p % D::kBytes;
    int from = -1;  // the source byte within its pixel
    if (byte == D::kRedShift / 8) from = S::kRedShift / 8;
    else if (byte == 1) from = 1;
    else if (byte == D::kBlueShift / 8) from = S::kBlueShift / 8;
    else if (D::kFormat == S::kFormat || (D::kAlphaBits == 8 && S::kAlphaBits == 8)) from = 3;
    else if (D::kAlphaBits == 8) plan.fill[p] = 0xFF;
    if (from < 0) continue;
    plan.shuffle[p] = static_cast<std::uint8_t>(pixel * S::kBytes + from);
    const int shift = pixel * S::kBytes + from - p;
    int j = 0;
    while (j < plan.count && plan.shifts[j] != shift) ++j;
    if (j == plan.count) plan.shifts[plan.count++] = shift;
    plan.masks[j][p] = 0xFF;
    plan.lowest = shift < plan.lowest ? shift : plan.lowest;
    plan.highest = shift > plan.highest ? shift : plan.highest;
  }
  return plan;
}

// Between a 3-byte and a 4-byte layout of opposite channel orders a direct
// gather takes eight loads; four pixels are instead gathered in the source's
// order into the destination's size (GatherLayout), then red and blue swap places
// in the register.
template <class D, class S>
constexpr bool IsSwappedAfterGather() {
  return D::kRedShift != S::kRedShift && D::kBytes != S::kBytes;
}

template <class D, class S>
using GatherLayout = std::conditional_t<IsSwappedAfterGather<D, S>(),
                                        Bytes8Traits<D::kFormat, D::kBytes, S::kRedShift / 8, D::kAlphaBits>, D>;

template <class D, class S>
inline constexpr GatherPlan kGatherPlan = MakeGatherPlan<GatherLayout<D, S>, S>();

// The first source pixel of a row from which four can be gathered, and how
// many source pixels must lie from the group's first to the row's end, so
// that every 16-byte load stays inside the row.
template <class D, class S>
constexpr int FirstGatherPixel() {
  return (-kGatherPlan<D, S>.lowest + S::kBytes - 1) / S::kBytes;
}
template <class D, class S>
constexpr int GatherReach() {
  return (kGatherPlan<D, S>.highest + 16 + S::kBytes - 1) / S::kBytes;
}

// A row walked four pixels at a time by four(d, s) from pixel kFirst while
// kReach source pixels remain, and pixel by pixel by pixel(d, s) elsewhere.
template <class D, class S, int kFirst, int kReach, class Four, class Pixel>
inline void WalkRowInFours(std::uint8_t* d, const std::uint8_t* s, std::int32_t width, Four&& four, Pixel&& pixel) {
  std::int32_t i = 0;
  for (; i < kFirst && i < width; ++i, d += D::kBytes, s += S::kBytes) pixel(d, s);
  for (; i + kReach <= width; i += 4, d += 4 * D::kBytes, s += 4 * S::kBytes) four(d, s);
  for (; i < width; ++i, d += D::kBytes, s += S::kBytes) pixel(d, s);
}

#if defined(__SSE2__)

namespace lanes {

inline __m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Exactly 12 bytes written.
inline void StoreTwelve(std::uint8_t* p, __m128i v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  const std::uint32_t tail = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
  std::memcpy(p + 8, &tail, 4);
}

// Red and blue swapped in each 32-bit lane (bytes 0 and 2), through the
// 16-bit words of each lane swapped.
inline __m128i SwapRedBlueInLanes(__m128i v) {
  constexpr int kSwapPairs = 1 | 0 << 2 | 3 << 4 | 2 << 6;
  const __m128i words = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, kSwapPairs), kSwapPairs);
  return _mm_or_si128(_mm_and_si128(v, _mm_set1_epi32(static_cast<int>(0xFF00FF00u))),
                      _mm_and_si128(words, _mm_set1_epi32(0x00FF00FF)));
}

// Red and blue swapped in each 3-byte pixel of the low 12 bytes.
inline __m128i SwapRedBlueInTriples(__m128i v) {
  const auto every3 = [](int from) {
    std::uint8_t m[16] = {};
    for (int p = from; p < 12; p += 3) m[p] = 0xFF;
    return Load(m);
  };
  return _mm_or_si128(_mm_and_si128(v, every3(1)), _mm_or_si128(_mm_and_si128(_mm_slli_si128(v, 2), every3(2)),
                                                                _mm_and_si128(_mm_srli_si128(v, 2), every3(0))));
}

template <class D>
inline void StoreFour(std::uint8_t* d, __m128i pixels) {
  if constexpr (D::kBytes == 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), pixels);
  } else {
    StoreTwelve(d, pixels);
  }
}

}  // namespace lanes

// Four source pixels at s converted and written at d (kGatherPlan<D, S>;
// the loads reach from s + lowest to s + highest + 16).
template <class D, class S>
inline void GatherFour(std::uint8_t* d, const std::uint8_t* s) {
  constexpr const GatherPlan& plan = kGatherPlan<D, S>;
  __m128i out = lanes::Load(plan.fill);
  for (int j = 0; j < plan.count; ++j) {
    out = _mm_or_si128(out, _mm_and_si128(lanes::Load(s + plan.shifts[j]), lanes::Load(plan.masks[j])));
  }
  if constexpr (IsSwappedAfterGather<D, S>()) {
    out = D::kBytes == 4 ? lanes::SwapRedBlueInLanes(out) : lanes::SwapRedBlueInTriples(out);
  }
  lanes::StoreFour<D>(d, out);
}

template <class D, class S>
inline constexpr GatherPlan kShufflePlan = MakeGatherPlan<D, S>();

// The same by one SSSE3 byte shuffle of the 16 bytes at s.
template <class D, class S>
[[gnu::target("ssse3")]] inline void ShuffleFour(std::uint8_t* d, const std::uint8_t* s) {
  constexpr const GatherPlan& plan = kShufflePlan<D, S>;
  const __m128i shuffled = _mm_shuffle_epi8(lanes::Load(s), lanes::Load(plan.shuffle));
  lanes::StoreFour<D>(d, _mm_or_si128(shuffled, lanes::Load(plan.fill)));
}

// Source pixels from a group's first to the row's end that ShuffleFour needs.
template <class S>
constexpr int ShuffleReach() {
  return (16 + S::kBytes - 1) / S::kBytes;
}

// The key repeated over 16 bytes in S's pixel layout, and the bits of the
// byte positions a key test ignores (the alpha byte of 8888 formats).
template <class S>
struct KeyBytes {
  __m128i pattern;
  std::uint32_t ignored = 0;
  explicit KeyBytes(std::uint32_t key) {
    std::uint8_t bytes[16];
    for (int p = 0; p < 16; ++p) {
      const int shift = 8 * (p % S::kBytes);
      bytes[p] = static_cast<std::uint8_t>(key >> shift);
      if (((S::kKeyMask >> shift) & 0xFF) == 0) ignored |= 1u << p;
    }
    pattern = lanes::Load(bytes);
  }
};

template <class S>
constexpr std::uint32_t kAllFourKeyed = 1u | 1u << S::kBytes | 1u << 2 * S::kBytes | 1u << 3 * S::kBytes;

// Bit k * S::kBytes set for each of the four source pixels at s that is the
// key (reads 16 bytes).
template <class S>
inline std::uint32_t KeyedPixelsOfFour(const std::uint8_t* s, const KeyBytes<S>& key) {
  const std::uint32_t equal =
      static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(lanes::Load(s), key.pattern))) | key.ignored;
  std::uint32_t all = equal;
  for (int j = 1; j < S::kBytes; ++j) all &= equal >> j;
  return all & kAllFourKeyed<S>;
}

#endif

}  // namespace blit
