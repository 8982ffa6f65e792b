// The CPU's last simulated battle phase, kept with the board it was played
// on: the duel state and the battle record whole, byte for byte, the card
// tables (and their state), the duel version and the player. A simulation
// asked of an equal board reads what the last one found instead of playing
// it again; any change of those records makes the board unequal. Not part of
// the duel's state.
#pragma once

#include "engine/state/battle_record.h"
#include "engine/state/card_facts.h"
#include "engine/state/duel_state.h"

namespace engine {

struct SimulatedBattleMemo {
  bool known = false;
  int player = 0;
  const CardFacts* facts = nullptr;
  unsigned facts_edits = 0;
  u16 version = 0;
  DuelState state{};
  BattleRecord battle{};
  // What the simulation found: its total, the sim_counts fields it sets
  // (the destroyed counts) and the zones that attacked.
  int total = 0;
  u16 counts = 0;
  u16 attacked = 0;
};

}  // namespace engine
