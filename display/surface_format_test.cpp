/*
 * Runs hand-written descriptions, one for each table rule plus some that must be refused, through
 * the lookup and compares the answers.
 */
#include "display/surface_format.h"

#include <gtest/gtest.h>

#include "blit/core/pixel_format.h"

namespace {

TEST(GetSurfacePixelFormat, ReadsBitCountAndMasks) {
  struct Case {
    SurfaceFormatDescription description;
    std::int32_t format;
  };
  // The refused ones fail in different ways: 4-4-4 masks at 16 bits, 10-bit channels at 32, and
  // good masks under a false `valid`.
  const Case cases[] = {
      {{true, 8, 1, 2, 3}, PF_PAL8},
      {{true, 16, 0xF800, 0x07E0, 0x001F}, PF_RGB565},
      {{true, 16, 0x7C00, 0x03E0, 0x001F}, PF_RGB555},
      {{true, 16, 0x0F00, 0x00F0, 0x000F}, PF_UNRECOGNISED},
      {{true, 24, 0xFF0000, 0xFF00, 0xFF}, PF_RGB888},
      {{true, 24, 0xFF, 0xFF00, 0xFF0000}, PF_BGR888},
      {{true, 32, 0xFF0000, 0xFF00, 0xFF}, PF_XRGB8888},
      {{true, 32, 0xFF, 0xFF00, 0xFF0000}, PF_XBGR8888},
      {{true, 32, 0x3FF00000, 0xFFC00, 0x3FF}, PF_UNRECOGNISED},
      {{false, 32, 0xFF0000, 0xFF00, 0xFF}, PF_UNRECOGNISED},
  };
  for (const Case& c : cases) EXPECT_EQ(GetSurfacePixelFormat(&c.description), c.format);
  EXPECT_EQ(GetSurfacePixelFormat(nullptr), -1);
}

}  // namespace
