/*
 * Runs a board window's life on one counter, m_fade: positive while opening, 0 while shown,
 * negative while closing. Update steps it and closes an answered window once IsDone allows. Drag
 * offers the pointer to OnPointer first and starts a drag only if the window is still open and
 * unanswered.
 */
#include "duel_screen/windows/duel_component.h"

#include <algorithm>

#include "shell/input/game_mouse.h"

namespace duel_screen {

CDuelComponent::CDuelComponent(DialogAnswer answer) : CTask(TASK_GROUP_SCREEN), m_answer(std::move(answer)) {
  SetSortKey(kSortKey);
}

void CDuelComponent::Update() {
  if (m_fade != 0) {
    // From 256, eight steps land exactly on 0; from -1 the eighth reaches -257, past the limit.
    m_fade -= kFadeStep;
    if (m_fade == 0) {
      OnShown();
    } else if (m_fade <= -kFadeStart) {
      OnClosed();
      SetAlive(false);
    }
    return;
  }
  if (m_answered && IsDone()) Close(m_result);
}

void CDuelComponent::SetSize(int width, int height) {
  m_width = width;
  m_height = height;
}

bool CDuelComponent::HitTest(int px, int py) const {
  const int hw = m_width / 2;
  const int hh = m_height / 2;
  return m_centreX - hw <= px && px < m_centreX + hw && m_centreY - hh <= py && py < m_centreY + hh;
}

bool CDuelComponent::Drag() {
  if (m_fade != 0) return false;
  CGameMouse* mouse = GetMouse();
  if (mouse == nullptr) return false;
  int px = 0, py = 0;
  mouse->GetPosition(&px, &py);
  if (m_answered) return HitTest(px, py);
  if (m_dragging) {
    if (mouse->IsLeftDown()) {
      const int qw = m_width / 4;
      const int qh = m_height / 4;
      // The centre may pass the edge by a quarter: at width 400 it stops at -100, leaving 100
      // pixels visible.
      m_centreX = std::clamp(px - m_grabX, -qw, kScreenWidth + qw);
      m_centreY = std::clamp(py - m_grabY, -qh, kScreenHeight + qh);
    } else {
      m_dragging = false;
    }
    return true;
  }
  OnPointer(*mouse);
  // A window closed from the pointer (a skip) fades out: the board takes
  // the pointer again. An answered one still shields the board.
  if (m_fade != 0) return false;
  if (m_answered) return HitTest(px, py);
  if (!HitTest(px, py)) return false;
  if (mouse->LeftPressed()) {
    m_dragging = true;
    m_grabX = px - m_centreX;
    m_grabY = py - m_centreY;
    mouse->Lock();
  }
  return true;
}

void CDuelComponent::Close(int result) {
  if (m_closed) return;
  // Set before the callback, so a Close from inside it returns at once.
  m_closed = true;
  m_fade = -1;
  m_result = result;
  if (m_answer) m_answer(result);
  OnClose();
}

}  // namespace duel_screen
