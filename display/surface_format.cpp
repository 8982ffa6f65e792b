/*
 * Matches a surface's bit count and three colour masks against a fixed table and answers that
 * entry's format, or a code when there is none to name.
 */
#include "display/surface_format.h"

#include "blit/core/pixel_format.h"

namespace {

struct MaskRule {
  std::int32_t bitCount;
  std::uint32_t red, green, blue;
  PixelFormat format;
};

constexpr MaskRule kRules[] = {
    {16, 0xF800, 0x07E0, 0x001F, PF_RGB565},       {16, 0x7C00, 0x03E0, 0x001F, PF_RGB555},
    {24, 0xFF0000, 0x00FF00, 0x0000FF, PF_RGB888}, {24, 0x0000FF, 0x00FF00, 0xFF0000, PF_BGR888},
    {32, 0xFF0000, 0x00FF00, 0x0000FF, PF_XRGB8888}, {32, 0x0000FF, 0x00FF00, 0xFF0000, PF_XBGR8888},
};

}  // namespace

std::int32_t GetSurfacePixelFormat(const SurfaceFormatDescription* d) {
  if (d == nullptr) return PF_NO_SURFACE;
  if (!d->valid) return PF_UNRECOGNISED;
  // Comes before the table because 8-bit pixels are palette indices: their masks are ignored, so
  // {8, 1, 2, 3} still gives PF_PAL8.
  if (d->bitCount == 8) return PF_PAL8;
  for (const MaskRule& rule : kRules) {
    if (rule.bitCount == d->bitCount && rule.red == d->redMask && rule.green == d->greenMask &&
        rule.blue == d->blueMask) {
      return rule.format;
    }
  }
  return PF_UNRECOGNISED;
}
