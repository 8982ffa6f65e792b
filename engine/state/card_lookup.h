// What the duel engine asks of the card database. The real database answers
// through DatabaseCardLookup (card_db_lookup.h); tests use FakeCardLookup.
#pragma once

#include <string_view>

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
  // The card number of a card index; 0xFFFF for an index outside the table.
  virtual u16 index_to_number(u16 index) const = 0;
  // The card index of a card number; 0 when the number names no card.
  virtual u16 number_to_index(u16 number) const = 0;
  // Whether the card is a monster (types 1-20).
  virtual bool is_monster(u16 index) const = 0;
  // The printed properties of a card index (all 0 for no card).
  virtual PrintedCard printed(u16 index) const = 0;
  // The game text of a text id ("" when the id has none).
  virtual std::string_view dlg_text(u32 text_id) const = 0;
  // The card's name in the current language ("" for no card).
  virtual std::string_view card_name(u16 /*index*/) const { return {}; }
};

inline constexpr u16 kNoCardNumber = 0xFFFF;

// Whether a value from outside names a card: a card index (bits 0-11 and
// nothing above) of the table, or a card number of a card.
inline bool names_card_index(const CardLookup& cards, u16 index) {
  return index != 0 && index <= 0xFFF && cards.index_to_number(index) != kNoCardNumber;
}
inline bool names_card_number(const CardLookup& cards, u16 number) { return cards.number_to_index(number) != 0; }

}  // namespace engine
