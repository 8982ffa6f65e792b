// What every blit of the 32-bit image family makes of a destination pixel D
// and a source pixel S (0xAARRGGBB words), and the row forms that draw whole
// unscaled rows several pixels at a time where they give the same results.
//
// The family has two variants that differ only in a few formulas: the plain
// one keeps the alpha byte of Add and Sub modulo 256 and weighs the
// destination of SrcAlpha by 255 - alpha, while the MMX-level one saturates
// that byte and weighs the destination by 256 minus the source's weight.
// Both are computed in ordinary C++ (and SSE2 where it is bit-exact).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "blit/core/channel_ops.h"
#include "display/blit32.h"

namespace blit32 {

inline constexpr std::uint32_t kColours = 0x00FFFFFFu;
inline constexpr std::uint32_t kAlpha = 0xFF000000u;

inline constexpr std::uint32_t Byte(std::uint32_t p, int i) { return (p >> (8 * i)) & 0xFF; }

// Each colour byte min(255, floor(S * ws / 256) + floor(D * wd / 256)) with
// its own weights (0..256) per channel, blue first; the alpha byte 0.
inline std::uint32_t WeighColours(std::uint32_t d, std::uint32_t s, const std::uint32_t ws[3],
                                  const std::uint32_t wd[3]) {
  std::uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t c = ((Byte(s, i) * ws[i]) >> 8) + ((Byte(d, i) * wd[i]) >> 8);
    out |= std::min<std::uint32_t>(c, 255) << (8 * i);
  }
  return out;
}

// The weight of S in SrcAlpha: its alpha, with 255 counting as 256.
inline constexpr std::uint32_t SourceAlphaWeight(std::uint32_t alpha) { return alpha == 255 ? 256 : alpha; }

struct PlainPolicy {
  static constexpr std::uint32_t Add(std::uint32_t d, std::uint32_t s) { return blit::AddSatBytes(d, s); }
  static constexpr std::uint32_t Sub(std::uint32_t d, std::uint32_t s) { return blit::SubSatBytes(d, s); }
  static constexpr std::uint32_t DestinationAlphaWeight(std::uint32_t alpha) {
    return alpha == 0 ? 256 : 255 - alpha;
  }
};

struct MmxPolicy {
  static constexpr std::uint32_t Add(std::uint32_t d, std::uint32_t s) {
    const std::uint32_t alpha = std::min<std::uint32_t>(255, (d >> 24) + (s >> 24));
    return (blit::AddSatBytes(d, s) & kColours) | alpha << 24;
  }
  static constexpr std::uint32_t Sub(std::uint32_t d, std::uint32_t s) {
    const std::uint32_t da = d >> 24, sa = s >> 24;
    return (blit::SubSatBytes(d, s) & kColours) | (da > sa ? da - sa : 0) << 24;
  }
  static constexpr std::uint32_t DestinationAlphaWeight(std::uint32_t alpha) {
    return 256 - SourceAlphaWeight(alpha);
  }
};

// --- the operations: D' = op(D, S) -------------------------------------------

struct CopyOp {
  std::uint32_t operator()(std::uint32_t, std::uint32_t s) const { return s; }
  void Row(std::uint32_t* d, const std::uint32_t* s, std::int32_t n) const {
    std::memmove(d, s, static_cast<std::size_t>(n) * 4);
  }
};

struct AverageOp {
  std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const {
    return (s & d) + (((s ^ d) >> 1) & 0x7F7F7Fu);
  }
};

// The weight words: 0x00RRGGBB, one weight 0..255 per colour.
struct WeightOp {
  std::uint32_t ws[3];
  std::uint32_t wd[3];
  WeightOp(std::uint32_t dstWeights, std::uint32_t srcWeights)
      : ws{Byte(srcWeights, 0), Byte(srcWeights, 1), Byte(srcWeights, 2)},
        wd{Byte(dstWeights, 0), Byte(dstWeights, 1), Byte(dstWeights, 2)} {}
  std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const { return WeighColours(d, s, ws, wd); }
  void Row(std::uint32_t* d, const std::uint32_t* s, std::int32_t n) const;
};

template <class Policy>
struct AddOp {
  std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const { return Policy::Add(d, s); }
};

template <class Policy>
struct SubOp {
  std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const { return Policy::Sub(d, s); }
};

struct CopyNoAlphaOp {
  std::uint32_t operator()(std::uint32_t, std::uint32_t s) const { return s & kColours; }
};

template <class Policy>
struct SrcAlphaOp {
  std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const {
    const std::uint32_t a = s >> 24;
    const std::uint32_t ws = SourceAlphaWeight(a), wd = Policy::DestinationAlphaWeight(a);
    const std::uint32_t sw[3] = {ws, ws, ws}, dw[3] = {wd, wd, wd};
    return WeighColours(d, s, sw, dw);
  }
  void Row(std::uint32_t* d, const std::uint32_t* s, std::int32_t n) const;
};

// The factors of every source alpha, built at each call from the weight
// words: A' = alpha (255 counting as 256), per colour sf = A' * ws / 256 and
// df = 255 - A' * (255 - wd) / 256, each rounded down.
struct SrcAlphaWeightedOp {
  std::array<std::array<std::uint32_t, 3>, 256> sf;
  std::array<std::array<std::uint32_t, 3>, 256> df;
  SrcAlphaWeightedOp(std::uint32_t dstWeights, std::uint32_t srcWeights) {
    for (int c = 0; c < 3; ++c) {
      const std::uint32_t ws = Byte(srcWeights, c), wdInverse = 255 - Byte(dstWeights, c);
      // Running sums: entry i holds i times the weight.
      std::uint32_t s = 0, t = 0;
      for (std::uint32_t a = 0; a < 255; ++a, s += ws, t += wdInverse) {
        sf[a][c] = s >> 8;
        df[a][c] = 255 - (t >> 8);
      }
      sf[255][c] = (256 * ws) >> 8;
      df[255][c] = 255 - ((256 * wdInverse) >> 8);
    }
  }
  std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const {
    const std::uint32_t a = s >> 24;
    return WeighColours(d, s, sf[a].data(), df[a].data());
  }
};

struct CopyKeepAlphaOp {
  std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const { return (s & kColours) | (d & kAlpha); }
};

// --- row forms ---------------------------------------------------------------

#if defined(__SSE2__)
namespace lanes {

// Four pixels' colours weighed as WeighColours does, with 16-bit weights
// (0..256) per byte lane: wsLo/wdLo for pixels 0-1, wsHi/wdHi for 2-3. The
// alpha bytes come out 0.
inline __m128i Weigh(__m128i d, __m128i s, __m128i wsLo, __m128i wdLo, __m128i wsHi, __m128i wdHi) {
  const __m128i zero = _mm_setzero_si128();
  auto half = [&](__m128i dh, __m128i sh, __m128i ws, __m128i wd) {
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sh, ws), 8), _mm_srli_epi16(_mm_mullo_epi16(dh, wd), 8));
  };
  const __m128i lo = half(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), wsLo, wdLo);
  const __m128i hi = half(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), wsHi, wdHi);
  return _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(static_cast<int>(kColours)));
}

inline __m128i Load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(std::uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

}  // namespace lanes

inline void WeightOp::Row(std::uint32_t* d, const std::uint32_t* s, std::int32_t n) const {
  const __m128i ws = _mm_setr_epi16(static_cast<short>(this->ws[0]), static_cast<short>(this->ws[1]),
                                    static_cast<short>(this->ws[2]), 0, static_cast<short>(this->ws[0]),
                                    static_cast<short>(this->ws[1]), static_cast<short>(this->ws[2]), 0);
  const __m128i wd = _mm_setr_epi16(static_cast<short>(this->wd[0]), static_cast<short>(this->wd[1]),
                                    static_cast<short>(this->wd[2]), 0, static_cast<short>(this->wd[0]),
                                    static_cast<short>(this->wd[1]), static_cast<short>(this->wd[2]), 0);
  std::int32_t i = 0;
  for (; i + 4 <= n; i += 4) lanes::Store(d + i, lanes::Weigh(lanes::Load(d + i), lanes::Load(s + i), ws, wd, ws, wd));
  for (; i < n; ++i) d[i] = (*this)(d[i], s[i]);
}

template <class Policy>
void SrcAlphaOp<Policy>::Row(std::uint32_t* d, const std::uint32_t* s, std::int32_t n) const {
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(255);
  const __m128i whole = _mm_set1_epi16(256);
  // Each pixel's alpha spread over its four 16-bit lanes, then its weights.
  auto weights = [&](__m128i words, __m128i* ws, __m128i* wd) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(words, 0xFF), 0xFF);
    *ws = _mm_sub_epi16(a, _mm_cmpeq_epi16(a, full));  // 255 counts as 256
    if constexpr (std::is_same_v<Policy, MmxPolicy>) {
      *wd = _mm_sub_epi16(whole, *ws);
    } else {
      *wd = _mm_sub_epi16(_mm_sub_epi16(full, a), _mm_cmpeq_epi16(a, zero));  // 0 counts as 256
    }
  };
  std::int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sp = lanes::Load(s + i);
    __m128i wsLo, wdLo, wsHi, wdHi;
    weights(_mm_unpacklo_epi8(sp, zero), &wsLo, &wdLo);
    weights(_mm_unpackhi_epi8(sp, zero), &wsHi, &wdHi);
    lanes::Store(d + i, lanes::Weigh(lanes::Load(d + i), sp, wsLo, wdLo, wsHi, wdHi));
  }
  for (; i < n; ++i) d[i] = (*this)(d[i], s[i]);
}
#else
inline void WeightOp::Row(std::uint32_t* d, const std::uint32_t* s, std::int32_t n) const {
  for (std::int32_t i = 0; i < n; ++i) d[i] = (*this)(d[i], s[i]);
}
template <class Policy>
void SrcAlphaOp<Policy>::Row(std::uint32_t* d, const std::uint32_t* s, std::int32_t n) const {
  for (std::int32_t i = 0; i < n; ++i) d[i] = (*this)(d[i], s[i]);
}
#endif

// Whether an operation draws unscaled rows with its own row form.
template <class Op>
concept HasRowForm = requires(const Op& op, std::uint32_t* d, const std::uint32_t* s) { op.Row(d, s, 1); };


// Draws a set-up with op; keyed, source pixels equal to the key (as whole
// words) leave their destination pixel. Unscaled rows go through the
// operation's row form when it has one.
template <bool Mirrored, bool Keyed, class Op>
void DrawBlit32(const Blit32Setup& s, const PixelBuffer& dst, const PixelBuffer& src, std::uint32_t key,
                const Op& op) {
  if constexpr (!Mirrored && !Keyed && HasRowForm<Op>) {
    if (s.unscaled) {
      for (std::int32_t row = 0; row < s.dst.Height(); ++row) {
        op.Row(PixelAt(dst, s.dst.left, s.dst.top + row), PixelAt(src, s.src.left, s.src.top + row),
               s.dst.Width());
      }
      return;
    }
  }
  WalkBlit32<Mirrored>(s, dst, src, [&](std::uint32_t* d, const std::uint32_t* p) {
    const std::uint32_t v = *p;
    if (Keyed && v == key) return;
    *d = op(*d, v);
  });
}

}  // namespace blit32
