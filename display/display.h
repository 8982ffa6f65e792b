// What surfaces need of the screen, and the screen registered for the calling
// thread. The thread registration stands in for the platform library's
// per-thread registry and keeps its names, so callers do not change when it
// moves there.
#pragma once

#include <cstdint>

class CDisplay {
 public:
  virtual ~CDisplay() = default;
  // The pixel format of the primary surface (PF_NONE before a mode is set).
  virtual std::int32_t GetPrimaryFormat() const = 0;
  virtual void GetScreenSize(int* w, int* h) const = 0;
};

CDisplay* GetThreadDisplay();
void SetThreadDisplay(CDisplay* display);
// Clears the registration when it is this display.
void ClearThreadDisplay(CDisplay* display);

enum RenderKind : std::int32_t {
  RENDER_KIND_NONE = 0,
  RENDER_KIND_CANVAS = 2,   // a 32-bit software canvas (none is ever registered)
  RENDER_KIND_DISPLAY = 3,
};
std::int32_t GetThreadRenderKind();
