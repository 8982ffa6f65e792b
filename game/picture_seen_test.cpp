/*
 * Checks the brightness and area limits of the picture rule by drawing one centred patch on a
 * black frame through the colour callback, with no real image.
 */
#include "game/picture_seen.h"

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 800, kHeight = 600;

// A black frame with a lit patch of width x height points in its middle, of
// the colour `lit`.
bool Seen(int width, int height, std::uint32_t lit) {
  const int left = (kWidth - width) / 2, top = (kHeight - height) / 2;
  return PlayerSeesPicture(kWidth, kHeight, [&](int x, int y) {
    return x >= left && x < left + width && y >= top && y < top + height ? lit : 0u;
  });
}

TEST(PictureSeen, ABrightnessAPersonNoticesOverARealPartOfTheFrame) {
  // The sizes fall on both sides of the 300 lit points needed: the 100 x 100 logo covers 25 x 25 =
  // 625 grid points, the 40 x 46 patch only 10 x 12 = 120.
  const struct {
    const char* name;
    int width, height;
    std::uint32_t colour;
    bool seen;
  } cases[] = {
      {"a black frame", kWidth, kHeight, 0x000000, false},
      {"a picture fading in, at 5 of 255", kWidth, kHeight, 0x050302, false},
      {"the whole frame at 31 of 255", kWidth, kHeight, 0x1F1F1F, false},
      {"the whole frame at 32 of 255 in one channel", kWidth, kHeight, 0x000020, true},
      {"a logo of 100 x 100 at 32 of 255", 100, 100, 0x201A08, true},
      {"a pointer's patch at full brightness", 40, 46, 0xFFFFFF, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Seen(c.width, c.height, c.colour), c.seen) << c.name;
}

}  // namespace
