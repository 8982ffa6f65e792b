// A display without a window: the screen is a primary surface and a back
// buffer in memory, in any of the display formats. Scenes and tests draw into
// the back buffer exactly as on the real screen; changing the format rebuilds
// every surface as a mode change does.
#pragma once

#include <cstdint>

#include "display/display.h"
#include "display/surface.h"

class CHeadlessDisplay : public CDisplay {
 public:
  // Registers as the calling thread's display and builds the blend tables.
  CHeadlessDisplay();
  ~CHeadlessDisplay() override;
  CHeadlessDisplay(const CHeadlessDisplay&) = delete;
  CHeadlessDisplay& operator=(const CHeadlessDisplay&) = delete;

  // Makes the primary and the back buffer at w x h in a display format, then
  // restores every other surface into it. 0; 1 for a format that is not a
  // display format or a size of 0; 2 when a screen surface cannot be made.
  int SetMode(int w, int h, std::int32_t format);

  std::int32_t GetPrimaryFormat() const override { return m_format; }
  void GetScreenSize(int* w, int* h) const override;

  CSurface& GetPrimary() { return m_primary; }
  CSurface& GetBackBuffer() { return m_backBuffer; }

 private:
  std::int32_t m_format = PF_NONE;
  int m_width = 0;
  int m_height = 0;
  CSurface m_primary;
  CSurface m_backBuffer;
};
