// What surfaces need of the screen. The display registers with the platform's
// per-thread registry; CurrentDisplay gives the calling thread's display.
// Every display makes the image tables' pictures surfaces of its format for
// as long as it lives.
#pragma once

#include <cstdint>

#include "platform/app/application.h"
#include "platform/app/main_window.h"
#include "platform/files/table_image.h"

class CDisplay : public CDisplayBase {
 public:
  CDisplay();
  // The pixel format of the primary surface (PF_NONE before a mode is set).
  virtual std::int32_t GetPrimaryFormat() const = 0;
  virtual void GetScreenSize(int* w, int* h) const = 0;
  int GetMenuBarHeight() const override { return CWindow::kMenuBarHeight; }

 private:
  ScopedTableImageFactory m_tableImages;
};

// The calling thread's display, or null (every registered display is a CDisplay).
inline CDisplay* CurrentDisplay() { return static_cast<CDisplay*>(GetThreadDisplay()); }
