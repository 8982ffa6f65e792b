// The continuous negation state: duel flags that say which kinds of cards
// have their effects negated now, kept up to date from the cards in force,
// and the negated flag of each face-up card that follows from them. Card
// kNameSealer's exemptions from its name seal are renewed when it stops being
// negated.
#pragma once

#include "effects/rules/rule_table.h"

namespace effects {

// Whether the card works as an equip card at the place: a monster attached
// in a spell zone, a face-up equip card, or a face-up card of the continuous
// traps that attach themselves.
int eff_is_equip_card_at(const Duel& duel, int player, int zone, u16 card_index);
// Whether the negation state negates the card at the place.
int eff_negated_by_state(const Duel& duel, int player, int zone, u16 card_index);
// Writes the negation flags from the cards in force, then sets or clears
// the negated flag (zone flag 5) of every face-up card; 1 when any card's
// flag changed.
int eff_refresh_negations(Duel& duel);
// For kNameSealer at the place (any other card: nothing): the cards of its
// declared name already on the field, and the revealed copies kFlipShuffleIntoFoeDeck's
// links name, are recorded as exempt from its seal, in place of the
// exemptions it held.
void eff_refresh_card_1162(Duel& duel, int player, int zone);

}  // namespace effects
