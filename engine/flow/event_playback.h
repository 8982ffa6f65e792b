// The engine's own playback of board events, and the life-point change the
// duel screen applies when it plays a life-point event.
#pragma once

#include "engine/state/duel.h"

namespace engine {

// Adds a signed change to the player's life points, clamped to 0..65535.
void duel_apply_lp_change(Duel& duel, int player, int change);

}  // namespace engine
