/*
 * BuildBlendTables fills the 8-bit weight tables row by row, then the 16-bit level tables, where
 * ScaleColour16 takes a pixel apart and reassembles it for each entry. Until it has run the tables
 * hold only zeros, so it must come before any reader.
 */
#include "blit/core/blend_tables.h"

#include "blit/core/pixel_traits.h"

std::uint8_t g_MulTable[256][256];
std::uint8_t g_MulInvTable[256][256];
std::int8_t g_MulSignedTable[256][512];
std::uint16_t g_Level565Table[16][65536];
std::uint16_t g_Level555Table[16][65536];

namespace {

// Each channel of the colour word scaled by level / 15 and floored.
template <class L>
std::uint16_t ScaleColour16(std::uint32_t p, std::uint32_t level) {
  auto channel = [&](int shift, int bits) {
    const std::uint32_t v = (p >> shift) & ((1u << bits) - 1);
    // Multiplying before dividing keeps the precision: 31 at level 7 gives 217 / 15 = 14, whereas
    // 7 / 15 on its own would already be 0.
    return (v * level / 15) << shift;
  };
  return static_cast<std::uint16_t>(channel(L::kRedShift, L::kRedBits) |
                                    channel(L::kGreenShift, L::kGreenBits) | channel(0, L::kBlueBits));
}

}  // namespace

void BuildBlendTables() {
  for (int a = 0; a < 256; ++a) {
    for (int c = 0; c < 256; ++c) {
      g_MulTable[a][c] = static_cast<std::uint8_t>(a * c / 255);
      g_MulInvTable[a][c] = static_cast<std::uint8_t>(c * (255 - a) / 255);
    }
    // Results outside -128..127 wrap to a byte: a = 255, d = -255 stores 1, and 255 + 1 is 0 mod
    // 256.
    for (int d = -255; d <= 255; ++d) {
      // C++ division truncates toward zero, as the table wants.
      g_MulSignedTable[a][d + 255] = static_cast<std::int8_t>(a * d / 255);
    }
    g_MulSignedTable[a][511] = 0;
  }
  for (std::uint32_t level = 0; level < 16; ++level) {
    for (std::uint32_t p = 0; p < 65536; ++p) {
      g_Level565Table[level][p] = ScaleColour16<blit::Layout565>(p, level);
      g_Level555Table[level][p] = ScaleColour16<blit::Layout555>(p, level);
    }
  }
}
