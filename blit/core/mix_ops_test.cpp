/*
 * Checks the keyed blend and the byte mixes against fixed expected values. The blend cases go one
 * pixel at a time through a helper that lays out texel and destination as bytes, low byte first,
 * and reads the result back the same way. All the mixes read the blend tables, so the fixture
 * builds them before its first test.
 */
#include "blit/core/mix_ops.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

class MixOps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildBlendTables(); }
};

std::uint16_t Rgb565(int r, int g, int b) { return static_cast<std::uint16_t>(r << 11 | g << 5 | b); }

// An RGB565A4 texel (colour word, alpha byte, a byte 3 that carries nothing)
// over an RGB565 pixel; the pixel afterwards.
std::uint16_t Blend565A4Keyed(std::uint16_t pixel, std::uint16_t colour, int alpha, int opacity,
                              std::uint16_t keyColour = 0x0841) {
  const std::uint8_t texel[4] = {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
                                 static_cast<std::uint8_t>(alpha), 0xEE};
  std::uint8_t dst[2] = {static_cast<std::uint8_t>(pixel), static_cast<std::uint8_t>(pixel >> 8)};
  // The key's alpha bits are 15 while the skipped case has alpha 3, so that case also shows that
  // only the colour is compared.
  blit::BlendPixel565A4Keyed(blit::BlendKeyedParams{0x000F0000u | keyColour, opacity}, dst, texel);
  return static_cast<std::uint16_t>(dst[0] | dst[1] << 8);
}

TEST_F(MixOps, BlendPixel565A4Keyed) {
  const std::uint16_t white = Rgb565(31, 63, 31), black = 0;
  struct Case {
    const char* what;
    std::uint16_t pixel, colour;
    int alpha, opacity;
    std::uint16_t want;
  };
  // With alpha 15 the level is floor(240 * opacity / 255) >> 4: opacity 128 gives 120 and level 7,
  // 16 gives 15 and level 0, 17 gives 16 and level 1. White over white darkens at level 7 because
  // both shares are floored: 31 * 8 / 15 = 16 and 31 * 7 / 15 = 14 make 30.
  const Case cases[] = {
      {"alpha 15 at full opacity copies", white, Rgb565(3, 4, 5), 15, 255, Rgb565(3, 4, 5)},
      {"alpha 0 changes nothing", white, Rgb565(3, 4, 5), 0, 255, white},
      {"opacity 0 changes nothing", white, Rgb565(3, 4, 5), 15, 0, white},
      {"level 7 of black over white", white, black, 15, 128, Rgb565(16, 33, 16)},
      {"equal colours are blended too", white, white, 15, 128, Rgb565(30, 62, 30)},
      {"opacity 16 with alpha 15 is level 0", black, white, 15, 16, black},
      {"opacity 17 with alpha 15 is level 1", black, white, 15, 17, Rgb565(2, 4, 2)},
      {"the key colour is skipped whatever the alpha", black, 0x0841, 3, 255, black},
  };
  for (const Case& c : cases) EXPECT_EQ(Blend565A4Keyed(c.pixel, c.colour, c.alpha, c.opacity), c.want) << c.what;
}

TEST_F(MixOps, ByteMixes) {
  EXPECT_EQ(blit::MixByteToward(255, 0, 128), 127);
  EXPECT_EQ(blit::MixByteToward(0, 255, 128), 128);
  // The step is cut toward 0 when moving down as well: -100 * 128 / 255 = -50.2 becomes -50.
  EXPECT_EQ(blit::MixByteToward(200, 100, 128), 150);
  EXPECT_EQ(blit::MixByteToward(17, 230, 255), 230);
  EXPECT_EQ(blit::MixByteToward(17, 230, 0), 17);
  EXPECT_EQ(blit::MixByteWeighted(0, 248, 128), 124);
  EXPECT_EQ(blit::MixByteWeighted(248, 0, 240), 14);
  // 100 * 77 / 255 gives 30 and 100 * 178 / 255 gives 69, so equal inputs can lose 1.
  EXPECT_EQ(blit::MixByteWeighted(100, 100, 77), 99);  // both halves floored
}

}  // namespace
