// A simple CPU side for the engine's own tests, which cannot link the CPU
// player of the effects: it plays its turns through the phases with a main
// phase that summons its strongest monster that needs no tribute and attacks
// what it can beat, and answers every question at once with the first thing
// that fits.
#pragma once

#include "engine/flow/headless.h"

namespace engine {

class SimpleCpuRules : public NoRules {
 public:
  int phase_run_cpu(Duel& duel) override;
  int cpu_choose_candidate(Duel& duel, int player, u16 card_index, int value) override;
  int cpu_pick_hand_card(Duel& duel, int player, bool monsters_only, bool no_spells, bool spells_only) override;
  int cpu_pick_monster(Duel& duel, int player, int excluded, bool strict) override;
  int cpu_pick_strongest_monster(Duel& duel, int viewer, int owner, int excluded, bool by_atk, bool by_def) override;
  int cpu_choose_attacker(Duel& duel, int player) override;
  int cpu_choose_attack_target(Duel& duel, int player, int zone) override;
};

// The CPU's main step of the simple source: main phase 1 with one summon,
// then the battle when a monster may attack.
int phase_main_cpu_simple(Duel& duel);

}  // namespace engine
