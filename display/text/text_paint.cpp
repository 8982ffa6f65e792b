/*
 * Writes glyphs and boxes pixel by pixel into a drawing context. Both entry points follow the same
 * path: reject a context without valid pixels, cut the rectangle with Clipped, then let WithTraits
 * pick the pixel format and run the matching template. The format is thus decided once per call,
 * not once per pixel.
 */
#include "display/text/text_paint.h"

#include <algorithm>

#include "blit/core/pixel_traits.h"

namespace {

// The part of the rectangle inside the clip, which is itself inside the bitmap.
Rect Clipped(const CDrawContext& dc, Rect r) {
  // Rectangles that do not overlap come out with left beyond right or top beyond bottom, so
  // callers test IsEmpty before painting.
  const Rect& c = dc.clip;
  const Rect& b = dc.pixels.clip;
  r.left = std::max({r.left, c.left, b.left});
  r.top = std::max({r.top, c.top, b.top});
  r.right = std::min({r.right, c.right, b.right});
  r.bottom = std::min({r.bottom, c.bottom, b.bottom});
  return r;
}

template <class T>
void PaintGlyphIn(const CDrawContext& dc, const Rect& r, int x, int y, const os::GlyphImage& glyph, ColorRef color) {
  // A ColorRef keeps red in its low byte, then green, then blue.
  const blit::Rgba ink{static_cast<std::uint8_t>(color), static_cast<std::uint8_t>(color >> 8),
                       static_cast<std::uint8_t>(color >> 16), 255};
  for (int py = r.top; py < r.bottom; ++py) {
    std::uint8_t* row = dc.pixels.Row(py);
    for (int px = r.left; px < r.right; ++px) {
      // x and y are the glyph's uncut corner, so a glyph clipped on the left or top starts at the
      // right column and row of its image.
      const unsigned a = glyph.At(px - x, py - y);
      if (a == 0) continue;
      std::uint8_t* p = row + static_cast<std::ptrdiff_t>(px) * T::kBytes;
      if constexpr (T::kFormat == PF_PAL8) {
        // Palette indices cannot be blended, so coverage is a yes or no here, and the colour's low
        // bits are stored as the index.
        if (a >= 128) T::Store(p, static_cast<typename T::Word>(color));
      } else {
        blit::Rgba out = T::Decode(T::Load(p));
        if (a == 255) {
          out.r = ink.r, out.g = ink.g, out.b = ink.b;
        } else {
          auto mix = [a](unsigned under, unsigned over) {
            // Adding 127 rounds to the nearest value: 100 over 200 at coverage 64 gives 44727 /
            // 255 = 175.
            return static_cast<std::uint8_t>((under * (255 - a) + over * a + 127) / 255);
          };
          out.r = mix(out.r, ink.r), out.g = mix(out.g, ink.g), out.b = mix(out.b, ink.b);
        }
        T::Store(p, T::Encode(out));
      }
    }
  }
}

template <class T>
void PaintBoxIn(const CDrawContext& dc, const Rect& r, ColorRef color) {
  for (int py = r.top; py < r.bottom; ++py) {
    std::uint8_t* row = dc.pixels.Row(py);
    for (int px = r.left; px < r.right; ++px) {
      std::uint8_t* p = row + static_cast<std::ptrdiff_t>(px) * T::kBytes;
      if constexpr (T::kFormat == PF_PAL8) {
        T::Store(p, static_cast<typename T::Word>(color));
      } else {
        // The pixel is loaded although its colour is replaced, because the fourth component is
        // kept as it was.
        blit::Rgba out = T::Decode(T::Load(p));
        out.r = static_cast<std::uint8_t>(color), out.g = static_cast<std::uint8_t>(color >> 8),
        out.b = static_cast<std::uint8_t>(color >> 16);
        T::Store(p, T::Encode(out));
      }
    }
  }
}

// Calls f with the traits of the context's format; nothing for a format
// without pixels.
template <class F>
void WithTraits(std::int32_t format, F&& f) {
  // Turns the run-time format into a type: f receives a traits object whose type alone matters. A
  // new pixel format needs a case here, or its text is silently not painted.
  switch (format) {
    case PF_PAL8: return f(blit::PixelTraits<PF_PAL8>{});
    case PF_RGB565: return f(blit::PixelTraits<PF_RGB565>{});
    case PF_RGB555: return f(blit::PixelTraits<PF_RGB555>{});
    case PF_RGB888: return f(blit::PixelTraits<PF_RGB888>{});
    case PF_BGR888: return f(blit::PixelTraits<PF_BGR888>{});
    case PF_XRGB8888: return f(blit::PixelTraits<PF_XRGB8888>{});
    case PF_XBGR8888: return f(blit::PixelTraits<PF_XBGR8888>{});
    case PF_RGB565A4: return f(blit::PixelTraits<PF_RGB565A4>{});
    case PF_RGB555A4: return f(blit::PixelTraits<PF_RGB555A4>{});
    case PF_ARGB8888: return f(blit::PixelTraits<PF_ARGB8888>{});
    case PF_ABGR8888: return f(blit::PixelTraits<PF_ABGR8888>{});
    default: return;
  }
}

}  // namespace

void PaintGlyph(const CDrawContext& dc, int x, int y, const os::GlyphImage& glyph, ColorRef color) {
  if (!dc.pixels.valid || glyph.width <= 0 || glyph.height <= 0) return;
  const Rect r = Clipped(dc, Rect{x, y, x + glyph.width, y + glyph.height});
  if (r.IsEmpty()) return;
  // `auto` takes the traits by value, so decltype names the plain traits type and not a reference.
  WithTraits(dc.format, [&](auto traits) { PaintGlyphIn<decltype(traits)>(dc, r, x, y, glyph, color); });
}

void PaintBox(const CDrawContext& dc, const Rect& box, ColorRef color) {
  if (!dc.pixels.valid) return;
  const Rect r = Clipped(dc, box);
  if (r.IsEmpty()) return;
  WithTraits(dc.format, [&](auto traits) { PaintBoxIn<decltype(traits)>(dc, r, color); });
}
