// The game's two controllers over the platform's action map. Every screen
// asks g_Input for numbered actions (Escape 0, the cursor keys 1-4, decide 6,
// cancel 20, shift 21, ...; the table lives with the action map), never for
// keys. The text box of one-line entry reads its own editing controller.
#pragma once

#include <cstdint>

#include "platform/input/action_map.h"
#include "platform/input/input_device.h"

// The controller of every screen: the keyboard and the first pad under the
// main binding table, and the frames since any action was last held.
class CGameInput : public CActionMap {
 public:
  CGameInput();

  // Once per frame, first of the main loop: clears the lock, polls both
  // devices, and counts the frame as idle unless an action is held.
  void Update();

  // Frames since any action was last held: 0 in a frame with a bound key or
  // button down. Compared with the mouse's count, it tells which device the
  // player used last.
  std::uint32_t GetIdleCounter() const { return m_idleCounter; }

 private:
  CDIKeyboard m_keyboard;
  CPadInput m_pad;
  std::uint32_t m_idleCounter = 0;
};

// Editing actions of the text box's controller.
enum : int {
  kEditActionLeft = 3,
  kEditActionRight = 4,
  kEditActionBackspace = 9,
  kEditActionDelete = 10,
  kEditActionHome = 11,
  kEditActionEnd = 12,
};

// The controller of one-line text entry: the editing table (letters, digits,
// Backspace, Delete, Home, End, ...), and the frames since a key last went
// down. Its text box updates it each frame.
//
// A poll tells whether a key went down since the last one, not how often
// nor where among the letters typed: the text box takes each press of the
// keyboard's editing keys from the keyboard text entry's keystrokes (in the
// order typed), and from this controller the pad's presses and the repeat of
// a key held down.
class CEditInput : public CActionMap {
 public:
  // A held key repeats once more than this many frames have passed since
  // the last key went down.
  static constexpr std::uint32_t kRepeatDelay = 16;

  CEditInput();
  // Polls the devices; the count restarts at 0 in a frame where any bound
  // key went down, and grows by one otherwise.
  void Update();

  // The action is held and repeats.
  bool IsRepeating(int action) const { return IsHeld(action) && m_sincePress > kRepeatDelay; }
  // The action went down on the pad this frame.
  bool IsPressedOnPad(int action) const { return IsPressedOn(action, &m_pad); }
  // Whether a keyboard key (by its keyboard code) stands for the action.
  bool IsKeyOf(int action, int keyboardCode) const { return IsBoundTo(action, &m_keyboard, keyboardCode); }

 private:
  CDIKeyboard m_keyboard;
  CPadInput m_pad;
  std::uint32_t m_sincePress = 0;
};

class CKeyTextInput;
// The game object's keyboard text entry; null outside its lifetime. Its
// update, once per frame in the main loop, turns the last key into text.
extern CKeyTextInput* g_KeyTextInput;

// The game object's controller; null outside its lifetime.
extern CGameInput* g_Input;

// Either shift key held, answered even while the controller is locked for
// the frame (the lock is left as it was). False without a controller.
bool IsShiftHeld();
