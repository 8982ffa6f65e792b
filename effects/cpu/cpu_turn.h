// The CPU player's turn: the six turn procedures with the CPU's own main
// phase, whose steps decide one act at a time (a summon, a flip or a change
// of position, an activation from its per-card table, the attacks of the
// battle, a set) and are called again once the engine has carried it out.
#pragma once

#include "engine/state/duel.h"

namespace effects {

using engine::Duel;

// The driver of the CPU's turn: 0 while the turn goes on, 1 once its
// procedures are done. The CPU record is cleared as each turn starts.
int cpu_phase_run(Duel& duel);
// The main-phase procedure: 1 when the main phase is over.
int phase_main_cpu(Duel& duel);

// Records the normal summon (position 0) or set of the hand monster as the
// action menu does, for the engine to run through the summon's own procedure
// (which takes the tributes its rules ask, picked by the CPU). A tribute that
// is one of the player's own set monsters worth flipping is flip summoned
// instead, and the decision is made again; without the tributes, a zone or
// the menu's offer the decision is dropped.
enum class HandSummon { Started, Dropped, FlippedInstead };
HandSummon cpu_summon_hand_monster(Duel& duel, int player, int hand_index, int position);

// The spells and traps of the summon step, and the card used just before
// the battle: 1 when one was used.
int cpu_use_spells_traps(Duel& duel, int player);
int cpu_battle_preparation(Duel& duel, int player);
// The flips and position changes by card: the table's run for them, then
// the set monsters worth flip summoning and two monsters that change their
// position against monsters; 1 when one act was started.
int cpu_flip_and_position(Duel& duel, int player);
// Whether the turn player's set monster at the zone is worth flip summoning.
int cpu_should_flip(Duel& duel, int zone);
// Flips or turns the monster into the position the CPU wants for the battle
// (`judged`: by its position judgement, else attack when it attacked in a
// fresh simulation); 1 when it acted.
int cpu_position_for_battle(Duel& duel, int player, int zone, bool judged);
// The same for the zones asked one after the other while the board stands
// still: the first that needs the simulation plays it, the others read it.
struct BattlePhaseTrial {
  bool played = false;
  engine::u16 attacked = 0;  // the zones that attacked in it
};
int cpu_position_for_battle(Duel& duel, int player, int zone, bool judged, BattlePhaseTrial& trial);

}  // namespace effects
