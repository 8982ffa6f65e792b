// The register operations the blitters' vector kernels are written over, one
// table for each instruction set: namespace sse2 (128-bit registers) and
// namespace avx2 (256-bit). Both come from the one list below, so a kernel
// included inside a namespace that brings one set in (`using namespace
// simd_lanes::avx2`) compiles unchanged for the other. The lane width is in
// each name: Add8 adds bytes, Add16 16-bit lanes, Add32 32-bit lanes. Packs
// and unpacks work within each 128-bit half, as the instructions do.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>

// Functions between ZANTRI_BEGIN_AVX2 and ZANTRI_END_AVX2 are compiled for
// AVX2 whatever the build's own target; their callers choose them only where
// the processor has it. g++ takes a target pragma for the stretch; clang has
// none and takes the attribute on each function instead.
#if defined(__clang__)
#define ZANTRI_BEGIN_AVX2 _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define ZANTRI_END_AVX2 _Pragma("clang attribute pop")
#else
#define ZANTRI_BEGIN_AVX2 _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define ZANTRI_END_AVX2 _Pragma("GCC pop_options")
#endif

// MM is the intrinsics' prefix (_mm, _mm256), BITS the register width.
#define ZANTRI_SIMD_LANE_OPERATIONS(MM, BITS)                                                                  \
  using Reg = __m##BITS##i;                                                                                    \
  using FReg = __m##BITS;                                                                                      \
  /* Loads and stores need no alignment. */                                                                    \
  inline Reg Load(const std::uint8_t* p) { return MM##_loadu_si##BITS(reinterpret_cast<const Reg*>(p)); }      \
  inline void Store(std::uint8_t* p, Reg v) { MM##_storeu_si##BITS(reinterpret_cast<Reg*>(p), v); }            \
  inline Reg Zero() { return MM##_setzero_si##BITS(); }                                                        \
  inline Reg Set16(std::uint32_t v) { return MM##_set1_epi16(static_cast<short>(v)); }                         \
  inline Reg Set32(std::uint32_t v) { return MM##_set1_epi32(static_cast<int>(v)); }                           \
  inline Reg And(Reg a, Reg b) { return MM##_and_si##BITS(a, b); }                                             \
  inline Reg Or(Reg a, Reg b) { return MM##_or_si##BITS(a, b); }                                               \
  inline Reg Xor(Reg a, Reg b) { return MM##_xor_si##BITS(a, b); }                                             \
  /* Where the mask is set, a; elsewhere b. */                                                                 \
  inline Reg Select(Reg mask, Reg a, Reg b) { return Or(And(mask, a), MM##_andnot_si##BITS(mask, b)); }        \
  inline Reg Add8(Reg a, Reg b) { return MM##_add_epi8(a, b); }                                                \
  inline Reg Sub8(Reg a, Reg b) { return MM##_sub_epi8(a, b); }                                                \
  inline Reg SubSaturated8(Reg a, Reg b) { return MM##_subs_epu8(a, b); }                                      \
  inline Reg Equal8(Reg a, Reg b) { return MM##_cmpeq_epi8(a, b); }                                            \
  inline Reg Add16(Reg a, Reg b) { return MM##_add_epi16(a, b); }                                              \
  inline Reg ShiftLeft16(Reg a, int n) { return MM##_slli_epi16(a, n); }                                       \
  inline Reg ShiftRight16(Reg a, int n) { return MM##_srli_epi16(a, n); }                                      \
  inline Reg MulLow16(Reg a, Reg b) { return MM##_mullo_epi16(a, b); }                                         \
  /* The high half of the unsigned product. */                                                                 \
  inline Reg MulHigh16(Reg a, Reg b) { return MM##_mulhi_epu16(a, b); }                                        \
  /* Unsigned, clamped to 0-65535. */                                                                          \
  inline Reg AddSaturated16(Reg a, Reg b) { return MM##_adds_epu16(a, b); }                                    \
  inline Reg SubSaturated16(Reg a, Reg b) { return MM##_subs_epu16(a, b); }                                    \
  inline Reg Equal16(Reg a, Reg b) { return MM##_cmpeq_epi16(a, b); }                                          \
  inline Reg Add32(Reg a, Reg b) { return MM##_add_epi32(a, b); }                                              \
  inline Reg Sub32(Reg a, Reg b) { return MM##_sub_epi32(a, b); }                                              \
  inline Reg ShiftRight32(Reg a, int n) { return MM##_srli_epi32(a, n); }                                      \
  inline Reg Equal32(Reg a, Reg b) { return MM##_cmpeq_epi32(a, b); }                                          \
  inline Reg Packs32(Reg a, Reg b) { return MM##_packs_epi32(a, b); }                                          \
  inline Reg Packus16(Reg a, Reg b) { return MM##_packus_epi16(a, b); }                                        \
  inline Reg UnpackLo8(Reg a, Reg b) { return MM##_unpacklo_epi8(a, b); }                                      \
  inline Reg UnpackHi8(Reg a, Reg b) { return MM##_unpackhi_epi8(a, b); }                                      \
  inline Reg UnpackLo16(Reg a, Reg b) { return MM##_unpacklo_epi16(a, b); }                                    \
  inline Reg UnpackHi16(Reg a, Reg b) { return MM##_unpackhi_epi16(a, b); }                                    \
  inline Reg UnpackLo32(Reg a, Reg b) { return MM##_unpacklo_epi32(a, b); }                                    \
  inline Reg UnpackHi32(Reg a, Reg b) { return MM##_unpackhi_epi32(a, b); }                                    \
  inline FReg FloatSet(float v) { return MM##_set1_ps(v); }                                                    \
  inline FReg ToFloat(Reg a) { return MM##_cvtepi32_ps(a); }                                                   \
  inline Reg TruncateToInt(FReg a) { return MM##_cvttps_epi32(a); }                                            \
  inline FReg FloatAdd(FReg a, FReg b) { return MM##_add_ps(a, b); }                                           \
  inline FReg FloatMultiply(FReg a, FReg b) { return MM##_mul_ps(a, b); }                                      \
  inline FReg FloatDivide(FReg a, FReg b) { return MM##_div_ps(a, b); }

namespace blit::simd_lanes {

namespace sse2 {
ZANTRI_SIMD_LANE_OPERATIONS(_mm, 128)
}  // namespace sse2

ZANTRI_BEGIN_AVX2
namespace avx2 {
ZANTRI_SIMD_LANE_OPERATIONS(_mm256, 256)
}  // namespace avx2
ZANTRI_END_AVX2

}  // namespace blit::simd_lanes

#undef ZANTRI_SIMD_LANE_OPERATIONS

#endif
