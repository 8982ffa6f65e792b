// The answers of the RulesPort that come from a card rule table and the
// activation tests: the slots a card fills, one tick of its cost, target and
// resolve machines, and whether a card may be activated or respond. The
// game's CardRules (effects/cards) adds the chain's watchers and the response
// window over the game's table, and CpuRules (effects/cpu) the CPU's answers;
// an entry that none of them answers keeps the answer of engine::NoRules.
#pragma once

#include "effects/rules/rule_table.h"
#include "engine/flow/headless.h"

namespace effects {

class TableRules : public engine::NoRules {
 public:
  explicit TableRules(const RuleTable& table);
  TableRules(const TableRules& other);
  ~TableRules() override;
  const RuleTable& table() const { return table_; }

  int rule_slots(const Duel& duel, u16 card_index) override;
  int run_cost_step(Duel& duel, ChainLink& link, ChainLink* below) override;
  int run_target_step(Duel& duel, ChainLink& link, ChainLink* below) override;
  int run_resolve_step(Duel& duel, ChainLink& link, ChainLink* below) override;
  int can_activate_faceup(Duel& duel, ChainLink& link, ChainLink* below) override;
  int can_activate_card(Duel& duel, ChainLink& link, ChainLink* below) override;
  int can_chain_trigger(Duel& duel, u32 trigger_word, int handle, int data) override;
  int check_activation_condition(Duel& duel, ChainLink& link, ChainLink* below, int mode) override;
  int check_cost_and_condition(Duel& duel, ChainLink& link, ChainLink* below) override;
  int player_can_respond(Duel& duel, ChainLink& below, int player) override;

 private:
  const RuleTable& table_;
};

}  // namespace effects
