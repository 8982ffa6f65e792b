// The card numbers held in zones 0-10 of both sides: the rules ask on every
// step whether one of a few dozen cards lies on the board, and mostly none
// does. While a BoardCensusScope lasts (board_queries.h), the counts and
// searches by card number answer "none" for a number the census lacks
// without walking the zones; any other answer still comes from the records.
#pragma once

#include <array>

#include "engine/state/card_facts.h"

namespace engine {

struct Duel;

struct BoardCensus {
  static constexpr int kZones = 2 * (kFieldZone + 1);

  // Copies of each card number below CardFacts::kNumberSlots in the zones;
  // a number past it "may be held" whatever the counts say.
  std::array<u8, CardFacts::kNumberSlots> copies{};
  // The card index of each zone (player * 11 + zone) as last counted, and
  // the tables (and their state) its numbers were read from.
  std::array<u16, kZones> indexes{};
  // Bit player * 11 + zone for each zone that held a card then.
  u32 occupied = 0;
  const CardFacts* facts = nullptr;
  unsigned facts_edits = 0;

  bool may_hold(u16 number) const { return number >= CardFacts::kNumberSlots || copies[number] != 0; }
};

// Brings the census to the zones as they stand: only the zones whose card
// changed since the last count are looked up (all of them when the card
// tables changed). The result is the same as counting afresh.
void board_census_update(BoardCensus& census, const Duel& duel);

}  // namespace engine
