/*
 * Blends a source onto a destination with one weight for each side, through a plain and a keyed
 * worker table built at compile time from WeightsFamily. An entry point picks the worker by format
 * pair; the worker masks the weights and runs WeightPixel over the clipped area, the keyed one
 * after testing the source pixel. The registration objects tie both entry points to their
 * operation codes during static initialisation.
 */
#include "blit/weights/weights.h"

#include "blit/add_sub/brightness.h"
#include "blit/core/blit_loops.h"
#include "blit/core/format_table.h"
#include "blit/weights/weight_pixels.h"

namespace blit {

namespace {

constexpr bool IsWeightsPair(std::int32_t dst, std::int32_t src) {
  return (dst == src && dst != PF_PAL8) || IsAlphaBlendPair(dst, src);
}

template <bool Keyed>
struct WeightsFamily {
  static constexpr bool Accepts(std::int32_t dst, std::int32_t src) { return IsWeightsPair(dst, src); }
  template <class D, class S>
  static int Run(const BlitArgs& a) {
    // The mask keeps both weights within 0..255, the rows of g_MulTable: 0x1FF and -1 become 255,
    // 0x100 becomes 0.
    const std::uint32_t ws = a.values[0] & 0xFF, wd = a.values[1] & 0xFF, key = a.src.colorKey;
    const auto pixel = [ws, wd, key](std::uint8_t* d, const std::uint8_t* s) {
      if (Keyed && S::IsKey(S::Load(s), key)) return;
      WeightPixel<D, S>(d, s, ws, wd);
    };
    // Without the destination's weight the blend is the source faded (a
    // screen fading in from black, by halves): whole rows in registers.
    if constexpr (!Keyed && D::kFormat == S::kFormat && D::kBytes == 4 && D::kAlphaBits == 0) {
      // Weight 0 makes the destination's term 0, so FadeRow is given the source weight alone.
      if (wd == 0) {
        return RunBlitByRows<D, S>(
            a.dst.pixels, a.src.pixels, a.x, a.y, a.srcRect, a.dstSize, a.clip, pixel,
            [ws](std::uint8_t* d, const std::uint8_t* s, std::int32_t width) { FadeRow<D>(d, s, width, ws); });
      }
    }
    return RunBlit<D, S>(a.dst.pixels, a.src.pixels, a.x, a.y, a.srcRect, a.dstSize, a.clip, pixel);
  }
};

constexpr PairTable<BlitFn> kWeightsWorkers = MakePairTable<WeightsFamily<false>>();
constexpr PairTable<BlitFn> kWeightsKeyedWorkers = MakePairTable<WeightsFamily<true>>();

const BlitRegistration kRegisterWeights(BlitOp::BlendWeights, BlendWeightsBlt);
const BlitRegistration kRegisterWeightsKeyed(BlitOp::BlendWeightsKeyed, BlendWeightsKeyedBlt);

}  // namespace

int BlendWeightsBlt(const BlitArgs& args) { return RunPairOrRefuse(kWeightsWorkers, args); }
int BlendWeightsKeyedBlt(const BlitArgs& args) { return RunPairOrRefuse(kWeightsKeyedWorkers, args); }

}  // namespace blit
