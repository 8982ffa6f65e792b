// The card rules as the engine sees them: the RulesPort over the game's card
// rule table, the activation tests and the slot families. Entries whose
// families are not built yet keep the answers of engine::NoRules.
#pragma once

#include "effects/cards/card_rule_table.h"
#include "effects/rules/table_rules.h"

namespace effects {

class CardRules : public TableRules {
 public:
  explicit CardRules(const RuleTable& table = card_rule_table()) : TableRules(table) {}

  // A human's cost owed until his targets are chosen is paid once they are.
  int run_target_step(Duel& duel, ChainLink& link, ChainLink* below) override;
  int equip_target_ok(Duel& duel, const ChainLink& equip, ZoneRef target) override;
  void build_candidates(Duel& duel, int player, int card_number, int value) override;
  int filter_linked_tribute(Duel& duel, const ChainLink& link, ZoneRef position) override;
};

}  // namespace effects
