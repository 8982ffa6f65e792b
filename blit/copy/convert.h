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

#include "blit/core/blit_loops.h"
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

// Rewrites the destination pixel as the conversion of the source pixel.
template <class D, class S>
inline void ConvertPixel(std::uint8_t* d, const std::uint8_t* s) {
  if constexpr (D::kFormat == S::kFormat) {
    D::Store(d, S::Load(s));  // byte 3 of the 4-bit-alpha formats is never stored
  } else if constexpr (D::kFormat == PF_PAL8) {
    static_assert(S::kFormat == PF_RGB555, "only RGB555 reaches an 8-bit screen");
    *d = g_PaletteMap555[S::Load(s) & 0x7FFF];
  } else if constexpr (IsWordToAlphaWord<D, S>()) {
    D::Store(d, static_cast<typename D::Word>(S::Load(s)) | 15u << 16);  // the word as it is, bit 15 included
  } else {
    D::Store(d, D::Encode(S::Decode(S::Load(s))));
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

// Copies the rows of an unscaled set-up byte for byte.
inline void CopyRows(const BlitSetup& setup, const PixelBuffer& dst, const PixelBuffer& src, int bytes) {
  const std::size_t rowBytes = static_cast<std::size_t>(setup.dst.Width()) * bytes;
  std::uint8_t* d = dst.Row(setup.dst.top) + static_cast<std::intptr_t>(setup.dst.left) * bytes;
  const std::uint8_t* s = src.Row(setup.src.top) + static_cast<std::intptr_t>(setup.src.left) * bytes;
  for (std::int32_t row = 0; row < setup.dst.Height(); ++row, d += dst.pitch, s += src.pitch) {
    std::memmove(d, s, rowBytes);
  }
}

// A blit whose pixel operation is `op`, with unscaled equal layouts moved as
// rows. 1 when nothing was left to draw, else 0.
template <class D, class S, class Op>
int RunConvertingBlit(const PixelBuffer& dst, const PixelBuffer& src, std::int32_t x, std::int32_t y,
                      const Rect* srcRect, const Size* dstSize, const Rect* clip, Op&& op) {
  BlitSetup setup;
  if (SetupBlit(dst, src, x, y, &setup, srcRect, dstSize, clip) != 0) return 1;
  if constexpr (IsRowCopy<D, S>()) {
    if (setup.unscaled) {
      CopyRows(setup, dst, src, D::kBytes);
      return 0;
    }
  }
  WalkBlit<D, S>(setup, dst, src, op);
  return 0;
}

// The conversion worker of one format pair.
template <class D, class S>
int ConvertBlit(const PixelBuffer& dst, const PixelBuffer& src, std::int32_t x, std::int32_t y,
                const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  return RunConvertingBlit<D, S>(dst, src, x, y, srcRect, dstSize, clip,
                                 [](std::uint8_t* d, const std::uint8_t* s) { ConvertPixel<D, S>(d, s); });
}

}  // namespace blit
