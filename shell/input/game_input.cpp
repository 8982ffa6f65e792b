/*
 * Runs the two controllers' per-frame updates and answers the shift key. Both updates poll through
 * CActionMap first, so the scans that follow see this frame's state. Each scan stops at its first
 * hit, since one action is enough to restart the count.
 */
#include "shell/input/game_input.h"

CGameInput* g_Input = nullptr;
CKeyTextInput* g_KeyTextInput = nullptr;

CGameInput::CGameInput() { SetUpController(*this, MainControllerBindings(), m_keyboard, m_pad); }

void CGameInput::Update() {
  CActionMap::Update();
  ++m_idleCounter;
  for (int action = 0; action < kActionCount; ++action) {
    if (IsHeld(action)) {
      m_idleCounter = 0;
      break;
    }
  }
}

CEditInput::CEditInput() { SetUpController(*this, EditControllerBindings(), m_keyboard, m_pad); }

void CEditInput::Update() {
  CActionMap::Update();
  // Stops at the maximum, because wrapping to 0 would silence the repeat of a held key.
  if (m_sincePress < UINT32_MAX) ++m_sincePress;
  for (int action = 0; action < kActionCount; ++action) {
    if (IsPressed(action)) {
      m_sincePress = 0;
      break;
    }
  }
}

bool IsShiftHeld() {
  if (g_Input == nullptr) return false;
  const bool locked = g_Input->IsLocked();
  // IsHeld answers false while locked, so the lock is lifted for this one query and then restored.
  g_Input->SetLocked(false);
  const bool held = g_Input->IsHeld(kActionShift);
  g_Input->SetLocked(locked);
  return held;
}
