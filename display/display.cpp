#include "display/display.h"

namespace {
thread_local CDisplay* t_display = nullptr;
}

CDisplay* GetThreadDisplay() { return t_display; }
void SetThreadDisplay(CDisplay* display) { t_display = display; }
void ClearThreadDisplay(CDisplay* display) {
  if (t_display == display) t_display = nullptr;
}

std::int32_t GetThreadRenderKind() { return t_display ? RENDER_KIND_DISPLAY : RENDER_KIND_NONE; }
