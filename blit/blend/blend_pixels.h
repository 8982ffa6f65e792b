// The per-pixel blend arithmetic shared by every blend: the colour packers,
// the level blend of 16-bit colour words, the difference blend of 8-bit
// channels, the expanded blend of 4-bit-alpha pixels and the two forms of
// "over". Everything goes through the blend tables (BuildBlendTables must
// have run); only "over" divides, twice a pixel. Each operation takes the
// destination pixel's address first and rewrites it in place.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "blit/core/blend_tables.h"
#include "blit/core/mix_ops.h"
#include "blit/core/pixel_traits.h"

namespace blit {

// --- packers -----------------------------------------------------------------

constexpr std::uint16_t PackRgb565(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<std::uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
}
constexpr std::uint16_t PackRgb555(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<std::uint16_t>((r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
}

// By colour-word layout (Layout565 or Layout555).
template <class L>
constexpr std::uint16_t PackColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  if constexpr (std::is_same_v<L, Layout565>) {
    return PackRgb565(r, g, b);
  } else {
    return PackRgb555(r, g, b);
  }
}

// --- weights and levels ----------------------------------------------------------

// A constant alpha alone, cut to 16 levels.
constexpr std::uint32_t LevelOfAlpha(std::uint32_t alpha) { return (alpha & 0xFF) >> 4; }
// A constant alpha and a 4-bit source alpha.
inline std::uint32_t LevelOfAlphaA4(std::uint32_t alpha, std::uint32_t a4) { return g_MulTable[alpha][16 * a4] >> 4; }
// A source alpha (8-bit, or a 4-bit one times 16) and a constant alpha.
inline std::uint32_t WeightOf(std::uint32_t sourceAlpha, std::uint32_t alpha) {
  return g_MulTable[sourceAlpha][alpha];
}

// --- the blend kinds ----------------------------------------------------------------

// Level blend of two colour words (low 16 bits); level 15 gives the source, 0
// the destination.
template <class L>
inline std::uint16_t LevelBlend(std::uint32_t dst, std::uint32_t src, std::uint32_t level) {
  return MixLevel16<L>(static_cast<std::uint16_t>(dst), static_cast<std::uint16_t>(src), level);
}

// Difference blend of bytes 0-2 towards the source by w / 255, rounded towards
// the destination.
inline void DifferenceBlend3(std::uint8_t* d, const std::uint8_t* s, std::uint32_t w) {
  const std::int8_t* row = g_MulSignedTable[w] + 255;
  for (int i = 0; i < 3; ++i) d[i] = static_cast<std::uint8_t>(d[i] + row[s[i] - d[i]]);
}

// Expanded blend of two colour words by weight w: channels widened to 8 bits,
// mixed as I[w][d] + M[w][s] and packed again.
template <class L>
inline std::uint16_t ExpandedBlend(std::uint32_t dst, std::uint32_t src, std::uint32_t w) {
  const Rgba d = L::Decode(dst), s = L::Decode(src);
  const std::uint8_t* inv = g_MulInvTable[w];
  const std::uint8_t* mul = g_MulTable[w];
  return PackColour<L>(static_cast<std::uint8_t>(inv[d.r] + mul[s.r]), static_cast<std::uint8_t>(inv[d.g] + mul[s.g]),
                       static_cast<std::uint8_t>(inv[d.b] + mul[s.b]));
}

// --- per-pixel operations ------------------------------------------------------------

// Colour word at bytes 0-1, 4-bit alpha at byte 2.
inline std::uint32_t LoadWord16(const std::uint8_t* p) { return LoadBytes<std::uint16_t>(p); }
inline void StoreWord16(std::uint8_t* p, std::uint32_t w) { StoreBytes<2>(p, static_cast<std::uint16_t>(w)); }
// Only the low four bits of the alpha byte count, so that a stray high bit
// cannot index past a table.
inline std::uint32_t Alpha4Of(const std::uint8_t* p) { return p[2] & 15u; }

// 16-bit words of one format at level alpha >> 4; equal words stay untouched.
template <class L>
inline void BlendPixelLevel(std::uint8_t* d, const std::uint8_t* s, std::uint32_t alpha) {
  const std::uint32_t dw = LoadWord16(d), sw = LoadWord16(s);
  if (dw != sw) StoreWord16(d, LevelBlend<L>(dw, sw, LevelOfAlpha(alpha)));
}

// A 16-bit word under a 4-bit-alpha source at that alpha's level; always rewritten.
template <class L>
inline void BlendPixelA4(std::uint8_t* d, const std::uint8_t* s) {
  StoreWord16(d, LevelBlend<L>(LoadWord16(d), LoadWord16(s), Alpha4Of(s)));
}

template <class L>
inline void BlendPixelA4Alpha(std::uint8_t* d, const std::uint8_t* s, std::uint32_t alpha) {
  StoreWord16(d, LevelBlend<L>(LoadWord16(d), LoadWord16(s), LevelOfAlphaA4(alpha, Alpha4Of(s))));
}

// The source key and the constant alpha of a keyed blend.
struct BlendKeyOp {
  std::uint32_t key = 0;
  std::uint32_t alpha = 0;
};

// The keyed 4-bit-alpha blend onto the 16-bit companion is shared with the
// polygons: BlendPixelA4Keyed / BlendPixel565A4Keyed in blit/core/mix_ops.h.

inline void BlendPixel24(std::uint8_t* d, const std::uint8_t* s, std::uint32_t alpha) {
  DifferenceBlend3(d, s, alpha);
}
inline void BlendPixel24ClearPad(std::uint8_t* d, const std::uint8_t* s, std::uint32_t alpha) {
  DifferenceBlend3(d, s, alpha);
  d[3] = 0;
}
// Under an 8-bit-alpha source, weight M[sa][alpha].
inline void BlendPixelA8(std::uint8_t* d, const std::uint8_t* s, std::uint32_t alpha) {
  DifferenceBlend3(d, s, WeightOf(s[3], alpha));
}
inline void BlendPixelA8ClearPad(std::uint8_t* d, const std::uint8_t* s, std::uint32_t alpha) {
  BlendPixelA8(d, s, alpha);
  d[3] = 0;
}
inline void BlendPixelA8Opaque(std::uint8_t* d, const std::uint8_t* s, std::uint32_t alpha) {
  BlendPixelA8(d, s, alpha);
  d[3] = 255;
}
inline void BlendPixelA8Keyed(const BlendKeyOp& op, std::uint8_t* d, const std::uint8_t* s) {
  if ((LoadBytes<std::uint32_t, 3>(s) ^ op.key) & 0xFFFFFF) BlendPixelA8(d, s, op.alpha);
}
// Weighted by the source alpha alone.
inline void BlendPixelSrcA8(std::uint8_t* d, const std::uint8_t* s) { DifferenceBlend3(d, s, s[3]); }
inline void BlendPixelSrcA8ClearPad(std::uint8_t* d, const std::uint8_t* s) {
  BlendPixelSrcA8(d, s);
  d[3] = 0;
}

// 4-bit-alpha pixels of one format: weight M[16 a4][alpha]; only the colour word is written.
template <class L>
inline void BlendPixelA4Expanded(std::uint8_t* d, const std::uint8_t* s, std::uint32_t alpha) {
  StoreWord16(d, ExpandedBlend<L>(LoadWord16(d), LoadWord16(s), WeightOf(16u * Alpha4Of(s), alpha)));
}

// "Over" of two 4-bit-alpha pixels on the 240 scale; the alpha byte takes the
// combined alpha.
template <class L>
inline void BlendPixelOverA4(std::uint8_t* d, const std::uint8_t* s) {
  const std::uint32_t sa = 16u * Alpha4Of(s), da = 16u * Alpha4Of(d);
  const std::uint32_t dc = g_MulTable[da][240 - sa];
  const std::uint32_t total = sa + dc;
  d[2] = static_cast<std::uint8_t>(total >> 4);
  if (total == 0) return;
  const auto& t = LevelTable<L>();
  StoreWord16(d, t[15 * sa / total][LoadWord16(s)] + t[15 * dc / total][LoadWord16(d)]);
}

// "Over" of two 8-bit-alpha pixels of one layout; the result is opaque.
inline void BlendPixelOver8888(std::uint8_t* d, const std::uint8_t* s) {
  const std::uint32_t sa = s[3], da = d[3];
  const std::uint32_t dc = g_MulTable[da][255 - sa];
  const std::uint32_t total = sa + dc;
  if (total == 0) return;
  const std::uint8_t* ws = g_MulTable[255 * sa / total];
  const std::uint8_t* wd = g_MulTable[255 * dc / total];
  for (int i = 0; i < 3; ++i) d[i] = static_cast<std::uint8_t>(ws[s[i]] + wd[d[i]]);
  d[3] = 255;
}

// The named forms.
inline constexpr auto BlendPixelLevel565 = BlendPixelLevel<Layout565>;
inline constexpr auto BlendPixelLevel555 = BlendPixelLevel<Layout555>;
inline constexpr auto BlendPixel565A4 = BlendPixelA4<Layout565>;
inline constexpr auto BlendPixel555A4 = BlendPixelA4<Layout555>;
inline constexpr auto BlendPixel565A4Alpha = BlendPixelA4Alpha<Layout565>;
inline constexpr auto BlendPixel555A4Alpha = BlendPixelA4Alpha<Layout555>;
inline constexpr auto BlendPixel565A4Expanded = BlendPixelA4Expanded<Layout565>;
inline constexpr auto BlendPixel555A4Expanded = BlendPixelA4Expanded<Layout555>;
inline constexpr auto BlendPixelOver565A4 = BlendPixelOverA4<Layout565>;
inline constexpr auto BlendPixelOver555A4 = BlendPixelOverA4<Layout555>;

// The constant-alpha blend of one (destination, source) pair: equal formats
// weigh the whole source pixel by alpha, an alpha source onto its display
// companion multiplies its own alpha by it.
template <class D, class S>
inline void BlendPixel(std::uint8_t* d, const std::uint8_t* s, std::uint32_t alpha) {
  if constexpr (D::kFormat == S::kFormat) {
    if constexpr (D::kBytes == 2) {
      BlendPixelLevel<typename D::Colour16>(d, s, alpha);
    } else if constexpr (D::kAlphaBits == 4) {
      BlendPixelA4Expanded<typename D::Colour16>(d, s, alpha);
    } else if constexpr (D::kAlphaBits == 8) {
      BlendPixelA8Opaque(d, s, alpha);
    } else if constexpr (D::kHasPad) {
      BlendPixel24ClearPad(d, s, alpha);
    } else {
      BlendPixel24(d, s, alpha);
    }
  } else if constexpr (S::kAlphaBits == 4) {
    BlendPixelA4Alpha<typename S::Colour16>(d, s, alpha);
  } else if constexpr (D::kHasPad) {
    BlendPixelA8ClearPad(d, s, alpha);
  } else {
    BlendPixelA8(d, s, alpha);
  }
}

}  // namespace blit
