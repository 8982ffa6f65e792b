// What the duel engine asks of the card database. The real database answers
// through an adapter over its accessors; tests use FakeCardLookup.
#pragma once

#include <string_view>

#include "engine/state/card_word.h"

namespace engine {

class CardLookup {
 public:
  virtual ~CardLookup() = default;
  // The card number of a card index; 0xFFFF for an index outside the table.
  virtual u16 index_to_number(u16 index) const = 0;
  // The card index of a card number; 0 when the number names no card.
  virtual u16 number_to_index(u16 number) const = 0;
  // Whether the card is a monster (types 1-20).
  virtual bool is_monster(u16 index) const = 0;
  // The game text of a text id ("" when the id has none).
  virtual std::string_view dlg_text(u32 text_id) const = 0;
};

inline constexpr u16 kNoCardNumber = 0xFFFF;

}  // namespace engine
