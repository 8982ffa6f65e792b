// What the duel engine asks of the card database. The real database answers
// through DatabaseCardLookup (card_db_lookup.h); tests use FakeCardLookup.
#pragma once

#include <string_view>

#include "engine/state/card_facts.h"

namespace engine {

inline constexpr int kTypeTrap = 21;
inline constexpr int kTypeSpell = 22;
inline constexpr int kKindEffect = 1;
inline constexpr int kKindFusion = 2;
inline constexpr int kKindRitual = 3;
inline constexpr int kSubtypeField = 2;
inline constexpr int kSubtypeEquip = 3;
inline constexpr int kSubtypeContinuous = 4;
inline constexpr int kSubtypeQuickPlay = 5;
inline constexpr int kSubtypeRitual = 6;

class CardLookup {
 public:
  virtual ~CardLookup() = default;
  // The flat tables of every card's number and printed properties, built
  // once; a duel resolves them once and reads them directly (Duel::facts).
  virtual const CardFacts& facts() const = 0;
  // The game text of a text id ("" when the id has none).
  virtual std::string_view dlg_text(u32 text_id) const = 0;
  // The card's name in the current language ("" for no card).
  virtual std::string_view card_name(u16 /*index*/) const { return {}; }

  // The card number of a card index; 0xFFFF for an index outside the table.
  u16 index_to_number(u16 index) const { return facts().index_to_number(index); }
  // The card index of a card number; 0 when the number names no card.
  u16 number_to_index(u16 number) const { return facts().number_to_index(number); }
  // Whether the card is a monster (types 1-20).
  bool is_monster(u16 index) const { return facts().is_monster(index); }
  // The printed properties of a card index (all 0 for no card).
  PrintedCard printed(u16 index) const { return facts().printed(index); }
};

// Whether a value from outside names a card: a card index (bits 0-11 and
// nothing above) of the table, or a card number of a card.
inline bool names_card_index(const CardLookup& cards, u16 index) {
  return index != 0 && index <= 0xFFF && cards.index_to_number(index) != kNoCardNumber;
}
inline bool names_card_number(const CardLookup& cards, u16 number) { return cards.number_to_index(number) != 0; }

}  // namespace engine
