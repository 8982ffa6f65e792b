// The screen object behind the display. On this host it is the presenter of
// the host window: a renderer (software drawing for the emulation-only
// setting, the host's accelerated drawing otherwise, each falling back to
// the other) with one streaming picture of the screen's size and pixel
// format that stands for the primary surface. A window that cannot present
// leaves it empty, as when no screen object could be made: the display then
// runs and shows nothing.
#pragma once

#include "platform/os/window.h"

class CDirectDraw {
 public:
  // Makes the presenter of `window` (none for a null window).
  CDirectDraw(os::HostWindow* window, bool emulationOnly);
  virtual ~CDirectDraw();
  CDirectDraw(const CDirectDraw&) = delete;
  CDirectDraw& operator=(const CDirectDraw&) = delete;

  // 0, or 1 when the window cannot present (nothing is held then).
  int Create(bool emulationOnly);
  void Release();
  // The window whose presenter is held, or null.
  os::HostWindow* Get() const { return presenter_; }

 private:
  os::HostWindow* window_ = nullptr;
  os::HostWindow* presenter_ = nullptr;
};

// The colour depth of the screen in bits: the mode's depth in full screen,
// the desktop's bytes per pixel times 8 in a window. Read once (through the
// calling thread's display; 0 without one) and kept until the display reads
// it again after a mode change.
int GetDesktopBitDepth();
// Reads the depth again (the display calls it after every mode change).
int ReadDesktopBitDepth();
