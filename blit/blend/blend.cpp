#include "blit/blend/blend.h"

#include "blit/blend/blend_lanes.h"
#include "blit/core/blit_loops.h"
#include "blit/core/format_table.h"

namespace blit {

namespace {

// Rows: source format; columns: destination format, both PAL8, RGB565,
// RGB555, RGB888, BGR888, XRGB8888, XBGR8888, RGB565A4, RGB555A4, ARGB8888,
// ABGR8888. b: a blend worker.
constexpr PairMatrix kBlendMatrix = {
    "-----------",  // PAL8
    "-b---------",  // RGB565
    "--b--------",  // RGB555
    "---b-------",  // RGB888
    "----b------",  // BGR888
    "-----b-----",  // XRGB8888
    "------b----",  // XBGR8888
    "-b-----b---",  // RGB565A4
    "--b-----b--",  // RGB555A4
    "---b-b---b-",  // ARGB8888
    "----b-b---b",  // ABGR8888
};

constexpr bool IsBlendPair(std::int32_t dst, std::int32_t src) { return PairEntry(kBlendMatrix, dst, src) == 'b'; }

struct BlendFamily {
  static constexpr bool Accepts(std::int32_t dst, std::int32_t src) { return IsBlendPair(dst, src); }
  template <class D, class S>
  static int Run(const BlitArgs& a) {
    const std::uint32_t alpha = a.values[0] & 0xFF;
    const auto pixel = [alpha](std::uint8_t* d, const std::uint8_t* s) { BlendPixel<D, S>(d, s, alpha); };
    if constexpr (HasBlendLanes<D, S>()) {
      return RunBlitByRows<D, S>(
          a.dst.pixels, a.src.pixels, a.x, a.y, a.srcRect, a.dstSize, a.clip, pixel,
          [alpha](std::uint8_t* d, const std::uint8_t* s, std::int32_t width) { BlendRow<D, S>(d, s, width, alpha); });
    } else {
      return RunBlit<D, S>(a.dst.pixels, a.src.pixels, a.x, a.y, a.srcRect, a.dstSize, a.clip, pixel);
    }
  }
};

// Source pixels equal to the key (in the source format's key bits) are skipped.
struct BlendKeyedFamily {
  static constexpr bool Accepts(std::int32_t dst, std::int32_t src) { return IsBlendPair(dst, src); }
  template <class D, class S>
  static int Run(const BlitArgs& a) {
    const std::uint32_t alpha = a.values[0] & 0xFF;
    const std::uint32_t key = a.src.colorKey;
    return RunBlit<D, S>(a.dst.pixels, a.src.pixels, a.x, a.y, a.srcRect, a.dstSize, a.clip,
                         [alpha, key](std::uint8_t* d, const std::uint8_t* s) {
                           if (!S::IsKey(S::Load(s), key)) BlendPixel<D, S>(d, s, alpha);
                         });
  }
};

constexpr PairTable<BlitFn> kBlendWorkers = MakePairTable<BlendFamily>();
constexpr PairTable<BlitFn> kBlendKeyedWorkers = MakePairTable<BlendKeyedFamily>();

const BlitRegistration kRegisterBlend(BlitOp::Blend, BlendBlt);
const BlitRegistration kRegisterBlendKeyed(BlitOp::BlendKeyed, BlendKeyedBlt);

}  // namespace

int BlendBlt(const BlitArgs& args) { return RunPairOrRefuse(kBlendWorkers, args); }
int BlendKeyedBlt(const BlitArgs& args) { return RunPairOrRefuse(kBlendKeyedWorkers, args); }

}  // namespace blit
