// What the duel engine asks of the card database. The real database answers
// through DatabaseCardLookup (card_db_lookup.h); tests use FakeCardLookup.
#pragma once

#include <string_view>

#include "engine/state/card_facts.h"

namespace engine {

inline constexpr int kTypeTrap = 21;
inline constexpr int kTypeSpell = 22;
// The printed monster types (1-20) and attributes (1-6).
namespace monster_type {
inline constexpr int kKnight = 1;
inline constexpr int kSorcerer = 2;
inline constexpr int kBeast = 3;
inline constexpr int kWyrm = 4;
inline constexpr int kFiend = 5;
inline constexpr int kSeraph = 6;
inline constexpr int kUndead = 7;
inline constexpr int kMachine = 8;
inline constexpr int kTidal = 9;
inline constexpr int kPyre = 10;
inline constexpr int kStone = 11;
inline constexpr int kSylvan = 12;
inline constexpr int kAvian = 13;
inline constexpr int kInsect = 14;
inline constexpr int kSerpent = 15;
inline constexpr int kPhantom = 16;
inline constexpr int kBrute = 17;
inline constexpr int kStorm = 18;
inline constexpr int kReptile = 19;
inline constexpr int kPsion = 20;
}  // namespace monster_type
namespace monster_attribute {
inline constexpr int kRadiant = 1;
inline constexpr int kUmbral = 2;
inline constexpr int kTerra = 3;
inline constexpr int kAqua = 4;
inline constexpr int kBlaze = 5;
inline constexpr int kGale = 6;
}  // namespace monster_attribute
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
  CardNumber index_to_number(u16 index) const { return facts().index_to_number(index); }
  // The card index of a card number; 0 when the number names no card.
  u16 number_to_index(CardNumber number) const { return facts().number_to_index(number); }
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
inline bool names_card_number(const CardLookup& cards, CardNumber number) { return cards.number_to_index(number) != 0; }

}  // namespace engine
