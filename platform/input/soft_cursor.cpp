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
  hotX_ = hotX;
  hotY_ = hotY;
  width_ = height_ = 0;
  if (image_.Get()) image_.Get()->GetSize(&width_, &height_);
}

void CSoftCursor::SetEnabled(bool enabled) {
  if (enabled == (enabled_ != 0)) return;
  enabled_ = enabled ? 1 : 0;
  SetSystemCursorVisible(!enabled);
}

void CSoftCursor::SetSystemCursorVisible(bool visible) {
  if (visible == (systemCursorShown_ != 0)) return;
  systemCursorShown_ = visible ? 1 : 0;
  if (CApplication* app = GetThreadApp()) app->window().HideSystemCursor(!visible);
}

// The host gives the pointer relative to the client area, whose origin is
// therefore (0, 0) in both modes.
void CSoftCursor::OnPostDraw(CCursorImage* target) {
  if (!enabled_ || !window_) return;
  const os::Point pointer = window_->CursorPos();
  if (IsFullScreen()) {
    const CDisplayBase* display = GetThreadDisplay();
    const int menuBar = display ? display->GetMenuBarHeight() : 0;
    if (pointer.y >= 0 && pointer.y < menuBar) {
      SetSystemCursorVisible(true);
      return;
    }
  } else if (pointer.y < 0 || !window_->HasFocus()) {
    SetSystemCursorVisible(true);
    return;
  }
  SetSystemCursorVisible(false);
  const int x = pointer.x - hotX_;
  const int y = pointer.y - hotY_;
  lastRect_ = {x, y, x + width_, y + height_};
  if (target && image_.Get()) target->DrawOpaque(image_.Get(), x, y);
}
