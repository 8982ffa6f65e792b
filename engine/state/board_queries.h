// Counting and finding cards by card number on a player's board.
#pragma once

#include "engine/state/duel.h"

namespace engine {

// The number of hand cards of the player with the card number.
int hand_count_number(const Duel& duel, int player, u16 card_number);

// Whether the card in the player's zone counts as in force: face up, not
// negated, and for a monster not on its way out. (Name sealing joins this
// test with the zone link lists.)
bool zone_card_in_force(const Duel& duel, int player, int zone);

// The copies of a card number in force on the player's side (monsters in
// zones 0-4, every other card in zones 5-10).
int zone_count_active_number(const Duel& duel, int player, u16 card_number);

// The first of the player's zones 5-10 holding the card number face up; -1
// when none does.
int zone_find_face_up_number(const Duel& duel, int player, u16 card_number);

}  // namespace engine
