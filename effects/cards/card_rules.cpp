#include "effects/cards/card_rules.h"

#include "effects/candidates/candidates.h"
#include "effects/costs/costs.h"
#include "effects/filters/target_filters.h"

namespace effects {

int CardRules::run_target_step(Duel& duel, ChainLink& link, ChainLink* below) {
  const int r = TableRules::run_target_step(duel, link, below);
  if (r > 0) eff_pay_owed_cost(duel, link);
  if (r < 0) link.info &= static_cast<u16>(~engine::chain_info::kCostOwed);
  return r;
}

int CardRules::equip_target_ok(Duel& duel, const ChainLink& equip, ZoneRef target) {
  return eff_equip_target_ok(duel, equip, target);
}

void CardRules::build_candidates(Duel& duel, int player, int card_number, int value) {
  eff_build_candidates(duel, player, static_cast<u16>(card_number), value);
}

int CardRules::filter_linked_tribute(Duel& duel, const ChainLink& link, ZoneRef position) {
  return eff_filter_linked_tribute(duel, link, position);
}

}  // namespace effects
