// Slot 3 of the card rule table: each card's own answer to whether its effect
// may be activated now, asked last by the activation tests. The conditions
// come in families by the state they look at (the card's own place and
// timing, life points, hand and deck, tributes, summons, the board, answered
// triggers and battle, answers to a chain link); the ritual spells share the
// ritual condition. A condition reads the duel and changes nothing.
#pragma once

#include <span>

#include "effects/rules/rule_table.h"

namespace effects {

// The condition of every card that fills slot 3, for the card rule table.
std::span<const SlotCallback<ConditionFn>> condition_slots();

}  // namespace effects
