// The CPU player's picks: which hand card to give up, which card of the
// opponent's hand to take, which entry of a choice list to choose and which
// monster an equip card goes to. Random picks draw from the duel's
// generator, so a duel replays the same.
#pragma once


#include "engine/state/chain_link.h"
#include "engine/state/duel.h"

namespace effects {

using engine::ChainLink;
using engine::Duel;
using engine::CardNumber;
using engine::u16;

// ---- the hand --------------------------------------------------------------------

// A hand index that fits the filters (never a card shown by a reveal link),
// the preferred discard when it fits, else one of the fitting cards at
// random; -1 when none fits.
int cpu_pick_hand_card(Duel& duel, int player, bool monsters_only, bool no_spells, bool spells_only);
int cpu_preferred_discard(Duel& duel, int player);
int cpu_pick_least_valuable_hand_card(Duel& duel, int player);
int cpu_pick_best_hand_monster(Duel& duel, int player);
// An index into the opponent's hand: a card of few copies or a preferred
// one, else a random one; -1 when that hand is empty.
int cpu_pick_opponent_hand_card(Duel& duel, int player);
// An index into the player's own hand or -1.
int cpu_pick_limited_hand_card(const Duel& duel, int player);

// ---- choice lists --------------------------------------------------------------

// The entry to take from the duel's choice list for the asking card (entries
// already taken are skipped); -1 when none.
int cpu_evaluate_candidates(Duel& duel, int player, u16 card_index, int kind);
// Builds the list and sets its cursor to the pick; -1 when none.
int cpu_choose_candidate(Duel& duel, int player, u16 card_index, int kind);
// Builds the list and tags up to `count` picks 1, 2, ...; the number picked
// (also left in the duel's answer word).
int cpu_choose_candidates(Duel& duel, int player, u16 card_index, int kind, int count);

// ---- equips ------------------------------------------------------------------------

// The player's monster the equip card of `link` should go to: the strongest
// that may attack; with `fallback` any face-up one the card accepts; -1
// when none.
int cpu_pick_equip_target(Duel& duel, const ChainLink& link, int player, int excluded_zone, bool fallback);

}  // namespace effects
