// One traits type per pixel format, so that a worker is a small function of a
// (destination, source) pair of traits rather than a hand-written loop.
//
// Every traits type T offers:
//   T::kFormat, T::kBytes            the code and bytes per pixel
//   T::kAlphaBits                    0, 4 (byte 2 of the 16-bit alpha formats) or 8 (byte 3)
//   T::kHasPad                       the fourth byte carries nothing (XRGB/XBGR)
//   T::kKeyMask                      the bits a colour-key test compares
//   T::Word                          the pixel read as a little-endian integer
//   T::Load(p) / T::Store(p, w)      unaligned access through memcpy; Store never
//                                    writes byte 3 of a 16-bit alpha format
//   T::Decode(w) -> Rgba             channels shifted up to 8 bits, low bits 0;
//                                    alpha widened (4-bit a -> a << 4), 255 without alpha
//   T::Encode(c) -> Word             top bits of each channel; alpha narrowed (>> 4)
//                                    or dropped; pad 0
//   T::ColourWord(w)                 the colour bits alone (alpha and pad cleared)
//   T::IsKey(w, key)                 the colour-key test of the keyed operations
// 16-bit colour formats (plain or with 4-bit alpha) also offer T::Colour16 (the
// layout of their colour word) and T::Alpha4(w) for the alpha formats; 8-bit
// alpha formats offer T::Alpha8(w).
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include "blit/core/pixel_format.h"

namespace blit {

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  friend constexpr bool operator==(const Rgba&, const Rgba&) = default;
};

// Little-endian host: byte 0 is the low byte. Three-byte pixels go as a
// 16-bit and an 8-bit access, which compilers keep in registers (a 3-byte
// memcpy into a word goes through memory and stalls).
template <class Word, int N = sizeof(Word)>
inline Word LoadBytes(const std::uint8_t* p) {
  if constexpr (N == 3) {
    // Assembled in registers: a partial copy into a zeroed word would go
    // through memory and stall the following whole-word read.
    return static_cast<Word>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16);
  } else {
    Word w = 0;
    std::memcpy(&w, p, N);  // little-endian host: byte 0 is the low byte
    return w;
  }
}

template <int N, class Word>
inline void StoreBytes(std::uint8_t* p, Word w) {
  if constexpr (N == 3) {
    const auto low = static_cast<std::uint16_t>(w);
    std::memcpy(p, &low, 2);
    p[2] = static_cast<std::uint8_t>(w >> 16);
  } else {
    std::memcpy(p, &w, N);
  }
}

// A 16-bit colour word: channel positions and widths.
template <int RShift, int RBits, int GShift, int GBits, int BBits>
struct Colour16Layout {
  static constexpr int kRedShift = RShift, kRedBits = RBits;
  static constexpr int kGreenShift = GShift, kGreenBits = GBits;
  static constexpr int kBlueBits = BBits;
  static constexpr std::uint32_t kColourBits =
      ((1u << RBits) - 1) << RShift | ((1u << GBits) - 1) << GShift | ((1u << BBits) - 1);

  static constexpr std::uint16_t Encode(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return static_cast<std::uint16_t>((r >> (8 - RBits)) << RShift | (g >> (8 - GBits)) << GShift |
                                      (b >> (8 - BBits)));
  }
  static constexpr Rgba Decode(std::uint32_t w, std::uint8_t a = 255) {
    return Rgba{static_cast<std::uint8_t>(((w >> RShift) & ((1u << RBits) - 1)) << (8 - RBits)),
                static_cast<std::uint8_t>(((w >> GShift) & ((1u << GBits) - 1)) << (8 - GBits)),
                static_cast<std::uint8_t>((w & ((1u << BBits) - 1)) << (8 - BBits)), a};
  }
};
using Layout565 = Colour16Layout<11, 5, 5, 6, 5>;
using Layout555 = Colour16Layout<10, 5, 5, 5, 5>;

template <PixelFormat F, class L>
struct Packed16Traits {
  static constexpr PixelFormat kFormat = F;
  static constexpr int kBytes = 2;
  static constexpr int kAlphaBits = 0;
  static constexpr bool kHasPad = false;
  static constexpr std::uint32_t kKeyMask = 0xFFFF;
  using Word = std::uint16_t;
  using Colour16 = L;

  static Word Load(const std::uint8_t* p) { return LoadBytes<Word>(p); }
  static void Store(std::uint8_t* p, Word w) { StoreBytes<2>(p, w); }
  static constexpr Rgba Decode(Word w) { return L::Decode(w); }
  static constexpr Word Encode(Rgba c) { return L::Encode(c.r, c.g, c.b); }
  static constexpr Word ColourWord(Word w) { return w; }
  static constexpr bool IsKey(Word w, std::uint32_t key) { return w == (key & kKeyMask); }
};

template <PixelFormat F, class L>
struct Packed16A4Traits {
  static constexpr PixelFormat kFormat = F;
  static constexpr int kBytes = 4;
  static constexpr int kAlphaBits = 4;
  static constexpr bool kHasPad = false;
  static constexpr std::uint32_t kKeyMask = 0xFFFF;
  using Word = std::uint32_t;
  using Colour16 = L;

  static Word Load(const std::uint8_t* p) { return LoadBytes<Word>(p); }
  // Byte 3 carries nothing and is never written.
  static void Store(std::uint8_t* p, Word w) { StoreBytes<3>(p, w); }
  static constexpr std::uint32_t Alpha4(Word w) { return (w >> 16) & 15; }
  static constexpr Rgba Decode(Word w) {
    return L::Decode(w & 0xFFFF, static_cast<std::uint8_t>((w >> 16) << 4));
  }
  static constexpr Word Encode(Rgba c) {
    return L::Encode(c.r, c.g, c.b) | static_cast<Word>(c.a >> 4) << 16;
  }
  static constexpr Word ColourWord(Word w) { return w & 0xFFFF; }
  static constexpr bool IsKey(Word w, std::uint32_t key) { return (w & kKeyMask) == (key & kKeyMask); }
};

// Three or four bytes, red at byte RedByte (2: blue, green, red; 0: red,
// green, blue). AlphaBits 8: byte 3 is alpha; with Bytes 4 and no alpha byte 3
// is a pad that conversions write as 0.
template <PixelFormat F, int Bytes, int RedByte, int AlphaBits>
struct Bytes8Traits {
  static constexpr PixelFormat kFormat = F;
  static constexpr int kBytes = Bytes;
  static constexpr int kAlphaBits = AlphaBits;
  static constexpr bool kHasPad = Bytes == 4 && AlphaBits == 0;
  // 24-bit and alpha formats compare the colour bytes; padded ones all 32 bits.
  static constexpr std::uint32_t kKeyMask = kHasPad ? 0xFFFFFFFFu : 0xFFFFFFu;
  using Word = std::uint32_t;
  static constexpr int kRedShift = RedByte * 8;
  static constexpr int kBlueShift = (2 - RedByte) * 8;

  static Word Load(const std::uint8_t* p) { return LoadBytes<Word, Bytes>(p); }
  static void Store(std::uint8_t* p, Word w) { StoreBytes<Bytes>(p, w); }
  static constexpr std::uint32_t Alpha8(Word w) { return w >> 24; }
  static constexpr Rgba Decode(Word w) {
    return Rgba{static_cast<std::uint8_t>(w >> kRedShift), static_cast<std::uint8_t>(w >> 8),
                static_cast<std::uint8_t>(w >> kBlueShift),
                static_cast<std::uint8_t>(AlphaBits == 8 ? w >> 24 : 255)};
  }
  static constexpr Word Encode(Rgba c) {
    Word w = Word{c.r} << kRedShift | Word{c.g} << 8 | Word{c.b} << kBlueShift;
    if constexpr (AlphaBits == 8) w |= Word{c.a} << 24;
    return w;
  }
  static constexpr Word ColourWord(Word w) { return w & 0xFFFFFF; }
  static constexpr bool IsKey(Word w, std::uint32_t key) { return (w & kKeyMask) == (key & kKeyMask); }
};

// Palette indices: moved, never decoded.
struct Pal8Traits {
  static constexpr PixelFormat kFormat = PF_PAL8;
  static constexpr int kBytes = 1;
  static constexpr int kAlphaBits = 0;
  static constexpr bool kHasPad = false;
  static constexpr std::uint32_t kKeyMask = 0xFF;
  using Word = std::uint8_t;
  static Word Load(const std::uint8_t* p) { return *p; }
  static void Store(std::uint8_t* p, Word w) { *p = w; }
  static constexpr Word ColourWord(Word w) { return w; }
  static constexpr bool IsKey(Word w, std::uint32_t key) { return w == (key & kKeyMask); }
};

template <int F>
struct PixelTraitsOf;
template <> struct PixelTraitsOf<PF_PAL8> { using type = Pal8Traits; };
template <> struct PixelTraitsOf<PF_RGB565> { using type = Packed16Traits<PF_RGB565, Layout565>; };
template <> struct PixelTraitsOf<PF_RGB555> { using type = Packed16Traits<PF_RGB555, Layout555>; };
template <> struct PixelTraitsOf<PF_RGB888> { using type = Bytes8Traits<PF_RGB888, 3, 2, 0>; };
template <> struct PixelTraitsOf<PF_BGR888> { using type = Bytes8Traits<PF_BGR888, 3, 0, 0>; };
template <> struct PixelTraitsOf<PF_XRGB8888> { using type = Bytes8Traits<PF_XRGB8888, 4, 2, 0>; };
template <> struct PixelTraitsOf<PF_XBGR8888> { using type = Bytes8Traits<PF_XBGR8888, 4, 0, 0>; };
template <> struct PixelTraitsOf<PF_RGB565A4> { using type = Packed16A4Traits<PF_RGB565A4, Layout565>; };
template <> struct PixelTraitsOf<PF_RGB555A4> { using type = Packed16A4Traits<PF_RGB555A4, Layout555>; };
template <> struct PixelTraitsOf<PF_ARGB8888> { using type = Bytes8Traits<PF_ARGB8888, 4, 2, 8>; };
template <> struct PixelTraitsOf<PF_ABGR8888> { using type = Bytes8Traits<PF_ABGR8888, 4, 0, 8>; };

template <int F>
using PixelTraits = typename PixelTraitsOf<F>::type;

using Rgb565 = PixelTraits<PF_RGB565>;
using Rgb555 = PixelTraits<PF_RGB555>;
using Rgb888 = PixelTraits<PF_RGB888>;
using Bgr888 = PixelTraits<PF_BGR888>;
using Xrgb8888 = PixelTraits<PF_XRGB8888>;
using Xbgr8888 = PixelTraits<PF_XBGR8888>;
using Rgb565A4 = PixelTraits<PF_RGB565A4>;
using Rgb555A4 = PixelTraits<PF_RGB555A4>;
using Argb8888 = PixelTraits<PF_ARGB8888>;
using Abgr8888 = PixelTraits<PF_ABGR8888>;

// The ten formats that have colour channels (every code but PF_PAL8).
template <class Fn>
constexpr void ForEachColourFormat(Fn&& fn) {
  fn(Rgb565{}), fn(Rgb555{}), fn(Rgb888{}), fn(Bgr888{}), fn(Xrgb8888{});
  fn(Xbgr8888{}), fn(Rgb565A4{}), fn(Rgb555A4{}), fn(Argb8888{}), fn(Abgr8888{});
}

// Calls fn(traits) for a format with colour channels and returns true; false
// for PF_PAL8 and codes without a layout.
template <class Fn>
bool VisitColourFormat(std::int32_t format, Fn&& fn) {
  bool found = false;
  ForEachColourFormat([&](auto traits) {
    if (!found && decltype(traits)::kFormat == format) {
      found = true;
      fn(traits);
    }
  });
  return found;
}

// Calls fn(dstTraits, srcTraits) for two formats with colour channels.
template <class Fn>
bool VisitColourFormatPair(std::int32_t dst, std::int32_t src, Fn&& fn) {
  bool found = false;
  VisitColourFormat(dst, [&](auto d) {
    found = VisitColourFormat(src, [&](auto s) { fn(d, s); });
  });
  return found;
}

}  // namespace blit
