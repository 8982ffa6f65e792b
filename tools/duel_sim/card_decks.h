// Decks built around one card of the card rule table, for the runs that ask
// whether each card ever acts: the card's copies, the partners its rules
// name, and vanilla monsters a CPU can summon and tribute.
#pragma once

#include <cstdint>
#include <span>

#include "engine/state/card_lookup.h"
#include "engine/state/duel_records.h"

namespace duel_sim {

// The copies of a card number a deck may hold, as the deck rules count them
// for a player without the strict limits (a forbidden card counts as one),
// and the number whose copies count with it (the first of its printings).
int copy_limit(engine::u16 number);
engine::u16 limit_key(engine::u16 number);

// The partners of a card: the fusion materials of a fusion monster and a
// fusion spell to make it, the recipes a fusion spell needs, a ritual's
// monster or spell, the monsters an equip card asks for, and the cards a
// card's own rule names (the monster a summon-only monster tributes, the
// card an effect brings out of the deck, ...). Numbers, the card itself
// left out.
std::vector<engine::u16> card_partners(const engine::CardLookup& cards, engine::u16 number);

// 40 main cards and the extra deck: the card's copies, its partners' copies,
// then vanilla monsters of levels 1-6 up to 40. Within the deck rules.
engine::DeckSlot deck_around(const engine::CardLookup& cards, engine::u16 number);

}  // namespace duel_sim
