#include "blit/blend/alpha_blend.h"

#include "blit/blend/alpha_lanes.h"
#include "blit/blend/blend.h"
#include "blit/blend/blend_pixels.h"
#include "blit/core/blit_loops.h"
#include "blit/core/cpu_level.h"
#include "blit/core/format_table.h"

namespace blit {

namespace {

// One pixel of the per-pixel alpha blend of a served pair.
template <class D, class S>
inline void BlendSrcAlphaPixel(std::uint8_t* d, const std::uint8_t* s) {
  if constexpr (D::kFormat == S::kFormat && S::kAlphaBits == 4) {
    BlendPixelOverA4<typename S::Colour16>(d, s);
  } else if constexpr (D::kFormat == S::kFormat) {
    BlendPixelOver8888(d, s);
  } else if constexpr (S::kAlphaBits == 4) {
    BlendPixelA4<typename S::Colour16>(d, s);
  } else if constexpr (D::kHasPad) {
    BlendPixelSrcA8ClearPad(d, s);
  } else {
    BlendPixelSrcA8(d, s);
  }
}

// The pairs of 4-byte pixels with an 8-bit source alpha ("over" of one
// format, or onto the padded companion) go a register of pixels a step.
template <class D, class S>
constexpr bool HasSrcAlphaLanes() {
#if defined(__SSE2__)
  return D::kBytes == 4 && S::kAlphaBits == 8 && (D::kFormat == S::kFormat || D::kHasPad);
#else
  return false;
#endif
}

// One unscaled row: whole steps in registers (AVX2 where the processor has
// it), the per-pixel blend for the rest.
template <class D, class S>
void BlendSrcAlphaRow(std::uint8_t* d, const std::uint8_t* s, std::int32_t width) {
  std::int32_t i = 0;
#if defined(__SSE2__)
  constexpr bool kOver = D::kFormat == S::kFormat;
  i = CpuHasAvx2() ? alpha_lanes::avx2::AlphaSteps<kOver>(d, s, width)
                   : alpha_lanes::sse2::AlphaSteps<kOver>(d, s, width);
  d += 4 * i, s += 4 * i;
#endif
  for (; i < width; ++i, d += D::kBytes, s += S::kBytes) BlendSrcAlphaPixel<D, S>(d, s);
}

struct SrcAlphaFamily {
  static constexpr bool Accepts(std::int32_t dst, std::int32_t src) { return IsAlphaBlendPair(dst, src); }
  template <class D, class S>
  static int Run(const BlitArgs& a) {
    const auto pixel = [](std::uint8_t* d, const std::uint8_t* s) { BlendSrcAlphaPixel<D, S>(d, s); };
    if constexpr (HasSrcAlphaLanes<D, S>()) {
      return RunBlitByRows<D, S>(a.dst.pixels, a.src.pixels, a.x, a.y, a.srcRect, a.dstSize, a.clip, pixel,
                                 BlendSrcAlphaRow<D, S>);
    } else {
      return RunBlit<D, S>(a.dst.pixels, a.src.pixels, a.x, a.y, a.srcRect, a.dstSize, a.clip, pixel);
    }
  }
};

constexpr PairTable<BlitFn> kSrcAlphaWorkers = MakePairTable<SrcAlphaFamily>();

const BlitRegistration kRegisterSrcAlpha(BlitOp::BlendSrcAlpha, BlendSrcAlphaBlt);
const BlitRegistration kRegisterSrcAlphaOpacity(BlitOp::BlendSrcAlphaOpacity, BlendSrcAlphaOpacityBlt);

}  // namespace

int BlendSrcAlphaBlt(const BlitArgs& args) {
  BlitFn worker = FindWorker(kSrcAlphaWorkers, args.dst.format, args.src.format);
  if (worker == nullptr) return kBlitUnsupported;
  worker(args);
  return kBlitDone;
}

// An alpha source onto its display companion is the constant-alpha blend
// with the opacity as the alpha.
int BlendSrcAlphaOpacityBlt(const BlitArgs& args) {
  if (args.dst.format == args.src.format || !IsAlphaBlendPair(args.dst.format, args.src.format)) {
    return kBlitUnsupported;
  }
  return BlendBlt(args);
}

}  // namespace blit
