/*
 * Connects the engine's rules port to the effect functions. Nearly every method hands its
 * arguments on unchanged and returns what the function answers, keeping no state here. The
 * exception is the target step, which runs the table's version first and then settles a cost the
 * link may still owe. Rule changes therefore belong in the functions called, not in these
 * forwards.
 */
#include "effects/cards/card_rules.h"

#include "effects/candidates/candidates.h"
#include "effects/chain/negation.h"
#include "effects/chain/response_window.h"
#include "effects/chain/watchers.h"
#include "effects/costs/costs.h"
#include "effects/filters/target_filters.h"

namespace effects {

// The sign of the table's answer decides the debt: above 0 it is paid, below 0 it is dropped, and
// at 0 the link keeps it for a later call.
int CardRules::run_target_step(Duel& duel, ChainLink& link, ChainLink* below) {
  const int r = TableRules::run_target_step(duel, link, below);
  if (r > 0) eff_pay_owed_cost(duel, link);
  // Clears just this bit and keeps the link's other info. The cast is needed because ~ widens the
  // value to int.
  if (r < 0) link.info &= static_cast<u16>(~engine::chain_info::kCostOwed);
  return r;
}

int CardRules::equip_target_ok(Duel& duel, const ChainLink& equip, ZoneRef target) {
  return eff_equip_target_ok(duel, equip, target);
}

void CardRules::build_candidates(Duel& duel, int player, CardNumber card_number, int value) {
  eff_build_candidates(duel, player, card_number, value);
}

int CardRules::filter_linked_tribute(Duel& duel, const ChainLink& link, ZoneRef position) {
  return eff_filter_linked_tribute(duel, link, position);
}

// Reads the negation flags as they stand; refresh_negations is what brings them up to date.
int CardRules::negated_by_state(Duel& duel, int player, int zone, u16 card_index) {
  return eff_negated_by_state(duel, player, zone, card_index);
}
int CardRules::refresh_negations(Duel& duel) { return eff_refresh_negations(duel); }
void CardRules::step_turn_counters(Duel& duel, int player) { eff_step_turn_counters(duel, player); }
int CardRules::run_trigger_checks(Duel& duel) { return eff_run_trigger_checks(duel); }
int CardRules::aura_destroy_check(Duel& duel) { return eff_aura_destroy_check(duel); }
int CardRules::response_window(Duel& duel) { return chain_response_window(duel); }
int CardRules::remote_response_ask(Duel& duel) { return eff_remote_response_ask(duel); }
void CardRules::count_sent_to_grave(Duel& duel, int owner, int count) { eff_count_sent_to_grave(duel, owner, count); }
void CardRules::count_discards(Duel& duel, int player, int count) { eff_count_opponent_discards(duel, player, count); }
void CardRules::on_discard(Duel& duel, int player) { eff_answer_discard(duel, player); }
void CardRules::count_draws(Duel& duel, int player) { eff_count_draws(duel, player); }
void CardRules::count_lp_gains(Duel& duel, int player) { eff_count_lp_gains(duel, player); }
void CardRules::hand_activation_toll(Duel& duel, int player) { eff_hand_activation_toll(duel, player); }
void CardRules::standby_counter(Duel& duel, int player, int zone) { eff_standby_counter(duel, player, zone); }
void CardRules::on_summon_gain_lp(Duel& duel, int player, int zone) { eff_on_summon_gain_lp(duel, player, zone); }
void CardRules::show_trap_negation(Duel& duel) { eff_show_trap_negation(duel); }

}  // namespace effects
