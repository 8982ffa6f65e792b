#include "engine/state/card_db_lookup.h"

#include "engine/cards/card_db.h"

namespace engine {

u16 DatabaseCardLookup::index_to_number(u16 index) const { return card_index_to_number(index); }

u16 DatabaseCardLookup::number_to_index(u16 number) const { return card_number_to_index(number); }

bool DatabaseCardLookup::is_monster(u16 index) const { return card_is_monster(index) != 0; }

PrintedCard DatabaseCardLookup::printed(u16 index) const {
  if (index == 0 || index_to_number(index) == kNoCardNumber) return {};
  return PrintedCard{card_get_type(index),  card_get_attribute(index), card_get_level(index),
                     card_get_kind(index),  card_get_subtype(index),   card_get_atk(index),
                     card_get_def(index)};
}

std::string_view DatabaseCardLookup::dlg_text(u32 text_id) const { return card_get_dlg_text(text_id); }

std::string_view DatabaseCardLookup::card_name(u16 index) const {
  const char* name = card_get_name(index);
  return name ? std::string_view(name) : std::string_view{};
}

}  // namespace engine
