// The additive and subtractive copies: plain, skipping the source's colour
// key, weighted by a constant alpha, and both. Every operation serves the same
// sixteen (destination, source) pairs; a pair's row in the table below says
// how its source colour is weighted and how the result meets the destination
// pixel, including what happens to the bits that hold no channel. One worker
// template runs every row over the shared loops, so each pair gets its own
// loop with the pixel arithmetic inlined. Unscaled rows go through registers
// several pixels at a time, with the arithmetic computed instead of looked up
// (add_sub_lanes.h, add_sub_words.inc: AVX2 where the processor has it); the
// per-pixel rule finishes each row and draws every stretched blit.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "blit/add_sub/add_sub_lanes.h"
#include "blit/core/blend_tables.h"
#include "blit/core/blit_loops.h"
#include "blit/core/channel_ops.h"
#include "blit/core/cpu_level.h"
#include "blit/core/operations.h"
#include "blit/core/pixel_traits.h"

namespace blit {
namespace {

// How the source colour is weighted before it meets the destination.
enum class Weight : std::uint8_t {
  Whole,            // the source pixel as read; the combine takes the bits it needs
  OwnAlpha8,        // colour bytes by the source's alpha byte; fourth byte 0
  OwnAlpha4,        // colour word through the level table row of the source's alpha nibble
  Level16,          // whole 16-bit pixel through the level table row a >> 4: sixteen steps only
  Alpha8,           // colour bytes through g_MulTable row a; fourth byte 0
  Alpha16,          // colour word, each channel widened to a byte through g_MulTable row a
  Alpha16OwnAlpha4  // as Alpha16, then through the level table row of the source's alpha nibble
};

// How the weighted source meets the destination pixel, channel by channel
// with saturation; the name says what becomes of the bits that are no channel.
enum class Combine : std::uint8_t {
  Rgb565,             // the 16-bit pixel
  Rgb555Bit15Xor,     // bit 15 := destination's XOR weighted source's
  Bytes3,             // three bytes; nothing after them is touched
  Bytes4PadWraps,     // fourth byte := destination's plus (minus) source's, modulo 256
  Bytes4Opaque,       // fourth byte := 255
  Word565KeepAlpha,   // colour word of a 4-bit alpha pixel; alpha byte and byte 3 stay
  Word555ClearBit15,  // as Word565KeepAlpha, and bit 15 of the colour word := 0
};

struct PairRule {
  PixelFormat dst;
  PixelFormat src;
  Combine combine;
  Weight plain;  // the plain and keyed copies
  Weight alpha;  // with a constant alpha (below 255)
};

// Level16 and OwnAlpha4 leave bit 15 of an RGB555 colour 0, so the XOR of
// Rgb555Bit15Xor keeps the destination's bit 15 there. Alpha8 and OwnAlpha8
// leave the fourth byte 0, so Bytes4PadWraps keeps the destination's.
constexpr PairRule kPairs[] = {
    {PF_RGB565, PF_RGB565, Combine::Rgb565, Weight::Whole, Weight::Level16},
    {PF_RGB555, PF_RGB555, Combine::Rgb555Bit15Xor, Weight::Whole, Weight::Level16},
    {PF_RGB888, PF_RGB888, Combine::Bytes3, Weight::Whole, Weight::Alpha8},
    {PF_BGR888, PF_BGR888, Combine::Bytes3, Weight::Whole, Weight::Alpha8},
    {PF_XRGB8888, PF_XRGB8888, Combine::Bytes4PadWraps, Weight::Whole, Weight::Alpha8},
    {PF_XBGR8888, PF_XBGR8888, Combine::Bytes4PadWraps, Weight::Whole, Weight::Alpha8},
    {PF_RGB565A4, PF_RGB565A4, Combine::Word565KeepAlpha, Weight::Whole, Weight::Alpha16},
    {PF_RGB555A4, PF_RGB555A4, Combine::Word555ClearBit15, Weight::Whole, Weight::Alpha16},
    {PF_ARGB8888, PF_ARGB8888, Combine::Bytes4Opaque, Weight::Whole, Weight::Alpha8},
    {PF_ABGR8888, PF_ABGR8888, Combine::Bytes4Opaque, Weight::Whole, Weight::Alpha8},
    {PF_RGB888, PF_ARGB8888, Combine::Bytes3, Weight::OwnAlpha8, Weight::Alpha8},
    {PF_BGR888, PF_ABGR8888, Combine::Bytes3, Weight::OwnAlpha8, Weight::Alpha8},
    {PF_XRGB8888, PF_ARGB8888, Combine::Bytes4PadWraps, Weight::OwnAlpha8, Weight::Alpha8},
    {PF_XBGR8888, PF_ABGR8888, Combine::Bytes4PadWraps, Weight::OwnAlpha8, Weight::Alpha8},
    {PF_RGB565, PF_RGB565A4, Combine::Rgb565, Weight::OwnAlpha4, Weight::Alpha16OwnAlpha4},
    {PF_RGB555, PF_RGB555A4, Combine::Rgb555Bit15Xor, Weight::OwnAlpha4, Weight::Alpha16OwnAlpha4},
};
constexpr std::size_t kPairCount = std::size(kPairs);

struct Mode {
  bool sub;
  bool keyed;
  bool alpha;
};

// The weighting of one source format, with the table rows of one call.
template <Weight W, class S>
struct Weigher {
  const std::uint8_t* mulRow;
  const std::uint16_t* levelRow = nullptr;

  explicit Weigher(std::uint32_t alpha) : mulRow(g_MulTable[alpha]) {
    if constexpr (W == Weight::Level16) levelRow = LevelTable<typename S::Colour16>()[alpha >> 4];
  }

  std::uint32_t operator()(std::uint32_t s) const {
    if constexpr (W == Weight::Whole) {
      return s;
    } else if constexpr (W == Weight::OwnAlpha8) {
      return ScaleBytes(g_MulTable[S::Alpha8(s)], s);
    } else if constexpr (W == Weight::Alpha8) {
      return ScaleBytes(mulRow, s);
    } else if constexpr (W == Weight::Level16) {
      return levelRow[s & 0xFFFF];
    } else {
      using L = typename S::Colour16;
      if constexpr (W == Weight::OwnAlpha4) {
        return LevelTable<L>()[S::Alpha4(s)][s & 0xFFFF];
      } else if constexpr (W == Weight::Alpha16) {
        return ScaleColour16<L>(mulRow, s);
      } else {
        return LevelTable<L>()[S::Alpha4(s)][ScaleColour16<L>(mulRow, s)];
      }
    }
  }
};

template <bool Sub>
std::uint32_t SatBytes(std::uint32_t d, std::uint32_t s) {
  return Sub ? SubSatBytes(d, s) : AddSatBytes(d, s);
}
template <bool Sub>
std::uint32_t Sat565(std::uint32_t d, std::uint32_t s) {
  return Sub ? SubSat565(d, s) : AddSat565(d, s);
}
template <bool Sub>
std::uint32_t Sat555(std::uint32_t d, std::uint32_t s) {
  return Sub ? SubSat555Channels(d, s) : AddSat555Channels(d, s);
}

// Rewrites the destination pixel d with the weighted source w.
template <Combine C, bool Sub, class D>
void CombineInto(std::uint8_t* d, std::uint32_t w) {
  const std::uint32_t dw = D::Load(d);
  if constexpr (C == Combine::Rgb565) {
    StoreBytes<2>(d, Sat565<Sub>(dw, w));
  } else if constexpr (C == Combine::Rgb555Bit15Xor) {
    StoreBytes<2>(d, Sat555<Sub>(dw, w) | ((dw ^ w) & 0x8000));
  } else if constexpr (C == Combine::Bytes3 || C == Combine::Bytes4PadWraps) {
    D::Store(d, SatBytes<Sub>(dw, w));
  } else if constexpr (C == Combine::Bytes4Opaque) {
    D::Store(d, SatBytes<Sub>(dw, w) | 0xFF000000u);
  } else if constexpr (C == Combine::Word565KeepAlpha) {
    StoreBytes<2>(d, Sat565<Sub>(dw, w));
  } else {
    StoreBytes<2>(d, Sat555<Sub>(dw, w));
  }
}

#if defined(__SSE2__)

// The rows of 16-bit colour words, once for each instruction set.
namespace sse2 {
using namespace add_sub_lanes::sse2;
#include "blit/add_sub/add_sub_words.inc"
}  // namespace sse2

ZANTRI_BEGIN_AVX2
namespace avx2 {
using namespace add_sub_lanes::avx2;
#include "blit/add_sub/add_sub_words.inc"
}  // namespace avx2
ZANTRI_END_AVX2

// One step of a pair whose destination holds 8-bit channels (SSE2): the same
// weights and combines as Weigher and CombineInto, on kPixels pixels.
template <PairRule R, Mode M>
struct BytesStep {
  using D = PixelTraits<R.dst>;
  using S = PixelTraits<R.src>;
  static constexpr Weight kWeight = M.alpha ? R.alpha : R.plain;
  // 3-byte destinations as plain bytes, sixteen pixels (three registers) a
  // step, unless a keyed 3-byte source needs its pixels in lanes.
  static constexpr bool kPackedBytes = D::kBytes == 3 && !(M.keyed && S::kBytes == 3);
  static constexpr int kPixels = kPackedBytes ? 16 : 4;

  __m128i factor;  // ByteScaleFactor of the constant alpha, in every word
  __m128i key;     // the source's key bits, in every lane

  BytesStep(std::uint32_t alpha, std::uint32_t sourceKey)
      : factor(add_sub_lanes::sse2::Set16(ByteScaleFactor(alpha))), key(add_sub_lanes::sse2::Set32(sourceKey & S::kKeyMask)) {}

  void operator()(std::uint8_t* d, const std::uint8_t* s) const {
    if constexpr (kPackedBytes) {
      PackedBytes(d, s);
    } else {
      Lanes(d, s);
    }
  }

 private:
  // Sixteen 3-byte destination pixels as three registers of bytes, all of
  // them colour channels. A 3-byte source is taken the same way; a 4-byte
  // one is weighed four pixels a register and packed. A keyed pixel adds or
  // subtracts nothing.
  void PackedBytes(std::uint8_t* d, const std::uint8_t* s) const {
    namespace l = add_sub_lanes::sse2;
    __m128i w[3];
    if constexpr (S::kBytes == 3) {
      for (int i = 0; i < 3; ++i) {
        w[i] = l::Load(s + 16 * i);
        if constexpr (kWeight == Weight::Alpha8) w[i] = l::ScaleBytesByConstant(w[i], factor);
      }
    } else {
      __m128i lanes[4];
      for (int i = 0; i < 4; ++i) {
        const __m128i sv = l::Load(s + 16 * i);
        lanes[i] = Weigh(sv);
        if constexpr (M.keyed) lanes[i] = _mm_andnot_si128(IsKey(sv), lanes[i]);
      }
      l::PackTriples16(lanes, w);
    }
    for (int i = 0; i < 3; ++i) {
      const __m128i dv = l::Load(d + 16 * i);
      l::Store(d + 16 * i, M.sub ? _mm_subs_epu8(dv, w[i]) : _mm_adds_epu8(dv, w[i]));
    }
  }

  // The weighted source of four pixels in 32-bit lanes.
  __m128i Weigh(__m128i sv) const {
    namespace l = add_sub_lanes::sse2;
    if constexpr (kWeight == Weight::OwnAlpha8) {
      return l::ScaleByOwnAlpha(sv);
    } else if constexpr (kWeight == Weight::Alpha8) {
      return l::ScaleByConstant(sv, factor);
    } else {
      return sv;
    }
  }

  // The lanes of four source pixels that hold the key.
  __m128i IsKey(__m128i sv) const {
    return _mm_cmpeq_epi32(_mm_and_si128(sv, add_sub_lanes::sse2::Set32(S::kKeyMask)), key);
  }

  // Four pixels in 32-bit lanes.
  void Lanes(std::uint8_t* d, const std::uint8_t* s) const {
    namespace l = add_sub_lanes::sse2;
    const __m128i sv = S::kBytes == 3 ? l::LoadTriples4(s) : l::Load(s);
    const __m128i dv = D::kBytes == 3 ? l::LoadTriples4(d) : l::Load(d);
    __m128i out = l::SaturateBytes<M.sub>(dv, Weigh(sv));
    if constexpr (R.combine == Combine::Bytes4Opaque) out = _mm_or_si128(out, l::Set32(0xFF000000u));
    if constexpr (M.keyed) out = l::Select(IsKey(sv), dv, out);
    if constexpr (D::kBytes == 3) {
      l::StoreTriples4(d, out);
    } else {
      l::Store(d, out);
    }
  }
};

#endif

// The one worker: the shape of every member, for one pair and one operation.
template <PairRule R, Mode M>
int RunPair(const BlitArgs& a) {
  using D = PixelTraits<R.dst>;
  using S = PixelTraits<R.src>;
  const Weigher<M.alpha ? R.alpha : R.plain, S> weigh(static_cast<std::uint32_t>(a.values[0]) & 0xFF);
  const std::uint32_t key = a.src.colorKey;
  auto single = [=](std::uint8_t* d, const std::uint8_t* s) {
    const std::uint32_t sw = S::Load(s);
    if constexpr (M.keyed) {
      if (S::IsKey(sw, key)) return;
    }
    CombineInto<R.combine, M.sub, D>(d, weigh(sw));
  };
  BlitSetup setup;
  if (SetupBlit(a.dst.pixels, a.src.pixels, a.x, a.y, &setup, a.srcRect, a.dstSize, a.clip) != 0) return 1;
#if defined(__SSE2__)
  if (setup.unscaled) {
    const auto alpha = static_cast<std::uint32_t>(a.values[0]) & 0xFF;
    if constexpr (D::kBytes == 2 || D::kAlphaBits == 4) {
      if (CpuHasAvx2()) {
        avx2::WalkRowsInSteps<D, S>(setup, a.dst.pixels, a.src.pixels, avx2::WordsStep<R, M>(alpha, key), single);
      } else {
        sse2::WalkRowsInSteps<D, S>(setup, a.dst.pixels, a.src.pixels, sse2::WordsStep<R, M>(alpha, key), single);
      }
    } else {
      sse2::WalkRowsInSteps<D, S>(setup, a.dst.pixels, a.src.pixels, BytesStep<R, M>(alpha, key), single);
    }
    return 0;
  }
#endif
  WalkBlit<D, S>(setup, a.dst.pixels, a.src.pixels, single);
  return 0;
}

template <Mode M, std::size_t... I>
constexpr std::array<BlitFn, sizeof...(I)> WorkersFor(std::index_sequence<I...>) {
  return {&RunPair<kPairs[I], M>...};
}
template <Mode M>
constexpr std::array<BlitFn, kPairCount> kWorkers = WorkersFor<M>(std::make_index_sequence<kPairCount>{});

struct OperationRule {
  BlitOp op;
  Mode mode;
  BlitOp atFullAlpha;  // the operation a constant alpha whose low byte is 255 hands the call to
};

constexpr OperationRule kOperations[] = {
    {BlitOp::Add, {false, false, false}, BlitOp::Add},
    {BlitOp::Sub, {true, false, false}, BlitOp::Sub},
    {BlitOp::AddKeyed, {false, true, false}, BlitOp::AddKeyed},
    {BlitOp::SubKeyed, {true, true, false}, BlitOp::SubKeyed},
    {BlitOp::AddAlpha, {false, false, true}, BlitOp::Add},
    {BlitOp::SubAlpha, {true, false, true}, BlitOp::Sub},
    {BlitOp::AddKeyedAlpha, {false, true, true}, BlitOp::AddKeyed},
    {BlitOp::SubKeyedAlpha, {true, true, true}, BlitOp::SubKeyed},
};

constexpr std::size_t OperationIndex(BlitOp op) {
  for (std::size_t i = 0; i < std::size(kOperations); ++i) {
    if (kOperations[i].op == op) return i;
  }
  return std::size(kOperations);
}

// The dispatcher of one operation: the full-alpha hand-over, then the pair's
// worker. Equal formats without a row (PF_PAL8 and codes without a layout)
// draw nothing and succeed; any other pair without a row is refused.
template <std::size_t O>
int Dispatch(const BlitArgs& a) {
  constexpr OperationRule rule = kOperations[O];
  if constexpr (rule.mode.alpha) {
    if ((a.values[0] & 0xFF) == 255) return Dispatch<OperationIndex(rule.atFullAlpha)>(a);
  }
  for (std::size_t i = 0; i < kPairCount; ++i) {
    if (kPairs[i].dst == a.dst.format && kPairs[i].src == a.src.format) {
      kWorkers<rule.mode>[i](a);
      return kBlitDone;
    }
  }
  return a.dst.format == a.src.format ? kBlitDone : kBlitUnsupported;
}

template <std::size_t... O>
std::array<BlitRegistration, sizeof...(O)> RegisterOperations(std::index_sequence<O...>) {
  return {BlitRegistration(kOperations[O].op, &Dispatch<O>)...};
}
const auto kRegistrations = RegisterOperations(std::make_index_sequence<std::size(kOperations)>{});

}  // namespace
}  // namespace blit
