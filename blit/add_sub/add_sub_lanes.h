// Register building blocks of the additive and subtractive copies' unscaled
// rows, over the shared register operations (blit/core/simd_lanes.h): 16-bit
// colour words a register at a time (SSE2 eight, AVX2 sixteen; the kernel
// over them is add_sub_words.inc), and, in SSE2 alone, pixels of 8-bit
// channels four at a time in 32-bit lanes and rows of 3-byte pixels as plain
// bytes.
// Every weight is computed exactly as the blend tables hold it, with
// multiplications in 16-bit lanes instead of look-ups:
//   floor(c * a / 15)  = high half of 2c * (a * 2185)   for c < 64, a <= 15
//   floor(p / 255) = (high half of p * 0x8081) >> 7     for p < 65536
//   floor(x * w / 255) = high half of x * ByteScaleFactor(w)   for x <= 255, w < 255
// Loads and stores touch exactly the pixels of the step.
#pragma once

#include <cstdint>
#include <cstring>

#include "blit/core/blend_tables.h"
#include "blit/core/simd_lanes.h"

namespace blit::add_sub_lanes {

// A level a (0-15) times this is the factor of ScaleByLevel.
inline constexpr std::uint32_t kLevelFactor = 2185;

#if defined(__SSE2__)

// --- 16-bit colour words: the operations of add_sub_words.inc, per instruction set ---
// A register holds kWords words. Pixels of 4 bytes (the 4-bit-alpha formats)
// hold their colour word in bytes 0-1 and their alpha in the low nibble of
// byte 2.

namespace sse2 {

using namespace simd_lanes::sse2;
inline constexpr int kWords = 8;

// kWords 2-byte pixels.
inline Reg LoadWords(const std::uint8_t* p) { return Load(p); }
inline void StoreWords(std::uint8_t* p, Reg v) { Store(p, v); }
// The colour words of kWords 4-byte pixels.
// The low 16 bits of each 32-bit lane, sign-extended so that packs keeps them whole.
inline Reg SignedLowWords(Reg v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); }
inline Reg LowWordsOf(const std::uint8_t* p) {
  return Packs32(SignedLowWords(Load(p)), SignedLowWords(Load(p + 16)));
}
// Their 4-bit alphas.
inline Reg Alpha4Of(const std::uint8_t* p) {
  const Reg nibble = Set32(15);
  return Packs32(And(ShiftRight32(Load(p), 16), nibble), And(ShiftRight32(Load(p + 16), 16), nibble));
}
// Colour words written into kWords 4-byte pixels; bytes 2 and 3 stay.
inline void StoreLowWordsOf(std::uint8_t* p, Reg words) {
  const Reg keep = Set32(0xFFFF0000u);
  Store(p, Or(And(Load(p), keep), UnpackLo16(words, Zero())));
  Store(p + 16, Or(And(Load(p + 16), keep), UnpackHi16(words, Zero())));
}

// --- pixels of 8-bit channels, four at a time in 32-bit lanes -----------------------

// The low three bytes of lane i (0-3).
inline __m128i TripleOfLane(int i) {
  return _mm_set_epi32(i == 3 ? 0x00FFFFFF : 0, i == 2 ? 0x00FFFFFF : 0, i == 1 ? 0x00FFFFFF : 0,
                       i == 0 ? 0x00FFFFFF : 0);
}

// Four 3-byte pixels (exactly 12 bytes at p), each in the low three bytes of a
// lane, byte 3 zero.
inline __m128i LoadTriples4(const std::uint8_t* p) {
  std::uint32_t tail;
  std::memcpy(&tail, p + 8, 4);
  const __m128i v = _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                 _mm_slli_si128(_mm_cvtsi32_si128(static_cast<int>(tail)), 8));
  return _mm_or_si128(
      _mm_or_si128(_mm_and_si128(v, TripleOfLane(0)), _mm_and_si128(_mm_slli_si128(v, 1), TripleOfLane(1))),
      _mm_or_si128(_mm_and_si128(_mm_slli_si128(v, 2), TripleOfLane(2)),
                   _mm_and_si128(_mm_slli_si128(v, 3), TripleOfLane(3))));
}

// The low three bytes of each lane packed into the low 12 bytes, in order.
inline __m128i PackTriples4(__m128i v) {
  const auto lane = [&](int i) { return _mm_and_si128(v, TripleOfLane(i)); };
  return _mm_or_si128(_mm_or_si128(lane(0), _mm_srli_si128(lane(1), 1)),
                      _mm_or_si128(_mm_srli_si128(lane(2), 2), _mm_srli_si128(lane(3), 3)));
}

// The low three bytes of each lane written as four 3-byte pixels (exactly 12 bytes).
inline void StoreTriples4(std::uint8_t* p, __m128i v) {
  const __m128i packed = PackTriples4(v);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), packed);
  const auto tail = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 8)));
  std::memcpy(p + 8, &tail, 4);
}

// Bytes 0-2 of each lane times the lane's own byte 3, divided by 255; byte 3
// 0. Blue and red are multiplied in the 16-bit halves of each lane, green
// and alpha in the halves of the lane shifted down a byte (alpha by 0).
inline __m128i ScaleByOwnAlpha(__m128i v) {
  const __m128i alpha = _mm_srli_epi32(v, 24);
  const __m128i alphaBoth = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
  const auto divide = [](__m128i p) { return _mm_srli_epi16(_mm_mulhi_epu16(p, Set16(kDivideBy255)), 7); };
  const __m128i blueRed = divide(_mm_mullo_epi16(_mm_and_si128(v, Set32(0x00FF00FF)), alphaBoth));
  const __m128i green = divide(_mm_mullo_epi16(_mm_srli_epi16(v, 8), alpha));
  return _mm_or_si128(blueRed, _mm_slli_epi16(green, 8));
}

// Every byte scaled by w / 255 (w < 255 given as ByteScaleFactor(w) in each word).
inline __m128i ScaleBytesByConstant(__m128i v, __m128i factor) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(v, zero), factor);
  const __m128i hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(v, zero), factor);
  return _mm_packus_epi16(lo, hi);
}

// Bytes 0-2 of each lane scaled so; byte 3 0.
inline __m128i ScaleByConstant(__m128i v, __m128i factor) {
  return _mm_and_si128(ScaleBytesByConstant(v, factor), Set32(0x00FFFFFF));
}

// The low three bytes of each lane of four registers (sixteen pixels) packed
// into three registers (48 bytes), in order.
inline void PackTriples16(const __m128i (&lanes)[4], __m128i (&packed)[3]) {
  __m128i c[4];
  for (int i = 0; i < 4; ++i) c[i] = PackTriples4(lanes[i]);
  packed[0] = _mm_or_si128(c[0], _mm_slli_si128(c[1], 12));
  packed[1] = _mm_or_si128(_mm_srli_si128(c[1], 4), _mm_slli_si128(c[2], 8));
  packed[2] = _mm_or_si128(_mm_srli_si128(c[2], 8), _mm_slli_si128(c[3], 4));
}

// Bytes 0-2 with saturation, byte 3 modulo 256 (Sub: d - w; else d + w).
template <bool Sub>
inline __m128i SaturateBytes(__m128i d, __m128i w) {
  const __m128i saturated = Sub ? _mm_subs_epu8(d, w) : _mm_adds_epu8(d, w);
  const __m128i wrapped = Sub ? _mm_sub_epi8(d, w) : _mm_add_epi8(d, w);
  return Select(Set32(0x00FFFFFF), saturated, wrapped);
}

}  // namespace sse2

ZANTRI_BEGIN_AVX2

namespace avx2 {

using namespace simd_lanes::avx2;
inline constexpr int kWords = 16;

// The packs and unpacks work within each 128-bit half; this puts the 64-bit
// quarters 1 and 2 in each other's place, which undoes (or prepares) that.
inline Reg SwapMiddleQuarters(Reg v) { return _mm256_permute4x64_epi64(v, 0 | 2 << 2 | 1 << 4 | 3 << 6); }

inline Reg LoadWords(const std::uint8_t* p) { return Load(p); }
inline void StoreWords(std::uint8_t* p, Reg v) { Store(p, v); }
// The low 16 bits of each 32-bit lane, sign-extended so that packs keeps them whole.
inline Reg SignedLowWords(Reg v) { return _mm256_srai_epi32(_mm256_slli_epi32(v, 16), 16); }
inline Reg LowWordsOf(const std::uint8_t* p) {
  return SwapMiddleQuarters(Packs32(SignedLowWords(Load(p)), SignedLowWords(Load(p + 32))));
}
inline Reg Alpha4Of(const std::uint8_t* p) {
  const Reg nibble = Set32(15);
  return SwapMiddleQuarters(Packs32(And(ShiftRight32(Load(p), 16), nibble), And(ShiftRight32(Load(p + 32), 16), nibble)));
}
inline void StoreLowWordsOf(std::uint8_t* p, Reg words) {
  const Reg keep = Set32(0xFFFF0000u);
  const Reg ordered = SwapMiddleQuarters(words);
  Store(p, Or(And(Load(p), keep), UnpackLo16(ordered, Zero())));
  Store(p + 32, Or(And(Load(p + 32), keep), UnpackHi16(ordered, Zero())));
}

}  // namespace avx2

ZANTRI_END_AVX2

#endif

}  // namespace blit::add_sub_lanes
