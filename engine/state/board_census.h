// The card numbers held in zones 0-10 of both sides: the rules ask on every
// step whether one of a few dozen cards lies on the board, and mostly none
// does. While a BoardCensusScope lasts (board_queries.h), the counts and
// searches by card number answer "none" for a number the census lacks
// without walking the zones; any other answer still comes from the records.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <type_traits>

#include "engine/state/card_facts.h"

namespace engine {

struct Duel;

// Card numbers in bits: bit n % 256 of each number. Two summaries without a
// common bit hold no number in common.
using NumberSummary = std::array<std::uint64_t, 4>;

constexpr void summary_add(NumberSummary& summary, CardNumber card) {
  const u16 number = card_number_value(card);
  summary[(number % 256) / 64] |= std::uint64_t{1} << (number % 64);
}

constexpr bool summaries_meet(const NumberSummary& a, const NumberSummary& b) {
  return ((a[0] & b[0]) | (a[1] & b[1]) | (a[2] & b[2]) | (a[3] & b[3])) != 0;
}

// A fixed list of up to 32 card numbers that the rules look for on every
// step, made once with its summary.
class CardNumberList {
 public:
  static constexpr std::size_t kCapacity = 32;
  consteval CardNumberList(std::initializer_list<CardNumber> numbers) {
    for (const CardNumber number : numbers) {
      numbers_[count_++] = number;  // more than kCapacity numbers do not compile
      summary_add(summary_, number);
    }
  }
  constexpr std::span<const CardNumber> numbers() const { return {numbers_.data(), count_}; }
  constexpr const NumberSummary& summary() const { return summary_; }

 private:
  std::array<CardNumber, kCapacity> numbers_{};
  std::size_t count_ = 0;
  NumberSummary summary_{};
};

struct BoardCensus {
  static constexpr int kZones = 2 * (kFieldZone + 1);

  // Copies of each card number below CardFacts::kNumberSlots in the zones;
  // a number past it "may be held" whatever the counts say.
  std::array<u8, CardFacts::kNumberSlots> copies{};
  // The card index of each zone (player * 11 + zone) as last counted, and
  // the tables (and their state) its numbers were read from.
  std::array<u16, kZones> indexes{};
  // The whole card word of each zone as last seen (a new handle alone
  // changes no count).
  std::array<CardWord, kZones> words{};
  // Bit player * 11 + zone for each zone that held a card then.
  u32 occupied = 0;
  // The summary of the numbers held then (any number, in the card table or not).
  NumberSummary summary{};
  const CardFacts* facts = nullptr;
  unsigned facts_edits = 0;

  bool may_hold(CardNumber card) const {
    const u16 number = card_number_value(card);
    return number >= CardFacts::kNumberSlots || copies[number] != 0;
  }
  // False when the zones held none of the list's numbers.
  bool may_hold_any(const CardNumberList& list) const { return summaries_meet(summary, list.summary()); }
};

// What the negation marks are derived from, besides the card tables: each
// zone's card word, face and flags (and its placement serial, which changes
// only with the card), the duel's flags and the cards on their
// way out. A refresh of the marks that changed nothing changes nothing on
// equal inputs (a seal card's exemptions are read from its links, which
// these leave out: with one on the board the refresh always runs).
struct ZoneMarks {
  static constexpr int kZones = BoardCensus::kZones;
  const CardFacts* facts = nullptr;  // none: equal to no board
  // Each zone record's first eight bytes (its card word, placement serial
  // and face) and its flags.
  std::array<std::uint64_t, kZones> heads;
  std::array<std::uint32_t, kZones> flags;
  std::uint32_t duel_flags = 0;
  std::uint32_t destroy_mask = 0;
  std::uint64_t facts_edits = 0;  // wide: the record has no padding

  // Compared as bytes: the record has no padding.
  friend bool operator==(const ZoneMarks& a, const ZoneMarks& b) { return std::memcmp(&a, &b, sizeof(ZoneMarks)) == 0; }
};
static_assert(std::has_unique_object_representations_v<ZoneMarks>);

ZoneMarks zone_marks_of(const Duel& duel);

// Brings the census to the zones as they stand: only the zones whose card
// changed since the last count are looked up (all of them when the card
// tables changed). The result is the same as counting afresh.
void board_census_update(BoardCensus& census, const Duel& duel);

}  // namespace engine
