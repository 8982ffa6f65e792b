// The pixel steps of the textured polygons: which (destination, source)
// format pairs have a rasteriser, what each texel does to its destination
// pixel (an opaque copy with the pair's conversion, the same behind a
// colour-key test, or a blend by the texel's own alpha), and the span loop
// that applies such a rule to one row of the scan conversion.
#pragma once

#include <cstdint>
#include <type_traits>

#include "blit/core/blend_tables.h"
#include "blit/core/blit_loops.h"
#include "blit/core/mix_ops.h"
#include "blit/core/pixel_buffer.h"
#include "blit/core/pixel_format.h"
#include "blit/core/pixel_traits.h"
#include "blit/polygon/scan_convert.h"

namespace blit {

constexpr bool IsColourFormat(std::int32_t f) {
  return (f >= PF_RGB565 && f <= PF_XBGR8888) || IsAlphaFormat(f);
}

// The 26 pairs the polygons draw: every colour format onto itself; an alpha
// format onto its display companion; a 16-bit format into its 4-bit alpha
// companion; and a 24- or 32-bit display format into either 8-bit alpha format.
constexpr bool IsPolygonPair(std::int32_t dst, std::int32_t src) {
  if (!IsColourFormat(dst) || !IsColourFormat(src)) return false;
  if (dst == src) return true;
  if (IsDisplayFormat(dst)) return src == AlphaCompanion(dst);
  if (dst == PF_RGB565A4 || dst == PF_RGB555A4) return AlphaCompanion(src) == dst;
  return !IsAlphaFormat(src) && BytesPerPixel(src) >= 3;
}

// Among those pairs, the ones whose transparent form blends by the texel's
// alpha instead of testing the colour key.
constexpr bool BlendsByTexelAlpha(std::int32_t dst, std::int32_t src) {
  return IsPolygonPair(dst, src) && dst != src && IsAlphaFormat(src);
}

// The opaque conversion of a pair: the same format is copied whole (the pad
// byte of the 32-bit formats included); a 16-bit colour word enters its alpha
// companion as it is, with alpha 15; every other pair converts by channel
// (an alpha dropped, 255 added, red and blue exchanged, a pad byte 0, the
// unused bit 15 of an RGB555 word cleared).
template <class DstT, class SrcT>
inline typename DstT::Word ConvertTexel(typename SrcT::Word w) {
  if constexpr (std::is_same_v<DstT, SrcT>) {
    return w;
  } else if constexpr (DstT::kAlphaBits == 4 && SrcT::kAlphaBits == 0) {
    return static_cast<typename DstT::Word>(w) | typename DstT::Word{15} << 16;
  } else if constexpr (requires { typename DstT::Colour16; typename SrcT::Colour16; }) {
    // An alpha word onto its 16-bit companion: the channels as they are.
    return static_cast<typename DstT::Word>(w & DstT::Colour16::kColourBits);
  } else {
    return DstT::Encode(SrcT::Decode(w));
  }
}

template <class DstT, class SrcT>
struct OpaqueTexel {
  void operator()(std::uint8_t* d, typename SrcT::Word w) const { DstT::Store(d, ConvertTexel<DstT, SrcT>(w)); }
};

// Skips texels equal to the source's native key (on the bits the source
// format compares); the others are copied as OpaqueTexel does.
template <class DstT, class SrcT>
struct KeyedTexel {
  std::uint32_t key = 0;
  void operator()(std::uint8_t* d, typename SrcT::Word w) const {
    if (!SrcT::IsKey(w, key)) DstT::Store(d, ConvertTexel<DstT, SrcT>(w));
  }
};

// Mixes the texel into the destination by the texel's alpha. 4-bit alpha:
// the two colours mixed at the alpha's level (alpha bits above the low four
// ignored). 8-bit alpha: each colour byte moves toward the texel's by the
// alpha; a pad byte becomes 0. Always rewrites the pixel.
template <class DstT, class SrcT>
struct AlphaTexel {
  void operator()(std::uint8_t* d, typename SrcT::Word w) const {
    if constexpr (SrcT::kAlphaBits == 4) {
      DstT::Store(d, MixLevel16<typename DstT::Colour16>(DstT::Load(d), static_cast<std::uint16_t>(SrcT::ColourWord(w)),
                                                         SrcT::Alpha4(w)));
    } else {
      const std::uint32_t a = SrcT::Alpha8(w);
      const Rgba s = SrcT::Decode(w);
      Rgba c = DstT::Decode(DstT::Load(d));
      c.r = MixByteToward(c.r, s.r, a);
      c.g = MixByteToward(c.g, s.g, a);
      c.b = MixByteToward(c.b, s.b, a);
      DstT::Store(d, DstT::Encode(c));
    }
  }
};

// The alpha quad's texel: skipped when it is the source's key; otherwise
// mixed in with the constant opacity, scaled by the texel's own alpha where
// the source has one. By destination:
// - RGB565 / RGB555: the colours mixed at level (weight >> 4); from the same
//   format a texel equal to the pixel leaves it as it is.
// - 4-bit alpha formats: each channel (widened to 8 bits) the weighted sum of
//   texel and pixel; only the colour word is written, the alpha stays.
// - 24- and 32-bit formats: each colour byte moves toward the texel's by the
//   weight; a pad byte becomes 0, an alpha byte 255.
template <class DstT, class SrcT>
struct QuadAlphaTexel {
  std::uint32_t key = 0;
  std::uint32_t opacity = 0;  // 0..255

  // The opacity scaled by the texel's alpha widened to 8 bits.
  std::uint32_t Weight(typename SrcT::Word w) const {
    if constexpr (SrcT::kAlphaBits == 4) {
      return g_MulTable[SrcT::Alpha4(w) << 4][opacity];
    } else if constexpr (SrcT::kAlphaBits == 8) {
      return g_MulTable[SrcT::Alpha8(w)][opacity];
    } else {
      return opacity;
    }
  }

  void operator()(std::uint8_t* d, typename SrcT::Word w) const {
    if (SrcT::IsKey(w, key)) return;
    const std::uint32_t weight = Weight(w);
    const typename DstT::Word pixel = DstT::Load(d);
    if constexpr (DstT::kBytes == 2) {
      if constexpr (std::is_same_v<DstT, SrcT>) {
        if (w == pixel) return;
      }
      DstT::Store(d, MixLevel16<typename DstT::Colour16>(pixel, static_cast<std::uint16_t>(SrcT::ColourWord(w)),
                                                         weight >> 4));
    } else if constexpr (DstT::kAlphaBits == 4) {
      const Rgba s = SrcT::Decode(w);
      const Rgba c = DstT::Decode(pixel);
      const Rgba mixed{MixByteWeighted(c.r, s.r, weight), MixByteWeighted(c.g, s.g, weight),
                       MixByteWeighted(c.b, s.b, weight)};
      DstT::Store(d, (DstT::Encode(mixed) & 0xFFFFu) | (pixel & 0xFFFF0000u));
    } else {
      const Rgba s = SrcT::Decode(w);
      Rgba c = DstT::Decode(pixel);
      c.r = MixByteToward(c.r, s.r, weight);
      c.g = MixByteToward(c.g, s.g, weight);
      c.b = MixByteToward(c.b, s.b, weight);
      c.a = 255;
      DstT::Store(d, DstT::Encode(c));
    }
  }
};

// Applies a texel rule to every pixel of one span: the pixel step of the
// scan conversion for one (destination, source) pair. The accumulators move
// on for every pixel, whatever the rule did with it.
template <class DstT, class SrcT, class Rule>
struct TexelSpanStep {
  const PixelBuffer& dst;
  const PixelBuffer& src;
  Rule rule;

  void operator()(const PolygonSpan& s) const {
    std::uint8_t* d = PixelAt<DstT>(dst, s.start, s.row);
    const std::uint8_t* base = PixelAt<SrcT>(src, s.texelU, s.texelV);
    const std::intptr_t pitch = src.pitch;
    std::int64_t u = s.uAcc, v = s.vAcc;
    if (s.dv == 0) {
      // Rows parallel to the texture's rows read one source row.
      const std::uint8_t* row = base + static_cast<std::intptr_t>(WholeOf(v)) * pitch;
      for (std::int32_t x = s.start; x <= s.end; ++x, d += DstT::kBytes, u += s.du) {
        rule(d, SrcT::Load(row + static_cast<std::intptr_t>(WholeOf(u)) * SrcT::kBytes));
      }
      return;
    }
    for (std::int32_t x = s.start; x <= s.end; ++x, d += DstT::kBytes, u += s.du, v += s.dv) {
      rule(d, SrcT::Load(base + static_cast<std::intptr_t>(WholeOf(v)) * pitch +
                         static_cast<std::intptr_t>(WholeOf(u)) * SrcT::kBytes));
    }
  }
};

}  // namespace blit
