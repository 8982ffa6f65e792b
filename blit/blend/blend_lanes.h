// The constant-alpha blend of whole unscaled rows, several pixels at a time
// in registers, for the pairs whose weight is the same for every pixel: 16-bit
// colour words mixed at a level, and bytes moved toward the source's; and
// the fade of 4-byte pixels toward black (FadeSteps), a blend with black. The
// kernel (blend_lanes.inc) is compiled over the shared register operations
// (blit/core/simd_lanes.h) for SSE2 and for AVX2, which a row takes where the
// processor has it. The table terms are computed exactly in 16-bit lanes
// instead of looked up; the per-pixel blend (BlendPixel) stays the rule and
// finishes every row.
#pragma once

#include <cstdint>

#include "blit/blend/blend_pixels.h"
#include "blit/core/blend_tables.h"
#include "blit/core/cpu_level.h"
#include "blit/core/simd_lanes.h"

namespace blit {

// The register forms divide by multiplying: floor(x * w / 255) for bytes x
// and weights w < 255 is the high half of x * ByteScaleFactor(w) (see the
// blend tables), and floor(c * level / 15) for channels c < 64 the high half
// of 2c * LevelScaleFactor(level).
constexpr std::uint32_t LevelScaleFactor(std::uint32_t level) { return (level * 32768 + 14) / 15; }

#if defined(__SSE2__)

namespace blend_lanes {

namespace sse2 {
using namespace simd_lanes::sse2;
inline constexpr int kRegBytes = 16;
#include "blit/blend/blend_lanes.inc"
}  // namespace sse2

ZANTRI_BEGIN_AVX2
namespace avx2 {
using namespace simd_lanes::avx2;
inline constexpr int kRegBytes = 32;
#include "blit/blend/blend_lanes.inc"
}  // namespace avx2
ZANTRI_END_AVX2

}  // namespace blend_lanes

#endif

// Whether a pair's rows blend in registers: one format without alpha.
template <class D, class S>
constexpr bool HasBlendLanes() {
#if defined(__SSE2__)
  return D::kFormat == S::kFormat && D::kAlphaBits == 0;
#else
  return false;
#endif
}

// One unscaled row of the constant-alpha blend of a pair with a register
// form: AVX2 steps where the processor has them, SSE2 steps for what is
// left, the per-pixel blend for the last pixels.
template <class D, class S>
inline void BlendRow(std::uint8_t* d, const std::uint8_t* s, std::int32_t width, std::uint32_t alpha) {
  std::int32_t i = 0;
#if defined(__SSE2__)
  if (CpuHasAvx2()) i = blend_lanes::avx2::BlendSteps<D, S>(d, s, width, alpha);
  i += blend_lanes::sse2::BlendSteps<D, S>(d + i * D::kBytes, s + i * S::kBytes, width - i, alpha);
  d += i * D::kBytes, s += i * S::kBytes;
#endif
  for (; i < width; ++i, d += D::kBytes, s += S::kBytes) BlendPixel<D, S>(d, s, alpha);
}

}  // namespace blit
