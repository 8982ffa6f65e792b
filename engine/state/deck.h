// Dealing the decks from the deck slots and shuffling them.
#pragma once

#include "engine/state/duel.h"

namespace engine {

// Deals player p's deck and extra deck from a deck slot (slot 0 for the local
// player), giving serials 1, 2, 3 ... when the duel version is above 1000.
// Slot entries that name no card are skipped; counts beyond the lists'
// capacities are cut to them.
void deck_load(Duel& duel, int player);

// Shuffles player p's deck; nothing happens (and nothing is drawn) when it is
// empty. The rounds count only matters for duels of the old version.
void deck_shuffle(Duel& duel, int player, int rounds);

// Exchanges the first copy of a card number from the top with the entry at a
// random depth below min(depth, count).
void deck_move_number_near_top(Duel& duel, int player, u16 card_number, int depth);

// A card that comes into the duel new (a token) with the serial of its
// instance: player p's next serial, going on past those another card of its
// owner holds anywhere (a zone, a pile, a battle copy), so that its handle
// names it alone. Serials run 1-127 and then begin again at 1; an owner's
// dealt cards and tokens never hold all of them. Duels of the old version
// give no serials and keep their handles shared: the next serial is taken
// as it comes.
CardWord card_with_new_serial(Duel& duel, int player, CardWord card);

}  // namespace engine
