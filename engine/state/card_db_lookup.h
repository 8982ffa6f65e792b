// The engine's view of the process-wide card database (engine/cards).
#pragma once

#include "engine/state/card_lookup.h"

namespace engine {

class DatabaseCardLookup final : public CardLookup {
 public:
  // Built from the database's tables on the first call, then kept: the
  // language-independent tables are read once per run.
  const CardFacts& facts() const override;
  std::string_view dlg_text(u32 text_id) const override;
  std::string_view card_name(u16 index) const override;
};

}  // namespace engine
