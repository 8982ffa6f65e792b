/*
 * Adds a constant colour to, or subtracts it from, every pixel of a clipped rectangle, saturating
 * each channel. AddFill and SubFill each pick a worker for the destination format from their own
 * compile-time table. The worker converts the colour to a native pixel once, clips the rectangle,
 * then runs either the paired 16-bit row loop or a pixel-by-pixel walk. The registration objects
 * tie both entry points to their fill operations.
 */
#include "blit/effects/add_sub_fill.h"

#include <cstring>

#include "blit/core/blit_loops.h"
#include "blit/core/channel_ops.h"
#include "blit/core/format_table.h"

namespace blit {

namespace {

// The saturating arithmetic of one direction on one format: a single pixel
// word, and (16-bit) two adjacent pixels as one 32-bit word.
template <bool Sub>
struct Saturate565 {
  static std::uint32_t One(std::uint32_t p, std::uint32_t c) { return Sub ? SubSat565(p, c) : AddSat565(p, c); }
  static std::uint32_t Two(std::uint32_t p, std::uint32_t c) { return Sub ? SubSat565x2(p, c) : AddSat565x2(p, c); }
};

// Bit 15 is no channel: it is kept as it was.
template <bool Sub>
struct Saturate555 {
  static std::uint32_t One(std::uint32_t p, std::uint32_t c) {
    return (p & 0x8000u) | (Sub ? SubSat555Channels(p, c) : AddSat555Channels(p, c));
  }
  static std::uint32_t Two(std::uint32_t p, std::uint32_t c) {
    // The mask keeps bit 15 of both pixels in the word.
    return (p & 0x80008000u) | (Sub ? SubSat555Channelsx2(p, c) : AddSat555Channelsx2(p, c));
  }
};

template <bool Sub>
struct SaturateBytes {
  static std::uint32_t One(std::uint32_t p, std::uint32_t c) { return Sub ? SubSatBytes(p, c) : AddSatBytes(p, c); }
};

// 16-bit rows: a lone first pixel when the rectangle starts on an odd
// column, then pairs of pixels as 32-bit words, then a lone last pixel.
template <class Op>
void FillRows16(const PixelBuffer& buf, const Rect& r, std::uint32_t colour) {
  // Both halves carry the same colour, so 0x1234 becomes 0x12341234; this needs a colour of at
  // most 16 bits.
  const std::uint32_t pair = colour | colour << 16;
  std::uint8_t* row = buf.Row(r.top) + static_cast<std::intptr_t>(r.left) * 2;
  for (std::int32_t y = r.top; y < r.bottom; ++y, row += buf.pitch) {
    std::uint8_t* p = row;
    std::int32_t n = r.Width();
    auto one = [&] {
      std::uint16_t w;
      std::memcpy(&w, p, 2);
      w = static_cast<std::uint16_t>(Op::One(w, colour));
      std::memcpy(p, &w, 2);
      p += 2, --n;
    };
    // Pairs then start on even columns. With left 3 and width 6 the row goes as one pixel, two
    // pairs and one last pixel.
    if (r.left & 1) one();
    for (; n >= 2; n -= 2, p += 4) {
      std::uint32_t w;
      std::memcpy(&w, p, 4);
      w = Op::Two(w, pair);
      std::memcpy(p, &w, 4);
    }
    if (n == 1) one();
  }
}

template <bool Sub>
struct FillFamily {
  // Palette indices and the alpha formats are left out, so they get no worker.
  static constexpr bool Accepts(std::int32_t f) { return f >= PF_RGB565 && f <= PF_XBGR8888; }
  template <class T>
  static int Run(const FillArgs& a) {
    const std::uint32_t colour = FillColourNative(T::kFormat, static_cast<std::uint32_t>(a.value));
    const Rect r = a.dst.pixels.ClipRect(a.rect);
    // Clipping can leave an inverted rectangle; the row loop counts on a width of at least 1.
    if (r.IsEmpty()) return 0;
    if constexpr (T::kBytes == 2) {
      if constexpr (T::kFormat == PF_RGB565) {
        FillRows16<Saturate565<Sub>>(a.dst.pixels, r, colour);
      } else {
        FillRows16<Saturate555<Sub>>(a.dst.pixels, r, colour);
      }
    } else {
      WalkRect<T>(a.dst.pixels, &r, [colour](std::uint8_t* d) {
        T::Store(d, SaturateBytes<Sub>::One(T::Load(d), colour));
      });
    }
    return 0;
  }
};

constexpr FormatTable<FillFn> kAddWorkers = MakeFormatTable<FillFamily<false>, FillFn>();
constexpr FormatTable<FillFn> kSubWorkers = MakeFormatTable<FillFamily<true>, FillFn>();

const BlitRegistration kRegisterAdd(FillOp::AddFill, AddFill);
const BlitRegistration kRegisterSub(FillOp::SubFill, SubFill);

int RunFill(const FormatTable<FillFn>& workers, const FillArgs& args) {
  // A format without a worker draws nothing and still answers kBlitDone; the worker's own result
  // is not used.
  if (FillFn worker = FindWorker(workers, args.dst.format)) worker(args);
  return kBlitDone;
}

}  // namespace

// Encodes a 0x00BBGGRR colour for the format: 0x00123456 in PF_RGB565 has fields 10, 13 and 2,
// giving 0x51A2. Codes without colour channels give 0.
std::uint32_t FillColourNative(std::int32_t format, std::uint32_t color) {
  std::uint32_t native = 0;
  VisitColourFormat(format, [&](auto traits) {
    using T = decltype(traits);
    native = T::Encode(Rgba{static_cast<std::uint8_t>(color), static_cast<std::uint8_t>(color >> 8),
                            static_cast<std::uint8_t>(color >> 16), 0});
    // Encode writes the pad as 0, so the caller's top byte is put back: 0xAA123456 becomes
    // 0xAA563412 in PF_XRGB8888.
    if constexpr (T::kHasPad) native |= color & 0xFF000000u;
  });
  return native;
}

int AddFill(const FillArgs& args) { return RunFill(kAddWorkers, args); }
int SubFill(const FillArgs& args) { return RunFill(kSubWorkers, args); }

}  // namespace blit
