/*
 * Hands the questions the card rules ask of a CPU player to the free functions in the effects
 * namespace. The class adds no state of its own: what the CPU remembers between calls lives in
 * duel.rec.cpu, inside the Duel passed to each method. Most answers go back as they come; the
 * yes/no answer and the two attack choices are converted first.
 */
#include "effects/cpu/cpu_rules.h"

#include "effects/cpu/cpu_answers.h"
#include "effects/cpu/cpu_battle.h"
#include "effects/cpu/cpu_card_table.h"
#include "effects/cpu/cpu_choices.h"
#include "effects/cpu/cpu_judge.h"
#include "effects/cpu/cpu_turn.h"

namespace effects {

// Called again until it returns 1: each call moves the turn on by a step, and a phase_word of 0
// clears the CPU record first.
int CpuRules::phase_run_cpu(Duel& duel) { return cpu_phase_run(duel); }

int CpuRules::cpu_respond_to_link(Duel& duel, int player, ChainLink& link) {
  // The effects:: prefix is needed here and below: the unqualified name would find this member
  // first and recurse without end.
  return effects::cpu_respond_to_link(duel, player, link);
}

int CpuRules::cpu_respond_free(Duel& duel, int player) { return effects::cpu_respond_free(duel, player); }

int CpuRules::cpu_choose_candidate(Duel& duel, int player, u16 card_index, int value) {
  return effects::cpu_choose_candidate(duel, player, card_index, value);
}

int CpuRules::cpu_choose_candidates(Duel& duel, int player, u16 card_index, int value, int count) {
  return effects::cpu_choose_candidates(duel, player, card_index, value, count);
}

int CpuRules::cpu_pick_hand_card(Duel& duel, int player, bool monsters_only, bool no_spells, bool spells_only) {
  return effects::cpu_pick_hand_card(duel, player, monsters_only, no_spells, spells_only);
}

int CpuRules::cpu_pick_monster(Duel& duel, int player, int excluded, bool strict) {
  return effects::cpu_pick_monster(duel, player, excluded, strict);
}

int CpuRules::cpu_pick_opponent_hand_card(Duel& duel, int player) {
  return effects::cpu_pick_opponent_hand_card(duel, player);
}

bool CpuRules::cpu_pays_upkeep(Duel& duel, int player, int zone) {
  return effects::cpu_pays_upkeep(duel, player, zone);
}

int CpuRules::cpu_upkeep_tribute(Duel& duel, int player, int zone) {
  return effects::cpu_upkeep_tribute(duel, player, zone);
}

int CpuRules::cpu_answer_yes_no(Duel& duel, int player, CardNumber card_number) {
  // The caller expects an int, so the answer is narrowed to exactly 1 or 0.
  return effects::cpu_answer_yes_no(duel, player, card_number) ? 1 : 0;
}

int CpuRules::cpu_declare_type(Duel& duel, int player, u16 card_index) {
  return effects::cpu_declare_type(duel, player, card_index);
}

int CpuRules::cpu_pick_strongest_monster(Duel& duel, int viewer, int owner, int excluded, bool by_atk, bool by_def) {
  return effects::cpu_pick_strongest_monster(duel, viewer, owner, excluded, by_atk, by_def);
}

int CpuRules::cpu_max_monster_value(Duel& duel, int viewer, int owner, int excluded, bool by_atk, bool by_def) {
  return effects::cpu_max_monster_value(duel, viewer, owner, excluded, by_atk, by_def);
}

int CpuRules::cpu_pick_equip_target(Duel& duel, const ChainLink& link, int player, int excluded, bool fallback) {
  return effects::cpu_pick_equip_target(duel, link, player, excluded, fallback);
}

// The turn code reads 0 as a face-up summon and any other answer as a set.
int CpuRules::cpu_choose_summon_position(Duel& duel, int player, u16 card_index, bool forced, int fallback) {
  return effects::cpu_choose_summon_position(duel, player, card_index, forced, fallback);
}

int CpuRules::cpu_choose_attacker(Duel& duel, int player) {
  // The plan is read only after the planner succeeds, so a word left from an earlier attack is
  // never returned. An attacker in zone 3 shows as 3 << 4 = 0x30.
  return cpu_plan_next_attack(duel, player) ? duel.rec.cpu.attack_plan : 0;
}

int CpuRules::cpu_choose_attack_target(Duel& duel, int player, int zone) {
  // Shares attack_plan with cpu_choose_attacker, so a caller should keep the earlier word if it
  // still needs it. A target in zone 2 shows as 2 << 7 = 0x100.
  return effects::cpu_choose_attack_target(duel, player, zone) ? duel.rec.cpu.attack_plan : 0;
}

bool CpuRules::cpu_attacks_directly(Duel& duel, int player, int zone) {
  return effects::cpu_attacks_directly(duel, player, zone);
}

int CpuRules::cpu_call_coin(Duel& duel, int player, int zone) { return effects::cpu_call_coin(duel, player, zone); }

}  // namespace effects
