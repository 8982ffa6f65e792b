// The place the engine puts the field cursor on, and the glide of the
// on-screen pointer to it.
#pragma once

#include "engine/state/duel.h"

namespace engine {

// Stores the place as the cursor place (location 0 with index 10 is the field
// zone, location 0 with an index above 4 the spell row), then glides the
// pointer there.
void duel_set_pointer_location(Duel& duel, int player, int location, int index);
// Glides the on-screen pointer to a place unless the mouse is in use.
void duel_move_field_cursor(Duel& duel, int player, int location, int index);

}  // namespace engine
