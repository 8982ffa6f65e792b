/*
 * Gathers the conditions of the eight families and of the ritual spells into one list. The list is
 * built on the first call and kept for the program's run, so the returned span stays valid.
 */
#include "effects/conditions/conditions.h"

#include <vector>

#include "effects/conditions/condition_terms.h"
#include "effects/ritual/ritual.h"

namespace effects {

std::span<const SlotCallback<ConditionFn>> condition_slots() {
  static const std::vector<SlotCallback<ConditionFn>> slots = [] {
    std::vector<SlotCallback<ConditionFn>> list;
    conditions::add_own_state_conditions(list);
    conditions::add_life_point_conditions(list);
    conditions::add_hand_and_deck_conditions(list);
    conditions::add_tribute_conditions(list);
    conditions::add_summon_conditions(list);
    conditions::add_board_conditions(list);
    conditions::add_battle_conditions(list);
    conditions::add_chain_conditions(list);
    for (RitualEntry entry : g_RitualTable)
      if (ritual_spell(entry) != kNoCard) list.push_back({ritual_spell(entry), &eff_ritual_condition});
    return list;
  }();
  return slots;
}

}  // namespace effects
