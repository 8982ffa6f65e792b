/*
 * Converts colours in both directions by letting the visitor pick the format's traits type, which
 * encodes or decodes; the result set beforehand stands when the visitor picks none.
 */
#include "blit/core/colour_convert.h"

#include "blit/core/pixel_traits.h"

std::int32_t ColorToNative(std::int32_t format, ColorRef color) {
  if (color == kNoColor) return -1;
  // Answered before the visitor, since a palette index has no red, green and blue to encode.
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
