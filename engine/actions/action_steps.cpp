#include "engine/actions/action_steps.h"

#include "engine/actions/battle.h"
#include "engine/actions/summon.h"

namespace engine {

void fill_action_steps(FlowSteps& steps) {
  steps.summon_run = summon_run;
  steps.battle_calc_stats = [](Duel& duel) {
    battle_calc_stats(duel, false);
    return 0;
  };
  steps.battle_resolve_damage = [](Duel& duel) {
    battle_resolve_damage(duel, false);
    return 0;
  };
  steps.battle_refresh_ready_mask = [](Duel& duel, int player) {
    battle_refresh_ready_mask(duel, player, true);
    return 0;
  };
  steps.net_message = summon_net_message;
}

}  // namespace engine
