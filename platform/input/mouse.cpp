/*
 * Turns the window's button messages into a button mask and press and release edges.
 * OnWindowMessage keeps the current down flags and the memory of presses and releases;
 * SampleButtons combines both with the previous reading and uses the memory up. CMouse samples in
 * PollClicks, while CMouseInput samples in Update and answers its other queries from the stored
 * frame, so Update has to run first in a frame.
 */
#include "platform/input/mouse.h"

#include "platform/app/application.h"

CMouse::CMouse() { AddWindowListener(this); }

CMouse::~CMouse() { RemoveWindowListener(this); }

std::int32_t CMouse::OnWindowMessage(WindowHandle /*window*/, std::uint32_t message, std::uint64_t wParam,
                                     std::int64_t /*lParam*/) {
  switch (message) {
    case os::kMsgMouseMove:
      // A move overwrites both flags from wParam but leaves the press memories alone, so a press
      // learned this way reads down only while the flag stays set.
      leftDown_ = (wParam & os::kMkLButton) ? 1 : 0;
      rightDown_ = (wParam & os::kMkRButton) ? 1 : 0;
      break;
    case os::kMsgLButtonDown: Press(leftDown_, leftChanges_); break;
    case os::kMsgLButtonUp: Release(leftDown_, leftChanges_); break;
    case os::kMsgRButtonDown: Press(rightDown_, rightChanges_); break;
    case os::kMsgRButtonUp: Release(rightDown_, rightChanges_); break;
    default: break;
  }
  return 0;
}

void CMouse::Press(std::uint8_t& down, PressMemory& changes) {
  down = 1;
  changes.Press();
}

void CMouse::Release(std::uint8_t& down, PressMemory& changes) {
  down = 0;
  changes.Release();
}

// Sampling uses up the memory, so a second call for the same moment can read differently. A tap
// from up leaves pressed 1 and down 0: the first sample reads down, the next, with the memory
// cleared, reads up.
int CMouse::SampleButtons(int beforeMask) {
  const bool right = rightChanges_.Sample((beforeMask & kMouseRight) != 0, rightDown_ != 0);
  const bool left = leftChanges_.Sample((beforeMask & kMouseLeft) != 0, leftDown_ != 0);
  return (right ? kMouseRight : 0) | (left ? kMouseLeft : 0);
}

// The host reports the pointer relative to the client area, which in full
// screen covers the screen, so both modes read the same position.
int CMouse::GetPosition(int* x, int* y) {
  const WindowHandle window = GetAppHwnd();
  const os::Point pos = window ? window->CursorPos() : os::Point{};
  *x = pos.x;
  *y = pos.y;
  if (!IsFullScreen() && !keepButtonsOutside_ && window) {
    const os::Point size = window->ClientSize();
    if (pos.x < 0 || pos.y < 0 || pos.x >= size.x || pos.y >= size.y) {
      rightDown_ = 0;
      leftDown_ = 0;
      // The memories go with the flags; otherwise a press noted before the pointer left would
      // still read down in the next sample.
      rightChanges_ = {};
      leftChanges_ = {};
    }
  }
  return 0;
}

// The window's pointer, also for a per-frame mouse whose own GetPosition
// answers the frame's sample: its update reads through here.
int CMouse::GetState(int* x, int* y, int* mask) {
  // Must precede the mask, because reading a position outside the client area can clear the down
  // flags.
  CMouse::GetPosition(x, y);
  *mask = (rightDown_ ? kMouseRight : 0) | (leftDown_ ? kMouseLeft : 0);
  return 0;
}

bool CMouse::PollClicks(bool* leftPressed, bool* rightPressed) {
  const int mask = SampleButtons((leftBefore_ ? kMouseLeft : 0) | (rightBefore_ ? kMouseRight : 0));
  const std::uint8_t left = (mask & kMouseLeft) ? 1 : 0, right = (mask & kMouseRight) ? 1 : 0;
  *leftPressed = left && !leftBefore_;
  *rightPressed = right && !rightBefore_;
  leftBefore_ = left;
  rightBefore_ = right;
  return *leftPressed;
}

int CMouse::ResetClicks() {
  leftBefore_ = 0;
  rightBefore_ = 0;
  return 0;
}

int CMouse::SetPosition(int x, int y) {
  if (const WindowHandle window = GetAppHwnd()) window->SetCursorPos({x, y});
  return 0;
}

int CMouseInput::GetPosition(int* x, int* y) {
  *x = frameX_;
  *y = frameY_;
  return 0;
}

int CMouseInput::GetState(int* x, int* y, int* mask) {
  *x = frameX_;
  *y = frameY_;
  *mask = frameMask_;
  return 0;
}

bool CMouseInput::PollClicks(bool* leftPressed, bool* rightPressed) {
  *leftPressed = frameLeft_ && !leftBefore_;
  *rightPressed = frameRight_ && !rightBefore_;
  return *leftPressed;
}

bool CMouseInput::PollReleases(bool* leftReleased, bool* rightReleased) {
  *leftReleased = !frameLeft_ && leftBefore_;
  *rightReleased = !frameRight_ && rightBefore_;
  return *leftReleased;
}

// With both frames up no edge shows until the next Update, where a button still held counts as
// newly pressed.
int CMouseInput::ResetClicks() {
  frameRight_ = frameLeft_ = 0;
  rightBefore_ = leftBefore_ = 0;
  return 0;
}

int CMouseInput::SetPosition(int x, int y) {
  frameX_ = x;
  frameY_ = y;
  return CMouse::SetPosition(x, y);
}

bool CMouseInput::RightPressed() const { return settle_ == 0 && frameRight_ && !rightBefore_; }
bool CMouseInput::LeftPressed() const { return settle_ == 0 && frameLeft_ && !leftBefore_; }
bool CMouseInput::RightReleased() const { return settle_ == 0 && !frameRight_ && rightBefore_; }
bool CMouseInput::LeftReleased() const { return settle_ == 0 && !frameLeft_ && leftBefore_; }

int CMouseInput::Update() {
  // Counts down before the edges can be asked for: from 2, the first update leaves 1 and hides its
  // edges, the second leaves 0 and shows them.
  if (settle_ > 0) --settle_;
  rightBefore_ = frameRight_;
  leftBefore_ = frameLeft_;
  int x = 0, y = 0, downNow = 0;
  CMouse::GetState(&x, &y, &downNow);  // the pointer; the buttons are sampled with what happened since the last frame
  // Taken after GetState, whose position read may have cleared flags and memories.
  const int mask = SampleButtons((rightBefore_ ? kMouseRight : 0) | (leftBefore_ ? kMouseLeft : 0));
  frameX_ = x;
  frameY_ = y;
  frameMask_ = mask;
  frameRight_ = (mask & kMouseRight) ? 1 : 0;
  frameLeft_ = (mask & kMouseLeft) ? 1 : 0;
  return 0;
}
