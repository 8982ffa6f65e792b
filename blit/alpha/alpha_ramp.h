// The alpha ramp: the alpha of every pixel of an alpha-format destination set
// from a mask source, whose blue channel (as an 8-bit level) is mapped
// through a 256-entry ramp. The colour stays. BlitArgs::values: low, high,
// alpha at low, alpha at high. Placement, clipping and stretching are those
// of the copy. Pairs: a 4-bit-alpha destination from its 16-bit colour
// format or from itself (alpha = ramp >> 4); an 8-bit-alpha destination from
// a 24-bit, padded or 8-bit-alpha source of its channel order (alpha = ramp).
// Every other pair draws nothing; the answer is always 0.
#pragma once

#include <array>
#include <cstdint>

#include "blit/core/operations.h"

namespace blit {

using AlphaRamp = std::array<std::uint8_t, 256>;

// Entries 0 .. low take alphaLow; entries low + 1 .. high - 1 the straight
// line from alphaLow to alphaHigh (truncated toward zero, clamped to
// 0..255); entries high .. 255 (high below 0 counting as 0) take alphaHigh.
// Later rules win, so high <= low makes a step at high. Any ints are taken.
AlphaRamp BuildAlphaRamp(std::int32_t low, std::int32_t high, std::int32_t alphaLow, std::int32_t alphaHigh);

int AlphaRampBlt(const BlitArgs& args);

}  // namespace blit
