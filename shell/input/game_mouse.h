// The game's mouse: the platform's per-frame mouse with the wheel, a lock
// that silences the click edges for the rest of a frame, and the frames since
// the player last moved it or changed a button.
#pragma once

#include <cstdint>

#include "platform/app/linked_ptr.h"
#include "platform/input/mouse.h"

class CGameMouse : public CMouseInput {
 public:
  // After the window is activated (or a menu closes), this many updates
  // report no click edge: the click that activated the window reaches no
  // screen, neither its press nor its release.
  static constexpr int kSettleUpdates = 2;

  // Registers with the window's listeners; keeps the buttons while the
  // pointer leaves the client area, so a drag is not dropped at its edge.
  CGameMouse();

  // Activation starts the settle; a wheel message moves the wheel by one
  // step, whatever its distance: up for a positive delta, down otherwise.
  // Every other message goes to the base. Never consumes a message.
  std::int32_t OnWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                               std::int64_t lParam) override;

  // The edges of this frame; false while locked or settling.
  bool RightPressed() const override;
  bool LeftPressed() const override;
  bool RightReleased() const override;
  bool LeftReleased() const override;
  void GetPressed(bool* left, bool* right) const;
  void GetReleased(bool* left, bool* right) const;

  // Once per frame, second of the main loop: takes the wheel steps of the
  // frame, clears the lock, samples position and buttons, and counts the
  // frame as idle unless the pointer moved or a button changed.
  int Update() override;

  // Until the next update every press and release edge reads false: a widget
  // that takes a click locks the mouse so that no other widget takes it too.
  void Lock() { m_locked = true; }
  bool IsLocked() const { return m_locked; }

  // Wheel steps of this frame: positive away from the player.
  std::int32_t GetWheelDelta() const { return m_wheel - m_wheelBefore; }
  // The delta reads 0 for the rest of the frame.
  void ConsumeWheel() { m_wheelBefore = m_wheel; }

  // Holds back the click edges of the next kSettleUpdates updates.
  void SettleClicks() { StartSettling(kSettleUpdates + 1); }

  // Frames since the pointer last moved or a button last changed.
  std::uint32_t GetIdleCounter() const { return m_idleCounter; }
  // Updates the right button has been down for, 0 while it is up.
  std::uint32_t GetRightHeldFrames() const { return m_rightHeldFrames; }

 private:
  bool m_locked = false;
  std::int32_t m_wheel = 0;
  std::int32_t m_wheelBefore = 0;
  std::int32_t m_wheelSteps = 0;
  std::uint32_t m_idleCounter = 0;
  std::uint32_t m_rightHeldFrames = 0;
};

// The game object's mouse; null outside its lifetime.
extern CGameMouse* g_Mouse;
inline CGameMouse* GetMouse() { return g_Mouse; }
// A handle on the game's mouse for the widgets; it never deletes the mouse.
inline CLinkedPtr<CGameMouse> GameMouseHandle() { return CLinkedPtr<CGameMouse>(GetMouse(), false); }
