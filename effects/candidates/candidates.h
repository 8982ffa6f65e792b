// The choice-candidate builder: exactly the cards an effect may pick from a
// pile (a monster from the deck, a spell from the graveyard, a fusion monster
// from the extra deck, a card of the opponent's hand), written into a choice
// list in pile order, each tagged with the pile it came from. One builder
// keyed by the card number of the asking effect; its rules are rows of data.
#pragma once

#include "engine/state/duel.h"

namespace effects {

using engine::ChoiceList;
using engine::Duel;
using engine::CardNumber;
using engine::u16;

// The asking number that copies a whole pile of the player, chosen by the
// kind: 12 the extra deck, 13 the deck, 14 the graveyard, 15 the removed pile.
inline constexpr CardNumber kWholePile = engine::kNoCardNumber;
// The list counts at most this many candidates; each later one overwrites
// the slot behind the last counted.
inline constexpr int kCandidateLimit = 127;

// Empties the duel's choice list, fills it with the candidates of the card's
// effect for the kind (a level, a handle to leave out, a fusion monster's
// card index or a flag, as the card's rule reads it), and returns their
// number. A card number without a rule gives 0.
int eff_build_candidates(Duel& duel, int player, CardNumber card_number, int kind);
// The same into a list of the caller's; the duel's choice list is untouched.
int eff_build_candidates_into(const Duel& duel, ChoiceList& list, int player, CardNumber card_number, int kind);
// Only the number of candidates; the duel's choice list is untouched.
int eff_count_candidates(const Duel& duel, int player, CardNumber card_number, int kind);

// Whether the card at the player's graveyard index may return to the field:
// a monster that may only be special summoned needs its summon mark. 0 for
// an index past the graveyard.
int eff_grave_revival_allowed(const Duel& duel, int player, int grave_index);

}  // namespace effects
