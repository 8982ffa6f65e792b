#include "blit/keyed/keyed.h"

#include "blit/core/format_table.h"

namespace blit {

namespace {

// Rows: source format; columns: destination format, both PAL8, RGB565,
// RGB555, RGB888, BGR888, XRGB8888, XBGR8888, RGB565A4, RGB555A4, ARGB8888,
// ABGR8888. k: a keyed worker. Equal formats without one draw nothing.
constexpr PairMatrix kKeyedMatrix = {
    "-----------",  // PAL8
    "-k-----k---",  // RGB565
    "--k-----k--",  // RGB555
    "---k-----kk",  // RGB888
    "----k----kk",  // BGR888
    "-----k---kk",  // XRGB8888
    "------k--kk",  // XBGR8888
    "-k-----k---",  // RGB565A4
    "--k-----k--",  // RGB555A4
    "---k-k---k-",  // ARGB8888
    "----k-k---k",  // ABGR8888
};

struct KeyedFamily {
  static constexpr bool Accepts(std::int32_t dst, std::int32_t src) {
    return PairEntry(kKeyedMatrix, dst, src) == 'k';
  }
  template <class D, class S>
  static int Run(const BlitArgs& a) {
    const std::uint32_t key = a.src.colorKey;
    return RunBlitByRows<D, S>(
        a.dst.pixels, a.src.pixels, a.x, a.y, a.srcRect, a.dstSize, a.clip,
        [key](std::uint8_t* d, const std::uint8_t* s) { KeyedPixel<D, S>(key, d, s); },
        [key](std::uint8_t* d, const std::uint8_t* s, std::int32_t width) { KeyedRow<D, S>(key, d, s, width); });
  }
};

constexpr PairTable<BlitFn> kKeyedWorkers = MakePairTable<KeyedFamily>();

const BlitRegistration kRegister(BlitOp::BltKeyed, KeyedBlt);

}  // namespace

int KeyedBlt(const BlitArgs& args) { return RunPairOrRefuse(kKeyedWorkers, args); }

}  // namespace blit
