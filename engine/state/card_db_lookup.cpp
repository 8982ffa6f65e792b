/*
 * Copies the process-wide card database into the flat CardFacts tables on first use and hands
 * texts and names through from the database directly. The tables are shared by all lookups of this
 * class.
 */
#include "engine/state/card_db_lookup.h"

#include "engine/cards/card_db.h"

namespace engine {

namespace {

PrintedCard printed_in_database(unsigned index) {
  // Index 0 and an index without a number keep the all-zero properties, which is how callers
  // recognise no card.
  if (index == 0 || card_index_to_number(index) == kNoCardNumber) return {};
  return PrintedCard{card_get_type(index),  card_get_attribute(index), card_get_level(index),
                     card_get_kind(index),  card_get_subtype(index),   card_get_atk(index),
                     card_get_def(index)};
}

CardFacts facts_of_database() {
  CardFacts facts;
  for (unsigned index = 0; index < CardFacts::kIndexSlots; ++index)
    facts.set_card(static_cast<u16>(index), card_index_to_number(index), printed_in_database(index));
  // The monster table has only 2048 entries and is read modulo that, so it is filled in a loop of
  // its own.
  for (unsigned index = 0; index < CardFacts::kPropertyPeriod; ++index)
    facts.set_monster(static_cast<u16>(index), card_is_monster(index) != 0);
  for (unsigned number = 0; number < CardFacts::kNumberSlots; ++number) {
    const CardNumber card = card_number_from(static_cast<u16>(number));
    facts.set_index(card, card_number_to_index(card));
  }
  return facts;
}

}  // namespace

const CardFacts& DatabaseCardLookup::facts() const {
  static const CardFacts facts = facts_of_database();
  return facts;
}

std::string_view DatabaseCardLookup::dlg_text(u32 text_id) const { return card_get_dlg_text(text_id); }

std::string_view DatabaseCardLookup::card_name(u16 index) const {
  // The database may answer null, from which a string_view must not be built.
  const char* name = card_get_name(index);
  return name ? std::string_view(name) : std::string_view{};
}

}  // namespace engine
