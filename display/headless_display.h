// A display over a host window of its own that shows nothing: the fake
// window keeps the screen picture in memory. Scenes, tools and tests draw
// into the back buffer exactly as on the real screen and present it; the
// test reads the presented frame from Host(). SetMode (w, h, format) sets a
// window whose desktop has that pixel format, any display format including
// 8-bit palette indices, and rebuilds every surface as a mode change does.
#pragma once

#include <cstdint>

#include "display/display.h"
#include "platform/os/fake/fake_window.h"

namespace display_detail {

// Made before the display, which presents through it.
struct HeadlessWindow {
  HeadlessWindow();
  os::FakeWindow host;
};

}  // namespace display_detail

class CHeadlessDisplay : private display_detail::HeadlessWindow, public CDisplay {
 public:
  // Registers as the calling thread's display and builds the blend tables.
  CHeadlessDisplay();
  CHeadlessDisplay(const CHeadlessDisplay&) = delete;
  CHeadlessDisplay& operator=(const CHeadlessDisplay&) = delete;

  using CDisplay::SetMode;
  // A window of w x h in a display format: 0; 1 for a format that is not a
  // display format or a size of 0; 2 when the mode cannot be set.
  int SetMode(int w, int h, std::int32_t format);

  os::FakeWindow& Host() { return host; }
};
