// Decks built around one card of the card rule table, for the runs that ask
// whether each card ever acts: the card's copies, the partners its rules
// name, and vanilla monsters a CPU can summon and tribute.
#pragma once

#include <cstdint>
#include <span>

#include "engine/state/card_lookup.h"
#include "engine/state/duel_records.h"
#include "sim/duel_sim.h"

namespace duel_sim {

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

// The duels on a deck built around a card take these pairs of sides in turn
// (player 0 holds the deck); in the even ones player 1 holds the same deck,
// so that the card meets its own kind (attacks into it, its spells and traps
// to answer), in the odd ones a deck drawn at random.
inline constexpr Side kCardDeckSides[][2] = {
    {Side::Random, Side::Random}, {Side::Pointer, Side::Random}, {Side::Cpu, Side::Cpu},
    {Side::Random, Side::Cpu},    {Side::Pointer, Side::Cpu},    {Side::Cpu, Side::Random},
};
constexpr bool card_deck_mirrored(int duel) { return duel % 2 == 0; }

}  // namespace duel_sim
