// The register forms of the per-pixel alpha blends of 4-byte pixels with an
// 8-bit source alpha: the kernel (alpha_lanes.inc) compiled over the shared
// register operations (blit/core/simd_lanes.h) for SSE2, four pixels a step,
// and for AVX2, eight. Every table entry is computed exactly in 16-bit lanes;
// the per-pixel blend stays the rule and finishes each row.
#pragma once

#include <cstdint>

#include "blit/core/simd_lanes.h"

#if defined(__SSE2__)

namespace blit::alpha_lanes {

namespace sse2 {
using namespace simd_lanes::sse2;
inline constexpr int kPixels = 4;
// Whether every 32-bit lane of a equals that of b.
inline bool AllEqual32(Reg a, Reg b) { return _mm_movemask_epi8(_mm_cmpeq_epi32(a, b)) == 0xFFFF; }
#include "blit/blend/alpha_lanes.inc"
}  // namespace sse2

ZANTRI_BEGIN_AVX2
namespace avx2 {
using namespace simd_lanes::avx2;
inline constexpr int kPixels = 8;
inline bool AllEqual32(Reg a, Reg b) { return _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, b)) == -1; }
#include "blit/blend/alpha_lanes.inc"
}  // namespace avx2
ZANTRI_END_AVX2

}  // namespace blit::alpha_lanes

#endif
