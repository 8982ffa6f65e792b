// A screen's note of the picture it drew last, so that a frame that would
// draw the very same picture draws nothing. The screen names its picture by
// a key made of everything the drawing reads that can change, and draws
// through Draw:
//
//   m_still.Draw(target, key, [&] { ...draw the picture... });
//
// or through DrawChanges, which may draw only what differs from the picture
// of the key the back buffer holds.
//
// The drawing runs unless the target is the display's back buffer, the same
// key was drawn (or kept) there in the frame before, and the display has
// kept that picture since (CThreadDisplay::KeepsPicture: nothing drawn into
// the back buffer after the screen, the frame hooks' drawing taken off at
// this frame's start, nothing drawn since). Debug builds draw anyway and
// check that the picture stays the same, so that a key that misses what the
// drawing reads is found.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

#include "display/image.h"
#include "display/surface.h"
#include "display/thread_display.h"

template <class Key>
class CStillPicture {
 public:
  template <class DrawFn>
  void Draw(CImage* target, const Key& key, DrawFn&& draw) {
    DrawChanges(target, key, draw, [](const Key&) { return false; });
  }

  // As Draw, but when the back buffer holds the picture of another key,
  // `part(heldKey)` may bring it up to date by drawing only where the two
  // pictures differ (answering true); otherwise, or when it answers false,
  // the whole picture is drawn. Debug builds draw the whole picture after a
  // part and check that it stays the same, so that a part that misses
  // something is found.
  template <class DrawFn, class PartFn>
  void DrawChanges(CImage* target, const Key& key, DrawFn&& draw, PartFn&& part) {
    CThreadDisplay* display = ThreadDisplay();
    CSurface* back = display != nullptr ? &display->GetBackBuffer() : nullptr;
    const bool onBack = back != nullptr && target == static_cast<CImage*>(back);
    const bool held = onBack && m_noted && display->KeepsPicture(m_drawCount);
    const bool kept = held && m_key == key;
    if (kept || (held && part(static_cast<const Key&>(m_key)))) {
#ifndef NDEBUG
      const std::vector<std::uint8_t> before = PixelsOf(*back);
      draw();
      if (kept) {
        assert(PixelsOf(*back) == before && "a kept picture's key misses something its drawing reads");
      } else {
        assert(PixelsOf(*back) == before && "a picture drawn in part differs from the whole");
      }
#endif
    } else {
      draw();
    }
    m_noted = onBack;
    m_key = key;
    if (onBack) m_drawCount = back->DrawCount();
  }

  // The next Draw draws.
  void Forget() { m_noted = false; }

 private:
#ifndef NDEBUG
  static std::vector<std::uint8_t> PixelsOf(CSurface& surface) {
    std::vector<std::uint8_t> bytes;
    int w = 0, h = 0;
    surface.GetSize(&w, &h);
    if (surface.OpenPixels() != 0) return bytes;
    const PixelBuffer& pixels = surface.GetPixelBuffer();
    const std::size_t row = static_cast<std::size_t>(w) * BytesPerPixel(surface.GetFormat());
    bytes.resize(row * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) std::memcpy(bytes.data() + row * y, pixels.Row(y), row);
    surface.Unlock();
    return bytes;
  }
#endif

  Key m_key{};
  bool m_noted = false;
  std::uint64_t m_drawCount = 0;
};
