// The card rules as the engine sees them: the RulesPort over the card rule
// table and the activation tests. Entries whose card families are not built
// yet keep the answers of engine::NoRules.
#pragma once

#include "effects/rules/card_rule_table.h"
#include "engine/flow/headless.h"

namespace effects {

class CardRules : public engine::NoRules {
 public:
  explicit CardRules(const RuleTable& table = card_rule_table()) : table_(table) {}
  const RuleTable& table() const { return table_; }

  int rule_slots(const Duel& duel, u16 card_index) override;
  int run_cost_step(Duel& duel, ChainLink& link, ChainLink* below) override;
  int run_target_step(Duel& duel, ChainLink& link, ChainLink* below) override;
  int run_resolve_step(Duel& duel, ChainLink& link, ChainLink* below) override;
  int can_activate_faceup(Duel& duel, ChainLink& link, ChainLink* below) override;
  int can_activate_card(Duel& duel, ChainLink& link, ChainLink* below) override;
  int can_chain_trigger(Duel& duel, u32 trigger_word, int handle, int data) override;
  int check_activation_condition(Duel& duel, ChainLink& link, ChainLink* below, int mode) override;
  int player_can_respond(Duel& duel, ChainLink& below, int player) override;

 private:
  const RuleTable& table_;
};

}  // namespace effects
