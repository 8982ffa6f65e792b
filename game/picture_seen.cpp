/*
 * Samples a frame on a coarse grid and compares the share of lit points with a threshold.
 */
#include "game/picture_seen.h"

#include <algorithm>

namespace {
constexpr int kGridStep = 4;
}  // namespace

bool PlayerSeesPicture(int width, int height, const std::function<std::uint32_t(int x, int y)>& xrgbAt) {
  long points = 0, lit = 0;
  for (int y = kGridStep / 2; y < height; y += kGridStep) {
    for (int x = kGridStep / 2; x < width; x += kGridStep) {
      const std::uint32_t c = xrgbAt(x, y);
      const int brightest = static_cast<int>(std::max({c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF}));
      ++points;
      if (brightest >= kNoticedBrightness) ++lit;
    }
  }
  // Multiplying avoids rounding: 800 x 600 gives 200 x 150 = 30000 points, so 300 must be lit.
  return points > 0 && lit * 100 >= points * kNoticedSharePercent;
}
