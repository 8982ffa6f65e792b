#include "blit/effects/mosaic_invert.h"

#include <algorithm>

#include "blit/core/blit_loops.h"
#include "blit/core/format_table.h"

namespace blit {

namespace {

// Fills the block at (x, y) of w x h pixels with its top-left pixel; the
// traits' Store writes exactly the part of a pixel that is copied.
template <class T>
void FillBlock(const PixelBuffer& buf, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  std::uint8_t* row = PixelAt<T>(buf, x, y);
  const typename T::Word sample = T::Load(row);
  for (std::int32_t j = 0; j < h; ++j, row += buf.pitch) {
    std::uint8_t* d = row;
    for (std::int32_t i = 0; i < w; ++i, d += T::kBytes) T::Store(d, sample);
  }
}

struct MosaicFamily {
  static constexpr bool Accepts(std::int32_t f) { return f != PF_PAL8; }
  template <class T>
  static int Run(const FillArgs& a) {
    const Rect r = a.dst.pixels.ClipRect(a.rect);
    const std::int32_t step = a.value;
    // Block sizes are taken from what remains, so no coordinate overflows.
    for (std::int32_t y = r.top; y < r.bottom; y += std::min(step, r.bottom - y)) {
      const std::int32_t h = std::min(step, r.bottom - y);
      for (std::int32_t x = r.left; x < r.right; x += std::min(step, r.right - x)) {
        FillBlock<T>(a.dst.pixels, x, y, std::min(step, r.right - x), h);
      }
    }
    return 0;
  }
};

// The inverted pixel word of one format.
template <class T>
constexpr typename T::Word Inverted(typename T::Word w) {
  if constexpr (T::kAlphaBits == 4) {
    return ((w ^ 0xFFFFu) & 0xFFFFu) | 15u << 16;
  } else if constexpr (T::kAlphaBits == 8) {
    return (w ^ 0xFFFFFFu) & 0xFFFFFFu;
  } else if constexpr (T::kBytes == 2) {
    return static_cast<typename T::Word>(w ^ T::Colour16::kColourBits);
  } else {
    return w ^ 0xFFFFFFu;
  }
}

struct InvertFamily {
  static constexpr bool Accepts(std::int32_t f) { return f != PF_PAL8; }
  template <class T>
  static int Run(const FillArgs& a) {
    WalkRect<T>(a.dst.pixels, a.rect, [](std::uint8_t* d) { T::Store(d, Inverted<T>(T::Load(d))); });
    return 0;
  }
};

constexpr FormatTable<FillFn> kMosaicWorkers = MakeFormatTable<MosaicFamily, FillFn>();
constexpr FormatTable<FillFn> kInvertWorkers = MakeFormatTable<InvertFamily, FillFn>();

const BlitRegistration kRegisterMosaic(FillOp::Mosaic, MosaicFill);
const BlitRegistration kRegisterInvert(FillOp::Invert, InvertFill);

}  // namespace

int MosaicFill(const FillArgs& args) {
  if (args.value <= 0) return kBlitNoPixels;
  if (FillFn worker = FindWorker(kMosaicWorkers, args.dst.format)) worker(args);
  return kBlitDone;
}

int InvertFill(const FillArgs& args) {
  if (FillFn worker = FindWorker(kInvertWorkers, args.dst.format)) worker(args);
  return kBlitDone;
}

}  // namespace blit
