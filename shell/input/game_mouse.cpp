/*
 * Turns window messages into per-frame wheel and click state. Messages arrive between updates and
 * only add to a running step total or start the settle; Update then takes a snapshot that stays
 * fixed for the frame. The four edge queries put the lock in front of the base's answers, and the
 * pair getters go through them, so they obey it too.
 */
#include "shell/input/game_mouse.h"

#include "platform/os/window.h"

CGameMouse* g_Mouse = nullptr;

CGameMouse::CGameMouse() { SetKeepButtonsOutside(true); }

std::int32_t CGameMouse::OnWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                                         std::int64_t lParam) {
  switch (message) {
    case os::kMsgActivate:
      if (wParam != 0) SettleClicks();
      return 0;
    case os::kMsgMouseWheel: {
      const auto delta = static_cast<std::int16_t>((wParam >> 16) & 0xFFFF);
      m_wheelSteps += delta > 0 ? 1 : -1;
      return 0;
    }
    default: return CMouseInput::OnWindowMessage(window, message, wParam, lParam);
  }
}

bool CGameMouse::RightPressed() const { return !m_locked && CMouseInput::RightPressed(); }
bool CGameMouse::LeftPressed() const { return !m_locked && CMouseInput::LeftPressed(); }
bool CGameMouse::RightReleased() const { return !m_locked && CMouseInput::RightReleased(); }
bool CGameMouse::LeftReleased() const { return !m_locked && CMouseInput::LeftReleased(); }

void CGameMouse::GetPressed(bool* left, bool* right) const {
  *left = LeftPressed();
  *right = RightPressed();
}

void CGameMouse::GetReleased(bool* left, bool* right) const {
  *left = LeftReleased();
  *right = RightReleased();
}

int CGameMouse::Update() {
  // The step total is never reset; the frame's delta is the difference of two snapshots. With 5
  // steps before and 7 now, it reads 2.
  m_wheelBefore = m_wheel;
  m_wheel = m_wheelSteps;
  m_locked = false;
  ++m_idleCounter;
  // The last sample is copied before the base update overwrites it, as the comparison below
  // decides whether the frame was idle.
  const std::int32_t x = frameX_, y = frameY_, mask = frameMask_;
  CMouseInput::Update();
  if (frameX_ != x || frameY_ != y || frameMask_ != mask) m_idleCounter = 0;
  m_rightHeldFrames = IsRightDown() ? m_rightHeldFrames + 1 : 0;
  return 0;
}
