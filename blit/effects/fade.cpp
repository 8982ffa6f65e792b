/*
 * Fades a rectangle through a worker chosen by pixel format, and registers FadeFill as the
 * operation for FillOp::Fade. The 16-bit paths only look pixels up, so the level tables must be
 * filled before they run.
 */
#include "blit/effects/fade.h"

#include "blit/add_sub/brightness.h"
#include "blit/core/format_table.h"

namespace blit {

namespace {

inline void FadeWord(std::uint8_t* pixel, const std::uint16_t* row) {
  StoreWord16(pixel, row[LoadWord16(pixel)]);
}

struct FadeFamily {
  static constexpr bool Accepts(std::int32_t f) { return f != PF_PAL8; }
  template <class T>
  static int Run(const FillArgs& a) {
    if constexpr (T::kBytes == 2) {
      // The row is chosen once per fill and indexed by the whole pixel word; level 0x1234 gives
      // 0x34 >> 4 = row 3.
      const std::uint16_t* row = LevelTable<typename T::Colour16>()[(a.value & 0xFF) >> 4];
      return WalkRect<T>(a.dst.pixels, a.rect, [row](std::uint8_t* d) { FadeWord(d, row); });
    } else {
      return FadeRect<T>(a.dst.pixels, a.value & 0xFF, a.rect);
    }
  }
};

constexpr FormatTable<FillFn> kFadeWorkers = MakeFormatTable<FadeFamily, FillFn>();

const BlitRegistration kRegister(FillOp::Fade, FadeFill);

}  // namespace

int FadeFill(const FillArgs& args) {
  // A format without a worker is not an error.
  if (FillFn worker = FindWorker(kFadeWorkers, args.dst.format)) worker(args);
  return kBlitDone;
}

void FadePixel565(std::uint8_t* pixel, std::int32_t level) {
  FadeWord(pixel, g_Level565Table[(level & 0xFF) >> 4]);
}

void FadePixel555(std::uint8_t* pixel, std::int32_t level) {
  FadeWord(pixel, g_Level555Table[(level & 0xFF) >> 4]);
}

}  // namespace blit
