// What the request dialogs read of the player's keys and how they move the
// pointer: the cursor keys glide the pointer onto a dialog's item (at once
// when a dialog is shown, on keys only while the keys were used more recently
// than the mouse), so keys and mouse share one hover logic.
#pragma once

#include "platform/input/action_map.h"
#include "shell/cursor/cursor_layer.h"
#include "shell/input/game_input.h"

namespace duel_screen {

inline bool ActionPressed(int action) { return g_Input != nullptr && g_Input->IsPressed(action); }

inline void GlidePointerTo(int x, int y) {
  if (g_CursorLayer != nullptr) g_CursorLayer->GlideTo(x, y);
}

inline void GlidePointerIfKeyInput(int x, int y) {
  if (g_CursorLayer != nullptr) g_CursorLayer->GlideIfKeyInput(x, y);
}

}  // namespace duel_screen
