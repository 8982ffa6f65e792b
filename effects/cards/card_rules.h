// The card rules as the engine sees them: the RulesPort over the game's card
// rule table, the activation tests, the slot families and the chain's
// watchers and response window. The CPU's answers are CpuRules'
// (effects/cpu); without them those entries keep the answers of
// engine::NoRules (no pick, no response).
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
  void build_candidates(Duel& duel, int player, CardNumber card_number, int value) override;
  int filter_linked_tribute(Duel& duel, const ChainLink& link, ZoneRef position) override;

  // The chain's watchers and the response window.
  int negated_by_state(Duel& duel, int player, int zone, u16 card_index) override;
  int refresh_negations(Duel& duel) override;
  void step_turn_counters(Duel& duel, int player) override;
  int run_trigger_checks(Duel& duel) override;
  int aura_destroy_check(Duel& duel) override;
  int response_window(Duel& duel) override;
  int remote_response_ask(Duel& duel) override;
  void count_sent_to_grave(Duel& duel, int owner, int count) override;
  void count_discards(Duel& duel, int player, int count) override;
  void on_discard(Duel& duel, int player) override;
  void count_draws(Duel& duel, int player) override;
  void count_lp_gains(Duel& duel, int player) override;
  void hand_activation_toll(Duel& duel, int player) override;
  void standby_counter(Duel& duel, int player, int zone) override;
  void on_summon_gain_lp(Duel& duel, int player, int zone) override;
  void show_trap_negation(Duel& duel) override;
};

}  // namespace effects
