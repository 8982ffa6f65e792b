// What the request dialogs reach of the duel scene that opens them: the card
// sprites' focus and the detail window (the two-card choice), the sprite
// manager's busy test and the engine's steps of the discard and ritual
// prompts. A dialog built without them (a test, a missing step) still
// works: its answer needs none of them.
#pragma once

#include <functional>

namespace duel_screen {

struct SpriteView;

struct DialogServices {
  // The focus of the scene's card sprites; null: the dialog keeps its own.
  SpriteView* sprites = nullptr;
  // Shows a card in the card detail window.
  std::function<void(int card)> showCard;
  // The board's card sprites still move or animate.
  std::function<bool()> spritesBusy;
  // One step of the engine's discard (1: nothing is left to discard) and
  // the number of hand cards still to discard.
  std::function<int()> discardStep;
  std::function<int()> discardCount;
  // One step of the ritual's tribute pick (1: the level is paid) and the
  // level still to pay.
  std::function<int()> ritualStep;
  std::function<int()> ritualRemaining;
};

}  // namespace duel_screen
