// The CPU player's turn: the six turn procedures with the CPU's own main
// phase, whose steps decide one act at a time (a summon, a flip or a change
// of position, the attacks of the battle) and are called again once the
// engine has carried it out. The steps that take cards from the per-card
// table (activations, spells and traps, sets) find nothing to do yet.
#pragma once

#include "engine/state/duel.h"

namespace effects {

using engine::Duel;

// The driver of the CPU's turn: 0 while the turn goes on, 1 once its
// procedures are done. The CPU record is cleared as each turn starts.
int cpu_phase_run(Duel& duel);
// The main-phase procedure: 1 when the main phase is over.
int phase_main_cpu(Duel& duel);

// Starts the normal summon (position 0) or set of the hand monster with the
// tributes the CPU picks; 1 when it started, 0 when the decision is dropped
// for want of tributes or a zone.
int cpu_summon_hand_monster(Duel& duel, int player, int hand_index, int position);
// Flips or turns the monster into the position the CPU wants for the battle
// (`judged`: by its position judgement, else attack when it attacked in a
// fresh simulation); 1 when it acted.
int cpu_position_for_battle(Duel& duel, int player, int zone, bool judged);

}  // namespace effects
