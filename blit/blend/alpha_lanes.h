// The register forms of the per-pixel alpha blends of 4-byte pixels with an
// 8-bit source alpha: the kernel (alpha_lanes.inc) compiled for SSE2, four
// pixels a step, and for AVX2, eight. Every table entry is computed exactly
// in 16-bit lanes; the per-pixel blend stays the rule and finishes each row.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>

namespace blit::alpha_lanes {

namespace sse2 {

using Reg = __m128i;
using FReg = __m128;
inline constexpr int kPixels = 4;

inline Reg Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(std::uint8_t* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline Reg Zero() { return _mm_setzero_si128(); }
inline Reg Set16(std::uint32_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
inline Reg Set32(std::uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
inline Reg And(Reg a, Reg b) { return _mm_and_si128(a, b); }
inline Reg Or(Reg a, Reg b) { return _mm_or_si128(a, b); }
inline Reg Xor(Reg a, Reg b) { return _mm_xor_si128(a, b); }
inline Reg Select(Reg mask, Reg a, Reg b) { return Or(And(mask, a), _mm_andnot_si128(mask, b)); }
inline Reg Add8(Reg a, Reg b) { return _mm_add_epi8(a, b); }
inline Reg Sub8(Reg a, Reg b) { return _mm_sub_epi8(a, b); }
inline Reg SubSaturated8(Reg a, Reg b) { return _mm_subs_epu8(a, b); }
inline Reg Equal8(Reg a, Reg b) { return _mm_cmpeq_epi8(a, b); }
inline Reg Add16(Reg a, Reg b) { return _mm_add_epi16(a, b); }
inline Reg ShiftRight16(Reg a, int n) { return _mm_srli_epi16(a, n); }
inline Reg MulLow16(Reg a, Reg b) { return _mm_mullo_epi16(a, b); }
inline Reg Add32(Reg a, Reg b) { return _mm_add_epi32(a, b); }
inline Reg Sub32(Reg a, Reg b) { return _mm_sub_epi32(a, b); }
inline Reg ShiftRight32(Reg a, int n) { return _mm_srli_epi32(a, n); }
inline Reg Equal32(Reg a, Reg b) { return _mm_cmpeq_epi32(a, b); }
inline Reg Packs32(Reg a, Reg b) { return _mm_packs_epi32(a, b); }
inline Reg Packus16(Reg a, Reg b) { return _mm_packus_epi16(a, b); }
inline Reg UnpackLo8(Reg a, Reg b) { return _mm_unpacklo_epi8(a, b); }
inline Reg UnpackHi8(Reg a, Reg b) { return _mm_unpackhi_epi8(a, b); }
inline Reg UnpackLo16(Reg a, Reg b) { return _mm_unpacklo_epi16(a, b); }
inline Reg UnpackLo32(Reg a, Reg b) { return _mm_unpacklo_epi32(a, b); }
inline Reg UnpackHi32(Reg a, Reg b) { return _mm_unpackhi_epi32(a, b); }
inline FReg FloatSet(float v) { return _mm_set1_ps(v); }
inline FReg ToFloat(Reg a) { return _mm_cvtepi32_ps(a); }
inline Reg TruncateToInt(FReg a) { return _mm_cvttps_epi32(a); }
inline FReg FloatAdd(FReg a, FReg b) { return _mm_add_ps(a, b); }
inline FReg FloatMultiply(FReg a, FReg b) { return _mm_mul_ps(a, b); }
inline FReg FloatDivide(FReg a, FReg b) { return _mm_div_ps(a, b); }

#include "blit/blend/alpha_lanes.inc"

}  // namespace sse2

#pragma GCC push_options
#pragma GCC target("avx2")

namespace avx2 {

using Reg = __m256i;
using FReg = __m256;
inline constexpr int kPixels = 8;

inline Reg Load(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store(std::uint8_t* p, Reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
inline Reg Zero() { return _mm256_setzero_si256(); }
inline Reg Set16(std::uint32_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
inline Reg Set32(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
inline Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
inline Reg Or(Reg a, Reg b) { return _mm256_or_si256(a, b); }
inline Reg Xor(Reg a, Reg b) { return _mm256_xor_si256(a, b); }
inline Reg Select(Reg mask, Reg a, Reg b) { return Or(And(mask, a), _mm256_andnot_si256(mask, b)); }
inline Reg Add8(Reg a, Reg b) { return _mm256_add_epi8(a, b); }
inline Reg Sub8(Reg a, Reg b) { return _mm256_sub_epi8(a, b); }
inline Reg SubSaturated8(Reg a, Reg b) { return _mm256_subs_epu8(a, b); }
inline Reg Equal8(Reg a, Reg b) { return _mm256_cmpeq_epi8(a, b); }
inline Reg Add16(Reg a, Reg b) { return _mm256_add_epi16(a, b); }
inline Reg ShiftRight16(Reg a, int n) { return _mm256_srli_epi16(a, n); }
inline Reg MulLow16(Reg a, Reg b) { return _mm256_mullo_epi16(a, b); }
inline Reg Add32(Reg a, Reg b) { return _mm256_add_epi32(a, b); }
inline Reg Sub32(Reg a, Reg b) { return _mm256_sub_epi32(a, b); }
inline Reg ShiftRight32(Reg a, int n) { return _mm256_srli_epi32(a, n); }
inline Reg Equal32(Reg a, Reg b) { return _mm256_cmpeq_epi32(a, b); }
inline Reg Packs32(Reg a, Reg b) { return _mm256_packs_epi32(a, b); }
inline Reg Packus16(Reg a, Reg b) { return _mm256_packus_epi16(a, b); }
inline Reg UnpackLo8(Reg a, Reg b) { return _mm256_unpacklo_epi8(a, b); }
inline Reg UnpackHi8(Reg a, Reg b) { return _mm256_unpackhi_epi8(a, b); }
inline Reg UnpackLo16(Reg a, Reg b) { return _mm256_unpacklo_epi16(a, b); }
inline Reg UnpackLo32(Reg a, Reg b) { return _mm256_unpacklo_epi32(a, b); }
inline Reg UnpackHi32(Reg a, Reg b) { return _mm256_unpackhi_epi32(a, b); }
inline FReg FloatSet(float v) { return _mm256_set1_ps(v); }
inline FReg ToFloat(Reg a) { return _mm256_cvtepi32_ps(a); }
inline Reg TruncateToInt(FReg a) { return _mm256_cvttps_epi32(a); }
inline FReg FloatAdd(FReg a, FReg b) { return _mm256_add_ps(a, b); }
inline FReg FloatMultiply(FReg a, FReg b) { return _mm256_mul_ps(a, b); }
inline FReg FloatDivide(FReg a, FReg b) { return _mm256_div_ps(a, b); }

#include "blit/blend/alpha_lanes.inc"

}  // namespace avx2

#pragma GCC pop_options

}  // namespace blit::alpha_lanes

#endif
