// Mixing two pixels at a weight, for every blitter family that needs it (the
// blends, the weighted blends, the polygons), all through the blend tables
// (BuildBlendTables must have run): 16-bit colours mixed at one of 16 levels,
// bytes moved toward a texel's by a weight, bytes mixed as a weighted sum, and
// the keyed blend of a 4-bit-alpha pixel onto its 16-bit companion.
#pragma once

#include <cstdint>
#include <type_traits>

#include "blit/core/blend_tables.h"
#include "blit/core/pixel_traits.h"

namespace blit {

// The colour words d and s of one layout mixed at level 0..15 (15 gives s):
// each scaled by its level and the two added, which never carries between
// channels. An RGB555 result has bit 15 clear.
template <class Layout>
inline std::uint16_t MixLevel16(std::uint16_t d, std::uint16_t s, std::uint32_t level) {
  const auto& table = LevelTable<Layout>();
  return static_cast<std::uint16_t>(table[15 - level][d] + table[level][s]);
}

// d moved toward s by weight / 255 (truncated toward d): 255 gives s, 0 keeps d.
inline std::uint8_t MixByteToward(std::uint8_t d, std::uint8_t s, std::uint32_t weight) {
  return static_cast<std::uint8_t>(d + MulSigned(weight, static_cast<std::int32_t>(s) - d));
}

// floor(s * weight / 255) + floor(d * (255 - weight) / 255); never above 255.
inline std::uint8_t MixByteWeighted(std::uint8_t d, std::uint8_t s, std::uint32_t weight) {
  return static_cast<std::uint8_t>(g_MulTable[weight][s] + g_MulInvTable[weight][d]);
}

// The level at which a texel with 4-bit alpha (0..15) is mixed when a
// constant opacity (0..255) scales it: opacity 255 with alpha 15 gives 15.
inline std::uint32_t OpacityLevel(std::uint32_t opacity, std::uint32_t alpha4) {
  return g_MulTable[opacity & 0xFF][(alpha4 & 15) << 4] >> 4;
}

// The arguments of BlendPixel565A4Keyed: the key as a 4-bit-alpha pixel (only
// its 16-bit colour is compared) and the constant opacity 0..255.
struct BlendKeyedParams {
  std::uint32_t key = 0;
  std::int32_t opacity = 0;
};

// A 4-bit-alpha pixel (4 bytes at src) onto its 16-bit companion (2 bytes at
// dst): nothing when its colour is the key's; otherwise mixed at the level
// its alpha and the opacity give. There is no skip for equal colours.
template <class Layout>
inline void BlendPixelA4Keyed(const BlendKeyedParams& params, std::uint8_t* dst, const std::uint8_t* src) {
  constexpr bool k565 = std::is_same_v<Layout, Layout565>;
  using Src = std::conditional_t<k565, Rgb565A4, Rgb555A4>;
  using Dst = std::conditional_t<k565, Rgb565, Rgb555>;
  const std::uint32_t texel = Src::Load(src);
  if (Src::IsKey(texel, params.key)) return;
  const std::uint32_t level = OpacityLevel(static_cast<std::uint32_t>(params.opacity), Src::Alpha4(texel));
  Dst::Store(dst, MixLevel16<Layout>(Dst::Load(dst), static_cast<std::uint16_t>(Src::ColourWord(texel)), level));
}

inline void BlendPixel565A4Keyed(const BlendKeyedParams& params, std::uint8_t* dst, const std::uint8_t* src) {
  BlendPixelA4Keyed<Layout565>(params, dst, src);
}

}  // namespace blit
