#include "blit/alpha/alpha_ramp.h"

#include <algorithm>

#include "blit/core/blit_loops.h"
#include "blit/core/format_table.h"

namespace blit {

namespace {

// Rows: source format; columns: destination format, both PAL8, RGB565,
// RGB555, RGB888, BGR888, XRGB8888, XBGR8888, RGB565A4, RGB555A4, ARGB8888,
// ABGR8888. r: the source's level sets the destination's alpha.
constexpr PairMatrix kRampMatrix = {
    "-----------",  // PAL8
    "-------r---",  // RGB565
    "--------r--",  // RGB555
    "---------r-",  // RGB888
    "----------r",  // BGR888
    "---------r-",  // XRGB8888
    "----------r",  // XBGR8888
    "-------r---",  // RGB565A4
    "--------r--",  // RGB555A4
    "---------r-",  // ARGB8888
    "----------r",  // ABGR8888
};

struct RampFamily {
  static constexpr bool Accepts(std::int32_t dst, std::int32_t src) { return PairEntry(kRampMatrix, dst, src) == 'r'; }
  template <class D, class S>
  static int Run(const BlitArgs& a) {
    const AlphaRamp ramp = BuildAlphaRamp(a.values[0], a.values[1], a.values[2], a.values[3]);
    return RunBlit<D, S>(a.dst.pixels, a.src.pixels, a.x, a.y, a.srcRect, a.dstSize, a.clip,
                         [&ramp](std::uint8_t* d, const std::uint8_t* s) {
                           const std::uint8_t alpha = ramp[S::Decode(S::Load(s)).b];
                           if constexpr (D::kAlphaBits == 4) {
                             d[2] = static_cast<std::uint8_t>(alpha >> 4);
                           } else {
                             d[3] = alpha;
                           }
                         });
  }
};

constexpr PairTable<BlitFn> kRampWorkers = MakePairTable<RampFamily>();

const BlitRegistration kRegister(BlitOp::AlphaRamp, AlphaRampBlt);

}  // namespace

AlphaRamp BuildAlphaRamp(std::int32_t low, std::int32_t high, std::int32_t alphaLow, std::int32_t alphaHigh) {
  AlphaRamp ramp{};
  const std::int64_t lo = low, hi = high;
  for (std::int64_t i = 0; i <= std::min<std::int64_t>(lo, 255); ++i) ramp[i] = static_cast<std::uint8_t>(alphaLow);
  for (std::int64_t i = std::max<std::int64_t>(lo + 1, 0); i <= std::min<std::int64_t>(hi - 1, 255); ++i) {
    // The product needs more than 64 bits at the ends of the 32-bit ranges.
    const __int128 v = alphaLow + static_cast<__int128>(std::int64_t{alphaHigh} - alphaLow) * (i - lo) / (hi - lo);
    ramp[i] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v));
  }
  for (std::int64_t i = std::max<std::int64_t>(hi, 0); i <= 255; ++i) ramp[i] = static_cast<std::uint8_t>(alphaHigh);
  return ramp;
}

int AlphaRampBlt(const BlitArgs& args) {
  if (BlitFn worker = FindWorker(kRampWorkers, args.dst.format, args.src.format)) worker(args);
  return kBlitDone;
}

}  // namespace blit
