// The card rules with the CPU player answering for the CPU sides: its turn,
// its attacks, its answers to the collected triggers and to chain links, and
// every pick a request, a summon or a card choice asks of it.
#pragma once

#include "effects/cards/card_rules.h"

namespace effects {

class CpuRules : public CardRules {
 public:
  explicit CpuRules(const RuleTable& table = card_rule_table()) : CardRules(table) {}

  int phase_run_cpu(Duel& duel) override;
  int cpu_respond_to_link(Duel& duel, int player, ChainLink& link) override;
  int cpu_respond_free(Duel& duel, int player) override;
  int cpu_choose_candidate(Duel& duel, int player, u16 card_index, int value) override;
  int cpu_choose_candidates(Duel& duel, int player, u16 card_index, int value, int count) override;
  int cpu_pick_hand_card(Duel& duel, int player, bool monsters_only, bool no_spells, bool spells_only) override;
  int cpu_pick_monster(Duel& duel, int player, int excluded, bool strict) override;
  int cpu_pick_opponent_hand_card(Duel& duel, int player) override;
  bool cpu_pays_upkeep(Duel& duel, int player, int zone) override;
  int cpu_upkeep_tribute(Duel& duel, int player, int zone) override;
  int cpu_answer_yes_no(Duel& duel, int player, CardNumber card_number) override;
  int cpu_declare_type(Duel& duel, int player, u16 card_index) override;
  int cpu_pick_strongest_monster(Duel& duel, int viewer, int owner, int excluded, bool by_atk, bool by_def) override;
  int cpu_max_monster_value(Duel& duel, int viewer, int owner, int excluded, bool by_atk, bool by_def) override;
  int cpu_pick_equip_target(Duel& duel, const ChainLink& link, int player, int excluded, bool fallback) override;
  int cpu_choose_summon_position(Duel& duel, int player, u16 card_index, bool forced, int fallback) override;
  // The plan word of the next attack (the attacker in bits 4-6), 0 to end
  // the battle.
  int cpu_choose_attacker(Duel& duel, int player) override;
  // The plan word of the attacker's target (bit 1 direct, else the target
  // in bits 7-9), 0 to give up the attack.
  int cpu_choose_attack_target(Duel& duel, int player, int zone) override;
  bool cpu_attacks_directly(Duel& duel, int player, int zone) override;
  int cpu_call_coin(Duel& duel, int player, int zone) override;
};

}  // namespace effects
