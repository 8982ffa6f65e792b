// The engine's view of the process-wide card database (engine/cards).
#pragma once

#include "engine/state/card_lookup.h"

namespace engine {

class DatabaseCardLookup final : public CardLookup {
 public:
  u16 index_to_number(u16 index) const override;
  u16 number_to_index(u16 number) const override;
  bool is_monster(u16 index) const override;
  PrintedCard printed(u16 index) const override;
  std::string_view dlg_text(u32 text_id) const override;
  std::string_view card_name(u16 index) const override;
};

}  // namespace engine
