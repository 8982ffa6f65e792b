// Slot 5 of the card rule table: the target-selection machines. A machine
// asks the link's player which cards, zones, players or values the effect
// will act on and records them in the link. A human answers through the
// prompt, the pointer and dialogs, tick after tick; a CPU side decides at
// once by the CPU's target rules below. Answers: 0 not finished, positive
// done (with or without targets), negative the activation is abandoned.
#pragma once

#include <span>

#include "effects/rules/rule_table.h"

namespace effects {

// The target machine of every card that fills slot 5.
std::span<const SlotCallback<SelectTargetFn>> target_slots();

// The CPU's target rules.
// The player's monster zone (0-4, not `excluded`) passing the filter whose
// current ATK and/or DEF is best by the signs (+1 highest, -1 lowest, 0
// unused); -1 when none.
int cpu_pick_zone_by_stats(Duel& duel, const ChainLink& link, int player, int atk_sign, int def_sign,
                           int excluded = -1);
// The first zone passing the filter in a shuffled order of zones 0-10, the
// player's side first, then the other: recorded, 1; 0 when none.
int cpu_pick_random_target(Duel& duel, ChainLink& link, int player);
// The CPU's target rules, each named by what it picks; a card's machine
// names its rule.
enum class CpuTarget : u8 {
  kRandomFoeFirst,              // a random target, the opponent's side first
  kRandomOwnFirst,              // a random target, its own side first
  kHighestAtkFoe,               // the opponent's monster of highest ATK (or the one in battle with the card)
  kEquipHolder,                 // the monster an equip card goes to, on the side the card favours
  kFoeSpellTrap,                // the opponent's spell or trap: one about to act, a face-up one, a set one
  kStrongestFoeElseWeakestOwn,  // the opponent's strongest monster, else its own weakest
  kHighestAtkFoeElseOwn,        // the monster of highest ATK, the opponent's before its own
  kMonsterInBattle,             // a monster of the battle that runs, by what the card changes
  kFoeAboveOwnBest,             // the opponent's monster whose ATK reaches its best and whose DEF falls short
  kHighestPrintedAtkFoe,        // the opponent's monster of highest printed ATK
  kFoeForTheAttack,             // the opponent's monster that takes over the declared attack
};
// Records the CPU's target by the rule; 1 (also with no target found).
int cpu_select_target(Duel& duel, ChainLink& link, ChainLink* previous, CpuTarget rule);

// The shared machines.
// One target passing the filter, picked with the pointer (a human side).
int eff_select_target_generic(Duel& duel, ChainLink& link);
// One card of the candidate list of the card, recorded as its CardWord;
// the machine's steps are counted from `first_step`.
int eff_select_from_candidates(Duel& duel, ChainLink& link, int first_step = 0);
// The monster an equip card goes to.
int eff_select_equip_target(Duel& duel, ChainLink& link);

}  // namespace effects
