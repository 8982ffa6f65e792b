// The per-pixel conversion of the format-converting copy and the worker that
// walks it over a blit. Every conversion decodes the source into 8-bit
// channels (shifted up, low bits 0) and encodes them by keeping the top bits;
// equal layouts move unchanged. Header-only, so that every family that needs
// a pair's conversion (keyed copies, polygons) instantiates it in its own loop.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "blit/copy/byte_lanes.h"
#include "blit/core/blit_loops.h"
#include "blit/core/cpu_level.h"
#include "blit/core/palette_map.h"
#include "blit/core/pixel_traits.h"

namespace blit {

template <class T>
concept HasColour16 = requires { typename T::Colour16; };

// A plain 16-bit format and the 4-bit-alpha format with the same colour word.
template <class D, class S>
constexpr bool IsWordToAlphaWord() {
  if constexpr (HasColour16<D> && HasColour16<S>) {
    return D::kAlphaBits == 4 && S::kAlphaBits == 0 && std::is_same_v<typename D::Colour16, typename S::Colour16>;
  } else {
    return false;
  }
}

// The conversion of one source pixel value into the destination's Word.
template <class D, class S>
inline typename D::Word ConvertWord(typename S::Word w) {
  if constexpr (D::kFormat == S::kFormat) {
    return w;  // byte 3 of the 4-bit-alpha formats is never stored
  } else if constexpr (D::kFormat == PF_PAL8) {
    static_assert(S::kFormat == PF_RGB555, "only RGB555 reaches an 8-bit screen");
    return g_PaletteMap555[w & 0x7FFF];
  } else if constexpr (IsWordToAlphaWord<D, S>()) {
    return static_cast<typename D::Word>(w) | 15u << 16;  // the word as it is, bit 15 included
  } else {
    return D::Encode(S::Decode(w));
  }
}

// From a 3-byte layout to another layout of 8-bit channels a conversion only
// moves bytes; moving them one by one beats assembling words.
template <class D, class S>
constexpr bool IsByteShuffle() {
  if constexpr (AreByteChannelPair<D, S>()) {
    return D::kFormat != S::kFormat && S::kBytes == 3;
  } else {
    return false;
  }
}

// Rewrites the destination pixel as the conversion of the source pixel.
template <class D, class S>
inline void ConvertPixel(std::uint8_t* d, const std::uint8_t* s) {
  if constexpr (IsByteShuffle<D, S>()) {
    d[D::kRedShift / 8] = s[S::kRedShift / 8];
    d[1] = s[1];
    d[D::kBlueShift / 8] = s[S::kBlueShift / 8];
    if constexpr (D::kBytes == 4) d[3] = D::kAlphaBits == 8 ? 255 : 0;
  } else {
    D::Store(d, ConvertWord<D, S>(S::Load(s)));
  }
}

// The named conversions other blitters call.
inline constexpr auto ConvertPixel565To555 = ConvertPixel<Rgb555, Rgb565>;
inline constexpr auto ConvertPixel565ToRgb888 = ConvertPixel<Rgb888, Rgb565>;
inline constexpr auto ConvertPixel565ToBgr888 = ConvertPixel<Bgr888, Rgb565>;
inline constexpr auto ConvertPixel565ToXrgb = ConvertPixel<Xrgb8888, Rgb565>;
inline constexpr auto ConvertPixel565ToXbgr = ConvertPixel<Xbgr8888, Rgb565>;
inline constexpr auto ConvertPixel555To565 = ConvertPixel<Rgb565, Rgb555>;
inline constexpr auto ConvertPixel555ToRgb888 = ConvertPixel<Rgb888, Rgb555>;
inline constexpr auto ConvertPixel555ToPal8 = ConvertPixel<Pal8Traits, Rgb555>;
inline constexpr auto ConvertPixelArgbTo565 = ConvertPixel<Rgb565, Argb8888>;
inline constexpr auto ConvertPixelArgbTo555 = ConvertPixel<Rgb555, Argb8888>;

// Equal layouts whose rows can move as whole byte runs (not the 4-bit-alpha
// formats, whose byte 3 must stay).
template <class D, class S>
constexpr bool IsRowCopy() {
  return D::kFormat == S::kFormat && D::kAlphaBits != 4;
}

// Three-byte pixels move four at a time as three 32-bit words, so that no
// pixel costs a partial store (or load).
template <class T>
inline void LoadFour(const std::uint8_t* s, typename T::Word (&w)[4]) {
  if constexpr (T::kBytes == 3) {
    std::uint32_t a, b, c;
    std::memcpy(&a, s, 4), std::memcpy(&b, s + 4, 4), std::memcpy(&c, s + 8, 4);
    w[0] = a & 0xFFFFFF, w[1] = (a >> 24 | b << 8) & 0xFFFFFF, w[2] = (b >> 16 | c << 16) & 0xFFFFFF, w[3] = c >> 8;
  } else {
    for (int j = 0; j < 4; ++j) w[j] = T::Load(s + j * T::kBytes);
  }
}

template <class T>
inline void StoreFour(std::uint8_t* d, const typename T::Word (&w)[4]) {
  if constexpr (T::kBytes == 3) {
    const std::uint32_t a = w[0] | w[1] << 24, b = w[1] >> 8 | w[2] << 16, c = w[2] >> 16 | w[3] << 8;
    std::memcpy(d, &a, 4), std::memcpy(d + 4, &b, 4), std::memcpy(d + 8, &c, 4);
  } else {
    for (int j = 0; j < 4; ++j) T::Store(d + j * T::kBytes, w[j]);
  }
}

// One unscaled row converted four pixels at a time, then the rest.
template <class D, class S>
inline void ConvertRowByFours(std::uint8_t* d, const std::uint8_t* s, std::int32_t width) {
  std::int32_t i = 0;
  for (; i + 4 <= width; i += 4, d += 4 * D::kBytes, s += 4 * S::kBytes) {
    typename S::Word in[4];
    typename D::Word out[4];
    LoadFour<S>(s, in);
    for (int j = 0; j < 4; ++j) out[j] = ConvertWord<D, S>(in[j]);
    StoreFour<D>(d, out);
  }
  for (; i < width; ++i, d += D::kBytes, s += S::kBytes) ConvertPixel<D, S>(d, s);
}

// One unscaled row between two layouts of 8-bit channels, four pixels at a
// time where the source bytes the four need lie inside the row; by byte
// shuffles where the processor has them.
template <class D, class S>
inline void ConvertRowByLanes(std::uint8_t* d, const std::uint8_t* s, std::int32_t width) {
#if defined(__SSE2__)
  WalkRowInFours<D, S, FirstGatherPixel<D, S>(), GatherReach<D, S>()>(d, s, width, GatherFour<D, S>,
                                                                      ConvertPixel<D, S>);
#else
  for (std::int32_t i = 0; i < width; ++i, d += D::kBytes, s += S::kBytes) ConvertPixel<D, S>(d, s);
#endif
}

#if defined(__SSE2__)
template <class D, class S>
[[gnu::target("ssse3"), gnu::flatten]] void ConvertRowByShuffles(std::uint8_t* d, const std::uint8_t* s,
                                                                 std::int32_t width) {
  WalkRowInFours<D, S, 0, ShuffleReach<S>()>(d, s, width, ShuffleFour<D, S>, ConvertPixel<D, S>);
}
#endif

template <class D, class S>
inline void (*ConvertRowOfBytes())(std::uint8_t*, const std::uint8_t*, std::int32_t) {
#if defined(__SSE2__)
  if (CpuHasByteShuffle()) return ConvertRowByShuffles<D, S>;
#endif
  return ConvertRowByLanes<D, S>;
}

template <class D, class S>
inline void MoveRow(std::uint8_t* d, const std::uint8_t* s, std::int32_t width) {
  std::memmove(d, s, static_cast<std::size_t>(width) * D::kBytes);
}

// Whether the row may be walked forwards in blocks: each block is read
// whole before it is written, so only a destination that starts inside the
// source run, behind its start, would meet pixels it has already written.
inline bool ForwardBlocksAllowed(const std::uint8_t* d, const std::uint8_t* s, std::int32_t width) {
  const auto bytes = static_cast<std::uintptr_t>(width) * 4;
  const auto at = reinterpret_cast<std::uintptr_t>(d), from = reinterpret_cast<std::uintptr_t>(s);
  return at <= from || at >= from + bytes;
}

// An unscaled row of a 4-bit-alpha format onto itself: bytes 0-2 of every
// pixel move, byte 3 stays; four pixels a step unless the row overlaps its
// source from behind, where the pixels go one by one as before.
template <class D, class S>
inline void MoveRowKeepingByte3(std::uint8_t* d, const std::uint8_t* s, std::int32_t width) {
  std::int32_t i = 0;
#if defined(__SSE2__)
  if (ForwardBlocksAllowed(d, s, width)) {
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= width; i += 4, d += 16, s += 16) {
      auto* out = reinterpret_cast<__m128i*>(d);
      const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
      _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(out), keep), _mm_andnot_si128(keep, in)));
    }
  }
#endif
  for (; i < width; ++i, d += D::kBytes, s += S::kBytes) ConvertPixel<D, S>(d, s);
}

#if defined(__SSE2__)
// The same sixteen pixels a step in 256-bit registers.
template <class D, class S>
[[gnu::target("avx2")]] void MoveRowKeepingByte3Avx2(std::uint8_t* d, const std::uint8_t* s, std::int32_t width) {
  std::int32_t i = 0;
  if (ForwardBlocksAllowed(d, s, width)) {
    const __m256i keep = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 16 <= width; i += 16, d += 64, s += 64) {
      auto* out = reinterpret_cast<__m256i*>(d);
      const __m256i in0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
      const __m256i in1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32));
      const __m256i kept0 = _mm256_loadu_si256(out), kept1 = _mm256_loadu_si256(out + 1);
      _mm256_storeu_si256(out, _mm256_blendv_epi8(in0, kept0, keep));
      _mm256_storeu_si256(out + 1, _mm256_blendv_epi8(in1, kept1, keep));
    }
  }
  MoveRowKeepingByte3<D, S>(d, s, width - i);
}

// Sixteen pixels a step with a byte-masked store: byte 3 is neither read
// nor written.
template <class D, class S>
[[gnu::target("avx512bw")]] void MoveRowKeepingByte3Avx512(std::uint8_t* d, const std::uint8_t* s,
                                                           std::int32_t width) {
  std::int32_t i = 0;
  if (ForwardBlocksAllowed(d, s, width)) {
    constexpr __mmask64 kBytes012 = 0x7777777777777777ull;
    for (; i + 16 <= width; i += 16, d += 64, s += 64) _mm512_mask_storeu_epi8(d, kBytes012, _mm512_loadu_si512(s));
  }
  MoveRowKeepingByte3<D, S>(d, s, width - i);
}
#endif

template <class D, class S>
inline void (*RowKeepingByte3())(std::uint8_t*, const std::uint8_t*, std::int32_t) {
#if defined(__SSE2__)
  if (CpuHasAvx512Bw()) return MoveRowKeepingByte3Avx512<D, S>;
  if (CpuHasAvx2()) return MoveRowKeepingByte3Avx2<D, S>;
#endif
  return MoveRowKeepingByte3<D, S>;
}

// A run of many rows copied in pieces that fit a core's second-level cache:
// the library's memcpy moves a piece of that size by the processor's string
// move, and a run larger than that cache by a loop of vector stores. On the
// AMD machine the project is built on the pieces copy a whole frame in about
// seven eighths of the time (and no slower when it is not in the cache).
inline void CopyInPieces(std::uint8_t* d, const std::uint8_t* s, std::size_t bytes) {
  constexpr std::size_t kPiece = 256 * 1024;
  for (std::size_t done = 0; done < bytes; done += kPiece) {
    std::memcpy(d + done, s + done, bytes - done < kPiece ? bytes - done : kPiece);
  }
}

// The unscaled rows of equal layouts as byte runs: a single run when the rows
// of both buffers follow one another without a gap and the two runs do not
// overlap (a whole surface onto another), else one a row.
template <class D, class S>
void MoveRows(const BlitSetup& setup, const PixelBuffer& dst, const PixelBuffer& src) {
  const auto rowBytes = static_cast<std::size_t>(setup.dst.Width()) * D::kBytes;
  const std::size_t bytes = rowBytes * static_cast<std::size_t>(setup.dst.Height());
  std::uint8_t* d = PixelAt<D>(dst, setup.dst.left, setup.dst.top);
  const std::uint8_t* s = PixelAt<S>(src, setup.src.left, setup.src.top);
  const auto at = reinterpret_cast<std::uintptr_t>(d), from = reinterpret_cast<std::uintptr_t>(s);
  const bool gapless = static_cast<std::size_t>(dst.pitch) == rowBytes && static_cast<std::size_t>(src.pitch) == rowBytes;
  if (gapless && (at + bytes <= from || from + bytes <= at)) {
    CopyInPieces(d, s, bytes);
    return;
  }
  WalkUnscaledRows<D, S>(setup, dst, src, MoveRow<D, S>);
}

// A blit whose pixel operation is `op`, with unscaled equal layouts moved as
// rows. 1 when nothing was left to draw, else 0.
template <class D, class S, class Op>
int RunConvertingBlit(const PixelBuffer& dst, const PixelBuffer& src, std::int32_t x, std::int32_t y,
                      const Rect* srcRect, const Size* dstSize, const Rect* clip, Op&& op) {
  if constexpr (IsRowCopy<D, S>()) {
    BlitSetup setup;
    if (SetupBlit(dst, src, x, y, &setup, srcRect, dstSize, clip) != 0) return 1;
    if (setup.unscaled) {
      MoveRows<D, S>(setup, dst, src);
    } else {
      WalkBlit<D, S>(setup, dst, src, op);
    }
    return 0;
  } else {
    return RunBlit<D, S>(dst, src, x, y, srcRect, dstSize, clip, op);
  }
}

// The conversion worker of one format pair.
template <class D, class S>
int ConvertBlit(const PixelBuffer& dst, const PixelBuffer& src, std::int32_t x, std::int32_t y,
                const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  const auto pixel = [](std::uint8_t* d, const std::uint8_t* s) { ConvertPixel<D, S>(d, s); };
  if constexpr (IsRowCopy<D, S>()) {
    return RunConvertingBlit<D, S>(dst, src, x, y, srcRect, dstSize, clip, pixel);
  } else if constexpr (D::kFormat == S::kFormat && D::kAlphaBits == 4) {
    return RunBlitByRows<D, S>(dst, src, x, y, srcRect, dstSize, clip, pixel, RowKeepingByte3<D, S>());
  } else if constexpr (AreByteChannelPair<D, S>()) {
    return RunBlitByRows<D, S>(dst, src, x, y, srcRect, dstSize, clip, pixel, ConvertRowOfBytes<D, S>());
  } else if constexpr (D::kBytes == 3 || S::kBytes == 3) {
    return RunBlitByRows<D, S>(dst, src, x, y, srcRect, dstSize, clip, pixel, ConvertRowByFours<D, S>);
  } else {
    return RunConvertingBlit<D, S>(dst, src, x, y, srcRect, dstSize, clip, pixel);
  }
}

}  // namespace blit
