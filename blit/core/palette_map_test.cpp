/*
 * Checks the nearest-entry search, its tie rule and the empty palette through the global map,
 * which each test fills for itself first.
 */
#include "blit/core/palette_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PaletteMap, PicksTheFirstNearestEntry) {
  const std::vector<PaletteEntry> palette = {{0, 0, 0}, {255, 0, 0}, {0, 0, 0}, {8, 8, 8}, {248, 248, 248}};
  BuildPaletteMap(palette);
  EXPECT_EQ(g_PaletteMap555[0], 0);                        // black: entry 0, not its twin
  EXPECT_EQ(g_PaletteMap555[(1 << 10) | (1 << 5) | 1], 3);  // (8, 8, 8)
  EXPECT_EQ(g_PaletteMap555[31 << 10], 1);                  // red
  // Full white expands to 31 * 8 = 248 per channel, so entry 4 matches at distance 0.
  EXPECT_EQ(g_PaletteMap555[0x7FFF], 4);
}

TEST(PaletteMap, EmptyPaletteLeavesTheMap) {
  const std::vector<PaletteEntry> palette = {{255, 255, 255}};
  BuildPaletteMap(palette);
  BuildPaletteMap({});
  EXPECT_EQ(g_PaletteMap555[0], 0);
  EXPECT_EQ(g_PaletteMap555[0x7FFF], 0);
}

}  // namespace
