// The card facts the rules read on every tick (card numbers, indexes, the
// monster test and the printed properties) in flat tables, read by inline
// functions. A card lookup builds them once for its cards; a duel resolves
// its lookup's table once and reads it directly.
#pragma once

#include <vector>

#include "engine/cards/card_number.h"
#include "engine/state/card_word.h"

namespace engine {

// The printed properties of a card as the database answers them: spells,
// traps and other non-monsters have no level, ATK, DEF or monster attribute.
struct PrintedCard {
  int type = 0;       // 1-20 monster types, 21 trap, 22 spell, 23, 24
  int attribute = 0;  // 1-6 monsters, 8 spells, 9 traps
  int level = 0;
  int kind = 0;       // 0 normal, 1 effect, 2 fusion, 3 ritual, 7 spell, 8 trap, 9 other
  int subtype = 0;    // spells and traps: 2 field, 3 equip, 5 quick-play ...
  int atk = 0;
  int def = 0;
};

class CardFacts {
 public:
  // Every 12-bit card index has its entry; the card numbers 0-3999 (first
  // and second printings) their index.
  static constexpr unsigned kIndexSlots = 1u << 12;
  static constexpr unsigned kNumberSlots = 4000;
  // The property table repeats every 2048 indexes, as the database reads it:
  // the monster test of a card word whose owner bit is set answers for its card.
  static constexpr unsigned kPropertyPeriod = 2048;

  CardFacts()
      : numbers_(kIndexSlots, kNoCardNumber), printed_(kIndexSlots), monster_(kPropertyPeriod, 0),
        indexes_(kNumberSlots, 0) {}

  // The card number of a card index; kNoCardNumber for an index that names no card.
  CardNumber index_to_number(u16 index) const { return index < kIndexSlots ? numbers_[index] : kNoCardNumber; }
  // The card index of a card number; 0 when the number names no card.
  u16 number_to_index(CardNumber card) const {
    const u16 number = card_number_value(card);
    return number < kNumberSlots ? indexes_[number] : 0;
  }
  // Whether the card is a monster (types 1-20).
  bool is_monster(u16 index) const { return monster_[index % kPropertyPeriod] != 0; }
  // The printed properties (all 0 for no card).
  const PrintedCard& printed(u16 index) const { return index < kIndexSlots ? printed_[index] : kNone; }

  // Filling the tables (a lookup does it once, a test's lookup per card it adds).
  void set_card(u16 index, CardNumber number, const PrintedCard& printed) {
    numbers_[index] = number;
    printed_[index] = printed;
    ++edits_;
  }
  void set_monster(u16 index, bool monster) {
    monster_[index] = monster ? 1 : 0;
    ++edits_;
  }
  void set_index(CardNumber number, u16 index) {
    indexes_[card_number_value(number)] = index;
    ++edits_;
  }
  // Raised by every change of the tables: what was derived from
  // the tables before is to be derived anew.
  unsigned edits() const { return edits_; }

 private:
  static constexpr PrintedCard kNone{};
  std::vector<CardNumber> numbers_;
  std::vector<PrintedCard> printed_;
  std::vector<u8> monster_;
  std::vector<u16> indexes_;
  unsigned edits_ = 0;
};

}  // namespace engine
