// What the duel screen reports of the human each frame: the pointer, the card
// sprite it rests on, the button edges and the input actions pressed. The
// engine reads the human only through this record; replays and CPU sides
// never depend on it.
#pragma once

#include "engine/state/card_word.h"

namespace engine {

struct PlayerInput {
  int x = 0;  // the pointer on the screen
  int y = 0;
  // The position word (LocationWord: player, location, index) of the card
  // sprite that has the focus, -1 when none has.
  int focused = -1;
  u8 buttons = 0;   // pointer_button edges of this frame
  u32 actions = 0;  // bit n: input action n was pressed this frame (actions 0-31)
  // The cursor layer follows the keys or pads: the mouse has not been used
  // more recently.
  bool keyboard_mode = false;
};

namespace pointer_button {
inline constexpr u8 kLeftPressed = 1u << 0;
inline constexpr u8 kLeftReleased = 1u << 1;
inline constexpr u8 kRightPressed = 1u << 2;
inline constexpr u8 kRightReleased = 1u << 3;
}  // namespace pointer_button

// The input actions the duel reads, numbered as the game's action map numbers
// them.
namespace input_action {
inline constexpr int kEscape = 0;
inline constexpr int kUp = 1;
inline constexpr int kDown = 2;
inline constexpr int kLeft = 3;
inline constexpr int kRight = 4;
inline constexpr int kDecide = 6;
inline constexpr int kFunction1 = 7;  // the twelve function keys: 7-18
inline constexpr int kFunctionKeys = 12;
inline constexpr int kTab = 19;
inline constexpr int kCancel = 20;
constexpr u32 bit(int action) { return 1u << action; }
}  // namespace input_action

}  // namespace engine
