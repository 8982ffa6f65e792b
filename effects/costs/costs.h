// Slot 4 of the card rule table: what an activation costs (life points,
// tributes, discards, cards removed from play, or a question the player must
// answer first). A machine answers 0 while it runs, positive once paid,
// negative when the cost cannot be paid and the link leaves the chain.
//
// A human's cost that is paid at once is owed until his targets are chosen
// (chain_info::kCostOwed), so that backing out of the targets leaves nothing
// paid; eff_pay_owed_cost pays it then.
#pragma once

#include <span>

#include "effects/rules/rule_table.h"

namespace effects {

// The cost machine of every card that fills slot 4.
std::span<const SlotCallback<CostFn>> cost_slots();

// Pays the cost the link still owes, if any.
void eff_pay_owed_cost(Duel& duel, ChainLink& link);

}  // namespace effects
