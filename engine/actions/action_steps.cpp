/*
 * Fills the flow's slots with the summon and battle functions, so that the flow reaches them
 * through its table. Functions that already match their slot are assigned as they are; lambdas
 * adapt the others by fixing an argument, unpacking one or returning 0.
 */
#include "engine/actions/action_steps.h"

#include "engine/actions/battle.h"
#include "engine/actions/pointer_actions.h"
#include "engine/actions/summon.h"
#include "engine/flow/player_requests.h"

namespace engine {

void fill_action_steps(FlowSteps& steps) {
  steps.summon_run = summon_run;
  steps.summon_start_special = [](Duel& duel, int player, CardWord* card, bool face_up, int position_bits,
                                  int source_location, int source_index) {
    return summon_start_special(duel, player, *card, face_up, static_cast<u16>(position_bits), source_location,
                                source_index);
  };
  steps.battle_run_step = [](Duel& duel) { return battle_run_step(duel, duel.rec.turn_player()); };
  steps.battle_can_attack = battle_can_attack;
  steps.request_battle = [](Duel& duel) {
    return battle_run_request(duel, req_player(duel), duel.rec.state.request.args[0] != 0);
  };
  steps.battle_calc_stats = [](Duel& duel) {
    battle_calc_stats(duel, false);
    return 0;
  };
  steps.battle_resolve_damage = [](Duel& duel) {
    battle_resolve_damage(duel, false);
    return 0;
  };
  steps.battle_refresh_ready_mask = [](Duel& duel, int player) {
    // With true the mask also counts monsters that have attacked already, unlike the refresh made
    // when an attacker is being chosen.
    battle_refresh_ready_mask(duel, player, true);
    return 0;
  };
  steps.play_hand_response = [](Duel& duel) {
    return act_play_spell_trap(duel, true, PlayedActivation::AnswersChain);
  };
}

}  // namespace engine
