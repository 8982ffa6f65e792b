/*
 * Fills the shared lookup table by searching the palette once for each of the 32768 colours.
 */
#include "blit/core/palette_map.h"

#include <cstdlib>

std::uint8_t g_PaletteMap555[32768];

void BuildPaletteMap(std::span<const PaletteEntry> palette) {
  if (palette.empty()) return;
  for (int value = 0; value < 32768; ++value) {
    const int r = (value >> 10 & 31) * 8, g = (value >> 5 & 31) * 8, b = (value & 31) * 8;
    int best = 0;
    int bestDistance = 1 << 30;
    // Entries past 255 are ignored because the map holds each index in one byte.
    for (std::size_t i = 0; i < palette.size() && i < 256; ++i) {
      const int distance = std::abs(r - palette[i].red) + std::abs(g - palette[i].green) +
                           std::abs(b - palette[i].blue);
      // The strict comparison keeps the lowest index on a tie.
      if (distance < bestDistance) {
        bestDistance = distance;
        best = static_cast<int>(i);
      }
    }
    g_PaletteMap555[value] = static_cast<std::uint8_t>(best);
  }
}
