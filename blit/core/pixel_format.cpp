#include "blit/core/pixel_format.h"

#include "blit/core/pixel_traits.h"

const char* PixelFormatName(std::int32_t f) {
  switch (f) {
    case PF_NONE: return "NONE";
    case PF_PAL8: return "PAL8";
    case PF_RGB565: return "RGB565";
    case PF_RGB555: return "RGB555";
    case PF_RGB888: return "RGB888";
    case PF_BGR888: return "BGR888";
    case PF_XRGB8888: return "XRGB8888";
    case PF_XBGR8888: return "XBGR8888";
    case PF_RGB565A4: return "RGB565A4";
    case PF_RGB555A4: return "RGB555A4";
    case PF_ARGB8888: return "ARGB8888";
    case PF_ABGR8888: return "ABGR8888";
    default: return "UNRECOGNISED";
  }
}

std::int32_t ColorToNative(std::int32_t format, ColorRef color) {
  if (color == kNoColor) return -1;
  if (format == PF_PAL8) return static_cast<std::int32_t>(color);
  std::int32_t native = -1;
  const blit::Rgba rgb{static_cast<std::uint8_t>(color), static_cast<std::uint8_t>(color >> 8),
                       static_cast<std::uint8_t>(color >> 16), 0};
  blit::VisitColourFormat(format, [&](auto traits) {
    native = static_cast<std::int32_t>(decltype(traits)::Encode(rgb));
  });
  return native;
}

ColorRef NativeToColor(std::int32_t format, std::uint32_t native) {
  ColorRef color = 0;
  blit::VisitColourFormat(format, [&](auto traits) {
    using T = decltype(traits);
    const blit::Rgba c = T::Decode(static_cast<typename T::Word>(native));
    color = MakeColorRef(c.r, c.g, c.b);
  });
  return color;
}
