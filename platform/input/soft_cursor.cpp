#include "platform/input/soft_cursor.h"

#include "platform/app/application.h"

CSoftCursor::CSoftCursor() : window_(GetAppHwnd()) {}

CSoftCursor::~CSoftCursor() {
  SetEnabled(false);
  image_.Reset();
}

void CSoftCursor::SetImage(const CLinkedPtr<CCursorImage>& image, int hotX, int hotY) {
  enabled_ = 0;
  systemCursorShown_ = 1;
  SetEnabled(true);
  image_.Assign(image);
  int width = 0, height = 0;
  if (image_.Get()) image_.Get()->GetSize(&width, &height);
  SetShape(hotX, hotY, width, height);
}

void CSoftCursor::SetShape(int hotX, int hotY, int width, int height) {
  SetEnabled(true);
  hotX_ = hotX;
  hotY_ = hotY;
  width_ = width;
  height_ = height;
}

void CSoftCursor::SetEnabled(bool enabled) {
  if (enabled == (enabled_ != 0)) return;
  enabled_ = enabled ? 1 : 0;
  SetSystemCursorVisible(!enabled);
}

void CSoftCursor::SetSystemCursorVisible(bool visible) {
  CApplication* app = GetThreadApp();
  // The window may have shown or hidden the system pointer meanwhile (a
  // change of screen mode, a box): what it shows counts, not only what was
  // asked of it last.
  const bool windowAgrees = app == nullptr || app->window().cursorShown() == visible;
  if (visible == (systemCursorShown_ != 0) && windowAgrees) return;
  systemCursorShown_ = visible ? 1 : 0;
  if (app == nullptr) return;
  app->window().HideSystemCursor(!visible);
  if (visible) app->window().ShowSystemCursor(true);
}

// The host gives the pointer relative to the client area, whose origin is
// therefore (0, 0) in both modes.
void CSoftCursor::OnPostDraw(CCursorImage* target) {
  if (!enabled_ || !window_) return;
  const os::Point pointer = window_->CursorPos();
  int x = 0, y = 0;
  if (PlaceCursor(pointer.x, pointer.y, &x, &y) && target && image_.Get()) target->DrawOpaque(image_.Get(), x, y);
}

bool CSoftCursor::PlaceCursor(int pointerX, int pointerY, int* x, int* y) {
  if (IsFullScreen()) {
    const CDisplayBase* display = GetThreadDisplay();
    const int menuBar = display ? display->GetMenuBarHeight() : 0;
    if (pointerY >= 0 && pointerY < menuBar) {
      SetSystemCursorVisible(true);
      return false;
    }
  } else if (pointerY < 0 || !window_ || !window_->HasFocus()) {
    SetSystemCursorVisible(true);
    return false;
  }
  SetSystemCursorVisible(false);
  *x = pointerX - hotX_;
  *y = pointerY - hotY_;
  lastRect_ = {*x, *y, *x + width_, *y + height_};
  return true;
}
